#pragma once
// The velocity arithmetic of a moving item that meets something: a bounce
// off what blocked some axes, the slide off a spot it cannot rest on, and
// the bounce up off a floor at a drawn angle. Pure functions over the
// record, so that a flight repeats exactly run after run.

#include <cstdint>

#include "tqengine/src/game/records/moving_items.hpp"

namespace gravity {

// Negates the speed along each blocked axis (collision::axis bits): x and y
// lose half unless the record slides, z always loses half.
void bounce_off(MovingItem& r, std::uint8_t axes);

// Slides off: no vertical speed, at least 16 units a tick along x and y
// (0 goes to +16).
void slide_off(MovingItem& r);

// Bounces up off a floor: a third of the fall speed upward, and the
// sideways speed turned by an angle within half a turn of the heading,
// chosen by the draw. On a soft floor everything is damped further; true
// when the item then comes to rest.
bool bounce_up(MovingItem& r, std::uint32_t draw, bool soft);

}  // namespace gravity
