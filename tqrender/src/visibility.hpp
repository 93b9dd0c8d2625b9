#pragma once
// Which items of the World a view shows: the candidates of the buckets the
// view touches that are live, meet the view, pass the hidden and cut-away
// rules and do not lie entirely under a roof, in the order the draw-order
// search starts from.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"

namespace painter {

// The visible item indices in start order: z ascending, flat items first
// at equal z, then x + y ascending, then the index. The rectangles must be
// current (painter::update_rects). Outside the editor view this rebuilds
// the roof map and the covered memo when the World or the options differ
// from the last call's. Once the painter keeps draw-order edges, the last
// call's items are kept too and mended when the view moved a little.
std::vector<std::uint32_t> visible_items(Painter& p, const WorldData& data, const World& w,
                                         const ScreenRect& view, const PaintOptions& options);
// The same into `items`, in the painter's scratch lists.
void visible_items(Painter& p, const WorldData& data, const World& w, const ScreenRect& view,
                   const PaintOptions& options, std::vector<std::uint32_t>& items);

// Whether the roof map and the covered memo are those of this World and
// these options: the next call would not rebuild them.
bool roofs_current(const Painter& p, const World& w, const PaintOptions& options);

// The candidates of the buckets the view touches, each once, before the
// roof culling; in no particular order.
std::vector<std::uint32_t> collect_visible(const Painter& p, const World& w, const ScreenRect& view,
                                           const PaintOptions& options);

// Whether the item is a candidate: live (as the options see it), meeting the
// view, and passing the hidden and cut-away rules.
bool in_view(const Painter& p, const World& w, std::uint32_t index, const ScreenRect& view,
             const PaintOptions& options);

}  // namespace painter
