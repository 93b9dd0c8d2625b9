#pragma once
// The draw-order search over edges the painter keeps between paints. A
// search anew files every visible item under the squares of the screen and
// tests it against the others there, each frame; most of that work is the
// same from one frame to the next when only a few items move and the view
// scrolls. So each item's list of the items drawn before it is worked out
// once, when it is first in a view, and mended from the changes the painter
// noted: a changed item's own list is worked out again when next needed,
// and the pairs it makes with the items its old or new rectangle meets are
// tested again. The search then walks the lists in the same order as a
// search anew, with the same cuts of the same cycles.

#include <cstdint>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"

namespace order_graph {

// Takes the changes noted since the last search into the kept lists, as
// the next search would first; true when one of them may have changed
// which of two items meeting `view` is drawn first, or whether an item
// that meets it is one of them.
bool take_changes(Painter& p, const WorldData& data, const World& w, const ScreenRect& view);

// The items (World indices, in the start order of painter::visible_items)
// in draw order into `order`, the order painter::draw_order gives them.
// The rectangles must be current.
void order(Painter& p, const WorldData& data, const World& w,
           const std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& order);

}  // namespace order_graph
