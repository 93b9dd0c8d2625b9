#pragma once
// Animated scenery: once a tick the animated items of a World advance their
// frames by the animation kind of their shape, and the items whose animation
// is left to their scripts are handed back. Also the two lookups into the
// animation table that the actor code uses.
//
//   kind 1, 3   cycle the frames (param 1: on odd draws only; param p >= 2:
//               within groups of p frames)
//   kind 2      jump to a random frame on odd draws
//   kind 4      cycle, resting on frame 0 until a draw lets it go
//   kind 5      the script animates it: returned, frame untouched
//   kind 6      cycle from frame 1, never leaving frame 0 (param p >= 2:
//               within groups of p frames whose first frame rests)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/anim.hpp"
#include "tqengine/src/world/world.hpp"

namespace scenery {

// Advances the World's animated items for the game's tick counter; returns
// the due kind-5 items in record order.
std::vector<ItemNumber> tick(World& w, const WorldData& data, std::uint32_t tick_count);

}  // namespace scenery

struct AnimStep {
  std::uint32_t frame = 0;
  bool mirrored = false;

  bool operator==(const AnimStep&) const = default;
};

// The frame entry one step of an animation shows, and the length of the
// direction's frame list it was taken from.
struct AnimEntry {
  AnimFrame frame;
  std::size_t count = 0;
};

namespace world {

// Entry k (modulo the list's length) of the frames of a shape's action in
// one direction; none when any level is missing or the list is empty.
// Actions and directions come from scripts as wide numbers.
std::optional<AnimEntry> anim_entry(const AnimTable& table, std::uint32_t shape,
                                    std::uint64_t action, std::uint64_t direction, std::uint64_t k);
// The frame and mirror bit of that entry.
std::optional<AnimStep> anim_step(const AnimTable& table, std::uint32_t shape, std::uint64_t action,
                                  std::uint64_t direction, std::uint64_t k);

// The direction (0 to 7) whose frames show the item's current frame, looked
// for in actions 2, 0, 1, 15 and 53 in that order; with match_mirror the
// frame's mirror bit must also equal the item's mirrored flag.
std::optional<std::uint8_t> anim_for_item(const AnimTable& table, const StoredItem& item,
                                          bool match_mirror);
// The item's direction from its frame: with the mirror compared first, then
// without.
std::optional<std::uint8_t> frame_direction(const AnimTable& table, const StoredItem& item);

}  // namespace world
