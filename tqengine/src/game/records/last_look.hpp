#pragma once
// The player's last single click on an item, and the tick it came in.
// Written by game::look_at (game/doors.hpp).

#include <cstdint>

#include "tqengine/src/world/item.hpp"

struct LastLook {
  ItemNumber item = 0;
  std::uint32_t tick = 0;
};
