#pragma once
// Letting a dragged item go: the merge onto a stack under the pointer, an
// item window, the paperdoll, a container or surface of the map, or the
// backpack; a stack of two or more first asks the slider how many. The game
// carries the move out or refuses it with a sentence, shown as a toast.

#include <cstdint>
#include <variant>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/item_moves.hpp"

namespace controls {

// The slider's purposes for a stack's part: where the part goes.
inline constexpr std::uint8_t kSplitIntoContainer = 0;
inline constexpr std::uint8_t kSplitOntoSurface = 1;
inline constexpr std::uint8_t kSplitOntoItem = 2;
inline constexpr std::uint8_t kSplitIntoBackpack = 4;

namespace destination {
struct Onto {
  ItemNumber item = 0;  // merged with, or put into when it is a container
  bool operator==(const Onto&) const = default;
};
struct Backpack {
  bool operator==(const Backpack&) const = default;
};
}  // namespace destination
using Destination = std::variant<item_moves::MoveTarget, destination::Onto, destination::Backpack>;

// The release of a drag in progress: the drag ends, and the item goes
// where it was let go.
void drop(App& a);

// The slider answered how many of the stack `item` go to the destination:
// nothing on cancel; on accept that many move, the theft noticed only now.
void move_part(App& a, ItemNumber item, const Destination& to, bool accepted, std::int32_t count);

// The slider, opened for a stack's part, answered: its purpose and target
// say where the part goes, its value how many.
void answer_split(App& a, const SliderState& closed, bool accepted);

}  // namespace controls
