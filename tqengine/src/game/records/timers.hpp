#pragma once
// Timed effects that no script runs. An item timer plays a range of an
// item's frames a number of times, then removes the item and finishes the
// process waiting on it. Changed through game/timers.hpp.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/item.hpp"

struct ItemTimer {
  std::uint32_t first_frame = 0;
  std::uint32_t last_frame = 0;
  std::uint32_t current_frame = 0;
  std::uint32_t cycles_left = 0;
  std::uint32_t delay = 0;  // ticks each frame shows
  std::uint32_t countdown = 0;
  std::uint16_t pid = 0;  // 0: none
  ItemNumber item = 0;

  bool operator==(const ItemTimer&) const = default;
};

struct Timers {
  std::vector<ItemTimer> item_timers;  // in the order they were started
};
