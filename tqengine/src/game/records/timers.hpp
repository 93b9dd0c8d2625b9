#pragma once
// Timed effects that no script runs. An item timer plays a range of an
// item's frames a number of times, then removes the item and finishes the
// process waiting on it; delayed effects and the revival countdowns wait
// their ticks the same way. Changed through game/timers.hpp.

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

// A place where, after a pause, one item stands for a while and is then
// replaced by an item with an item timer.
struct DelayedEffect {
  std::uint16_t placed = 0;  // 1 once the first item exists
  ItemNumber first_item = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t age = 0;  // ticks

  bool operator==(const DelayedEffect&) const = default;
};

// An actor that comes due after a number of ticks (a creature to revive).
struct ActorCountdown {
  ItemNumber actor = 0;
  std::uint32_t countdown = 0;

  bool operator==(const ActorCountdown&) const = default;
};

// Scripts and hits add to these lists every tick; game/timers.hpp keeps
// each within its bound.
struct Timers {
  std::vector<ItemTimer> item_timers;  // in the order they were started
  std::vector<DelayedEffect> delayed_effects;
  std::vector<ActorCountdown> revivals;  // one entry per actor
};
