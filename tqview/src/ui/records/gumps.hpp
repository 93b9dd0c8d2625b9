#pragma once
// The item windows' records: the open windows (the last one topmost) with
// the bars window, where an item sits in its window, what lies under a point
// and where a dragged item would land. Their rules are ui/windows/gumps*.hpp.

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "tqengine/src/world/item.hpp"

// One open window; (x, y) in interface pixels is where frame 0 of its gump
// shape has its hotspot.
struct GumpRecord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t shape = 0;
  ItemNumber item = 0;  // the container or NPC whose window it is

  bool operator==(const GumpRecord&) const = default;
};

struct GumpList {
  std::vector<GumpRecord> windows;  // drawing order; never two of one item
  bool bars_shown = false;
  std::int32_t bars_x = 0;
  std::int32_t bars_y = 0;
  bool editor = false;  // hidden items are listed only in the editor view
};

// Where an item of a window is drawn: its hotspot's point in interface
// pixels and the frame. An item not drawn still has a place for hit tests.
struct ItemPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t frame = 0;
  bool drawn = false;

  bool operator==(const ItemPlacement&) const = default;
};

// A point in interface pixels.
struct GumpPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const GumpPoint&) const = default;
};

namespace gump_hit {
struct Nothing {
  bool operator==(const Nothing&) const = default;
};
struct Item {
  ItemNumber item = 0;
  bool operator==(const Item&) const = default;
};
struct Window {
  std::size_t index = 0;  // in the windows list
  bool operator==(const Window&) const = default;
};
struct Bars {
  bool operator==(const Bars&) const = default;
};
}  // namespace gump_hit

using GumpHit = std::variant<gump_hit::Nothing, gump_hit::Item, gump_hit::Window, gump_hit::Bars>;

namespace gump_drop {
// Nothing of the interface under the point: the world decides.
struct World {
  bool operator==(const World&) const = default;
};
// Into the container at (x, y) of its item area.
struct Into {
  ItemNumber container = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Into&) const = default;
};
struct Paperdoll {
  ItemNumber npc = 0;  // whose paperdoll
  bool operator==(const Paperdoll&) const = default;
};
struct Refused {
  bool operator==(const Refused&) const = default;
};
}  // namespace gump_drop

namespace ui {
// Where a dragged item would land among the interface's windows. In `ui`
// because the engine's drop target, the one the engine carries out, has the
// same name in the global namespace.
using DropTarget =
    std::variant<gump_drop::World, gump_drop::Into, gump_drop::Paperdoll, gump_drop::Refused>;
}  // namespace ui
