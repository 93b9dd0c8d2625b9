#pragma once
// Where a dragged item would go with the pointer where it is: onto another
// item it merges with, into an item window or onto the paperdoll, or into a
// container or onto a surface on the map. The drop and its preview both
// ask here; the game judges the move itself.

#include <cstdint>
#include <optional>
#include <variant>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/item_moves.hpp"
#include "tqview/src/ui/pointer/pointer_view.hpp"

namespace controls {

// Where the dragged item's own point would be if let go now: the pointer
// less the grab offset, floored, in interface and in world-screen pixels.
struct DropPoints {
  UiPosition ui;
  WorldPosition world;
};
DropPoints drop_points(const App& a, const GrabOffset& grab);

// The pointer unfloored: in interface pixels and in world-screen pixels.
struct ExactPointer {
  double ux = 0;
  double uy = 0;
  double wx = 0;
  double wy = 0;
};
ExactPointer exact_pointer(const App& a);

// The topmost item of the map under the world-screen point, pixel-tested.
std::optional<ItemNumber> map_item_at(App& a, WorldPosition at);

// The item under the pointer that the dragged one would merge with: an item
// in a window, else the first other item on the map under the pointer; it
// must stack with the dragged item and be within the Avatar's reach. None
// over the face of a window or the bars window.
std::optional<ItemNumber> stack_target(App& a, ItemNumber dragged);

// The first item on the map under the pointer, other than the dragged one,
// decides: a container (not an actor) takes it in at (20, 20); a surface
// takes it on its top under the drop point; anything else takes nothing.
std::optional<item_moves::MoveTarget> world_drop_target(App& a, ItemNumber dragged,
                                                        WorldPosition pointer, WorldPosition drop);

namespace landing {
// Into a container of an item window, or a container or surface of the map.
struct Target {
  item_moves::MoveTarget target;
  bool in_window = false;
  bool operator==(const Target&) const = default;
};
struct Paperdoll {
  bool operator==(const Paperdoll&) const = default;
};
// The bars window, or an item of a window whose container has no window.
struct Refused {
  bool operator==(const Refused&) const = default;
};
// Nothing under the pointer takes it.
struct Nowhere {
  bool operator==(const Nowhere&) const = default;
};
}  // namespace landing
using Landing =
    std::variant<landing::Target, landing::Paperdoll, landing::Refused, landing::Nowhere>;

// Where the item windows, then the map, would put the dragged item; the
// merge onto a stack is asked first, apart. Nowhere without the menu art.
Landing landing_at(App& a, ItemNumber dragged, const DropPoints& points);

// The item of an item window under the interface point, if any.
std::optional<ItemNumber> window_item_at(App& a, UiPosition at);
// The drawing point of an item lying in an open window, if any.
std::optional<UiPosition> window_item_point(App& a, ItemNumber item);

}  // namespace controls
