#pragma once
// Quantity items: one record whose quality is a count (coins, reagents,
// arrows). Which items stack, merging a whole stack into another, and the
// pieces that splitting and shrinking a stack are made of. A stack never
// holds more than 666; a merge past that leaves the rest where it was.
// Every count changed here is followed by the "combine" event on its stack.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/drop.hpp"
#include "tqengine/src/items/messages.hpp"

namespace items {

inline constexpr std::uint32_t kMaxStack = 666;
// The usecode event on a stack whose count changed.
inline constexpr std::uint16_t kCombineEvent = 12;
// The stored flags a split-off part keeps of its stack.
inline constexpr std::uint16_t kSplitFlags = 0x0036;

inline constexpr std::string_view kDontGoTogether = "They don't go together.";

// Both exist, are two, share a shape with information, and are of one kind:
// any two of a family-2 shape; of a family-9 shape equal frames, or for the
// two shapes with frame ranges, frames of one range.
bool can_stack(const Game& g, ItemNumber a, ItemNumber b);
// A quantity item with a count of 2 or more.
bool can_split(const Game& g, ItemNumber n);
// The volume a stack of the shape takes with `count` units; 0 for a shape
// without information.
std::uint32_t stack_volume(const Game& g, std::uint32_t shape, std::uint32_t count);
// The room a container offers: its shape's volume, 32 when that is 0; 0
// when the container is gone.
std::uint32_t container_room(const Game& g, ItemNumber c);
// Merges all of `n` into `m`, as far as 666 allows; the take itself is not
// checked here.
Message merge_stack(Game& g, ItemNumber n, ItemNumber m);
// A whole item let go on another: the take checked, the theft noticed (also
// when the merge is then refused), then merged.
Message stack_onto(Game& g, ItemNumber n, ItemNumber m);
// The quantity slider's answers. Part of n goes onto the stack m, as much
// as m still holds room for; the whole of n is merged when the count
// reaches its own.
Message move_part(Game& g, ItemNumber n, std::uint16_t count, ItemNumber m);
// Part of n is dropped as a new stack at the target, as drop_to would drop
// it; the whole of n when the count reaches its own. The checks of both
// are made before any new item exists, so that a refused or partial move
// uses up no item number.
Message drop_part(Game& g, ItemNumber n, std::uint16_t count, const DropTarget& target);
// A new stack of `count` units of n's kind: inside n's container when n lies
// in one, else in the world off the map until it is placed. n is not
// changed. None when the World has no number left.
std::optional<ItemNumber> split_off(Game& g, ItemNumber n, std::uint16_t count);
// Takes `count` from n's count, down to 0 at most; the item stays.
void reduce_stack(Game& g, ItemNumber n, std::uint32_t count);
// After m's count grew: its "combine" event, then the Avatar's mark when it
// lies in the Avatar's possession, or the Avatar turning to it when it lies
// on the map.
void after_stack(Game& g, ItemNumber m);

}  // namespace items
