#pragma once
// What the renderer and the camera ask of an actor's drawing state: the
// sprite drawn over it and the offset of the one item moved smoothly. The
// game's animation code writes the records these read (World::overlays and
// World::smooth_move).

#include <cstdint>

#include "tqengine/src/world/actors.hpp"
#include "tqengine/src/world/item.hpp"

struct World;

// An offset in world units.
struct DrawOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;

  bool operator==(const DrawOffset&) const = default;
};

namespace actors {

// The overlay stored for the actor; one with mirrored byte 2 (none) when it
// has none.
ActorOverlay overlay(const World& w, ItemNumber actor);
// Whether an overlay as returned above draws anything.
inline bool has_overlay(const ActorOverlay& o) { return o.mirrored != 2; }
// The smooth move's offset when it is present and names the item, else zero.
DrawOffset draw_offset(const World& w, ItemNumber item);

}  // namespace actors
