#pragma once
// Items that fly or fall in the current map, each moved once a tick by its
// velocity until it comes to rest, and what one tick of that movement leaves
// for the later steps of the tick: the landings and the items met. Records
// are made and merged through game/moving_items.hpp; the tick steps live in
// gravity/.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/item.hpp"

struct MovingItem {
  std::vector<std::uint16_t> pids;  // processes waiting until it rests
  std::int32_t vx = 0;              // world units a tick
  std::int32_t vy = 0;
  std::int32_t vz = 0;
  std::int32_t gravity = 0;  // taken from vz after each free tick
  std::int32_t top_z = 0;    // the highest z of the flight
  ItemNumber item = 0;
  // Set when the Avatar came down without footing under the classic
  // climbing rules: it keeps its whole sideways speed through bounces.
  std::uint8_t slide = 0;
  std::uint32_t ticks = 0;  // ticks flown, so that no flight lasts for ever
  // Its flight was stopped: the record only waits to leave the list.
  std::uint8_t stopped = 0;

  bool operator==(const MovingItem&) const = default;
};

struct MovingItems {
  // In the order they were made, one live record per item (stopped
  // records are skipped by every operation).
  std::vector<MovingItem> list;
  // By item number, 1 + the place of the item's record in `list` (0: none),
  // so that the thousands of pushes scripts may ask for in a tick find the
  // record without walking a list as long as the map's items. An entry is
  // trusted only when the record it names is the item's: a record gone from
  // the list leaves no harm behind.
  std::vector<std::uint32_t> places;
  std::uint32_t stopped = 0;  // records of `list` marked stopped
};

// One item that came to rest (or vanished: fall 0).
struct Landing {
  std::int32_t fall = 0;
  ItemNumber item = 0;
  std::vector<std::uint16_t> pids;

  bool operator==(const Landing&) const = default;
};

// One item met by a moving item.
struct Contact {
  ItemNumber mover = 0;
  ItemNumber other = 0;

  bool operator==(const Contact&) const = default;
};
