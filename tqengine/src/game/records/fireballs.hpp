#pragma once
// Homing fire missiles: a head item with an optional trail of items that
// follows it, steering toward a target actor until it bursts into a short
// fading animation. Changed through fireball/fireballs.hpp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tqengine/src/world/item.hpp"

struct Fireball {
  std::vector<ItemNumber> trail;  // nearest the head first; may be empty
  std::int32_t vx = 0;            // per tick, kept within -25 ... 25
  std::int32_t vy = 0;
  std::int32_t vz = 0;
  std::uint32_t pause = 0;  // ticks to wait before the next move
  ItemNumber head = 0;      // its frame is the fireball's kind
  ItemNumber target = 0;    // the actor it flies at
  std::uint16_t flags = 0;  // fireball::kHoming, fireball::kTrail
  std::uint8_t dying = 0;   // 1 after the burst: the items fade out

  bool operator==(const Fireball&) const = default;
};

struct Fireballs {
  std::vector<Fireball> list;  // in the order they were made
  // Records the tick has taken out of the list to step them; they still
  // count against the cap on live fireballs.
  std::size_t stepping = 0;
};
