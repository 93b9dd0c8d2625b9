#pragma once
// The bookkeeping around every move of an item by the player: what it
// touched and what rested on it before, and afterwards the touch events,
// the fall of what lay on it, its "justMoved" event and the Avatar's mark
// on what it now owns. Beside it the Avatar turning toward where an item
// went.

#include <cstdint>
#include <vector>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"

// Taken just before an item moves, consumed after it (or by the throw).
struct MoveSnapshot {
  std::vector<ItemNumber> touching;  // boxes that touched the item's box
  std::vector<ItemNumber> resting;   // items on its top; empty unless it lay in the world
  bool was_in_world = false;
  WorldPoint old_position;  // the stored position

  bool operator==(const MoveSnapshot&) const = default;
};

namespace items {

// How far around a world item its resting items are looked for.
inline constexpr std::int32_t kRestingRadius = 256;
// The gravity of resting items that fall and of throws.
inline constexpr std::int32_t kMoveGravity = 4;
// The usecode events of a move.
inline constexpr std::uint16_t kReleaseEvent = 9;
inline constexpr std::uint16_t kJustMovedEvent = 18;
// Stored flags: the sequence side (cleared by every move of the player)
// and the item that never falls when its support goes.
inline constexpr std::uint16_t kSequenceFlags = 0x0002 | 0x0080;
inline constexpr std::uint16_t kNeverFalls = 0x1000;

// Empty lists for an item that is gone.
MoveSnapshot before_move(const Game& g, ItemNumber item);
// The resting items of the snapshot that still exist and may fall start
// falling (no velocity, gravity 4).
void let_resting_fall(Game& g, const MoveSnapshot& before);
// Clears the sequence flags, strikes and releases with a force from the
// distance moved in the world, lets the resting items fall, starts
// "justMoved" and marks the item the Avatar's when it ended there.
void after_move(Game& g, ItemNumber item, const MoveSnapshot& before);
// The Avatar turns toward the point (x and y), or the centre of the item's
// footprint, when it stands idle; otherwise nothing changes.
void face_target(Game& g, WorldPoint target);
void face_target(Game& g, ItemNumber item);
// The eighth (0 = -y, 2 = +x, 4 = +y, 6 = -x) from the origin to (dx, dy).
std::uint64_t facing_toward(std::int64_t dx, std::int64_t dy);

}  // namespace items
