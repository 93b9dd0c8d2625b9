#pragma once
// Letting an item go where the player dropped it: set down on the map
// within arm's length of the Avatar, thrown there when farther, or put into
// a container. The check answers what the drop would do without changing
// anything; the drop carries it out only when the check allows it.

#include <cstdint>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"
#include "tqengine/src/world/point.hpp"

// Where the player let an item go.
struct DropTarget {
  // drop_kind::kWorld: a point on the map; any other value: a container.
  std::uint16_t kind = 1;
  ItemNumber container = 0;
  // A point on the map: its x, y and z; a container: the position in its
  // item window (z unused).
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;

  bool operator==(const DropTarget&) const = default;
};

namespace drop_kind {
inline constexpr std::uint16_t kWorld = 1;
inline constexpr std::uint16_t kContainer = 0;
}  // namespace drop_kind

// What a drop would do, for the pointer over a point.
enum class DropOutcome : std::uint8_t { kPut = 0, kThrown = 1, kRefused = 2 };

namespace items {

// A point no farther than this from the Avatar's box is set down, not thrown.
inline constexpr std::int64_t kArmLength = 160;
// A throw must end within this Manhattan distance of the point.
inline constexpr std::int64_t kArrivalTolerance = 50;
// The flight test gives up after this many ticks.
inline constexpr int kMaxFlightTicks = 200;

// The largest of the distances from the point to the Avatar's box along
// each axis (0 inside it); none without an Avatar.
std::optional<std::int64_t> box_distance(const Game& g, WorldPoint p);
// The Avatar exists and the point is within arm's length.
bool near_avatar(const Game& g, WorldPoint p);

// Why the drop would be refused, or none when drop_to would carry it out.
Message check_drop(const Game& g, ItemNumber item, const DropTarget& target);
// The same for a new item split off the stack and set down at a world point
// within reach: the stack stays where it is and counts there like any other
// item. (Thrown farther, the part is weighed, not the stack: drop_part asks
// check_drop of the part.)
Message check_drop_beside(const Game& g, ItemNumber stack, const DropTarget& target);
// Checks, then sets the item down, throws it or puts it in; a message
// means nothing moved.
Message drop_to(Game& g, ItemNumber item, const DropTarget& target);
// The player let a dragged item go: the take is checked, the theft noticed
// (also when the drop is then refused), then the drop carried out.
Message move_to(Game& g, ItemNumber item, const DropTarget& target);
// Refused, thrown, or set down or put in.
DropOutcome drop_checked(const Game& g, ItemNumber item, const DropTarget& target);

}  // namespace items
