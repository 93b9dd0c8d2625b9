#pragma once
// The moving-items list's operations: pushes that start or add to an item's
// flight, and the ways a flight ends early.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/game/game.hpp"

namespace game {

struct Velocity {
  std::int32_t vx = 0;
  std::int32_t vy = 0;
  std::int32_t vz = 0;
};

// A script may hurl the same item every call while it flies, each hurl with
// a process waiting for the landing; a real flight has one or two.
inline constexpr std::size_t kMaxFlightWaiters = 64;

// Sets the item flying, or adds to the flight it is on: the velocities sum,
// the larger gravity counts and the process joins those waiting for the
// landing; the flight's clock runs on from the first push, so pushes never
// make it last longer. An item that is not lying in the current World only
// has the process finished with 0, and so has a flight that
// kMaxFlightWaiters processes wait for already.
void push_item(Game& g, ItemNumber item, Velocity v, std::int32_t gravity,
               std::optional<std::uint16_t> pid);

}  // namespace game

namespace game::moving_items {

MovingItem* find(MovingItems& m, ItemNumber item);
bool contains(const MovingItems& m, ItemNumber item);
// The numbers of the items in flight, in list order.
std::vector<ItemNumber> numbers(const MovingItems& m);
// Ends the item's flight where it is, without a landing; its processes are
// finished with 0 when scripts run. Nothing when it is not flying. The
// record may stay in the list, marked stopped, until the next reindex.
void stop(Game& g, ItemNumber item);
// A map change ends every flight with the map left.
void forget_all(MovingItems& m);
// Drops the stopped records and looks up every record's place afresh,
// after the list was rebuilt in another order (the tick's step).
void reindex(MovingItems& m);

}  // namespace game::moving_items
