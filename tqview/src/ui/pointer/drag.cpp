/*
 * Carries an item drag from the press to the ghost that follows the pointer. The press stores a
 * candidate in the screens' state, the first real movement turns an armed candidate into the drag,
 * and from then on the preview works out afresh what the current pointer position would do. The
 * preview asks the same target functions as the drop, in the same order, so the two agree on where
 * the item goes. Drawing the ghost is separate and needs only the item and a canvas point.
 */
#include "tqview/src/ui/pointer/drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/pointer/drop_target.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace controls {

namespace {

// A canvas pixel, rounded; NaN at the left or top.
std::int32_t canvas_pixel(double v) {
  // NaN would pass through the clamp unchanged, and casting it, like casting a double beyond the
  // 32-bit range, is undefined; both are dealt with before the cast.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::round(v), lo, hi));
}

bool steering(const App& a) { return a.view.camera_follows && screens::avatar_controlled(a); }

// The item under a press that may be dragged: a window's first.
std::optional<ItemNumber> press_item(App& a) {
  if (const auto item = window_item_at(a, interface_position(a))) return item;
  if (!steering(a)) return std::nullopt;  // a drag on the map pans the free camera
  const auto item = map_item_at(a, pointer_world(a));
  if (!item) return std::nullopt;
  const Item* found = world::find(a.services.game->world, *item);
  // Only the topmost item counts: an actor standing over an item blocks the drag instead of
  // letting the press reach what lies beneath.
  if (found == nullptr || found->actor != 0) return std::nullopt;
  return item;
}

// From the item's drawing point in its window, else from its screen point
// on the map, each division truncating on its own.
GrabOffset grab_offset(App& a, ItemNumber item) {
  // The offset is the pointer less the item's own point, fractions kept: pointer (110.5, 60) on an
  // item at (100, 50) gives (10.5, 10). drop_points takes it off again, so the item keeps its
  // place under the pointer.
  const ExactPointer p = exact_pointer(a);
  if (const auto in_window = window_item_point(a, item)) {
    return {p.ux - in_window->x, p.uy - in_window->y};
  }
  const auto s = world::stored_record(a.services.game->world, item);
  if (!s) return {};
  const std::int64_t x = s->x;
  const std::int64_t y = s->y;
  // Dividing the sum or difference in one go would shift the point by a pixel for some positions:
  // x 9 and y 3 give 2 - 0 = 2 here, but (9 - 3) / 4 = 1.
  const auto sx = static_cast<double>(x / 4 - y / 4);
  const auto sy = static_cast<double>(x / 8 + y / 8 - s->z);
  return {p.wx - sx, p.wy - sy};
}

// Both left empty means the ordinary pointer and no ghost.
struct PreviewWanted {
  std::optional<std::uint32_t> cursor;
  std::optional<DropPreview> preview;
};

PreviewWanted for_target(const App& a, const landing::Target& t, const DropPoints& points) {
  // Reads the drag without a test, so it may be called only while one is in progress; wanted makes
  // sure of that.
  const auto outcome = item_moves::check(*a.services.game, a.screens.drag->item, t.target);
  if (outcome == item_moves::Outcome::Refused) return {kRefusedCursor, std::nullopt};
  std::optional<std::uint32_t> cursor;
  if (outcome == item_moves::Outcome::Thrown) cursor = kThrowCursor;
  if (t.target.kind == item_moves::MoveKind::OntoSurface) {
    return {cursor, DropPreview{PreviewLayer::World, static_cast<double>(points.world.x),
                                static_cast<double>(points.world.y)}};
  }
  if (t.in_window) {
    return {cursor, DropPreview{PreviewLayer::Interface, static_cast<double>(points.ui.x),
                                static_cast<double>(points.ui.y)}};
  }
  // What remains is a container on the map, where the item gets no visible spot: the cursor may
  // change but no ghost is shown.
  return {cursor, std::nullopt};
}

PreviewWanted wanted(App& a) {
  if (!a.screens.drag || !a.services.game || !a.screens.menu_art) return {};
  const DragState d = *a.screens.drag;
  if (stack_target(a, d.item)) return {};  // the item is shown merging
  const DropPoints points = drop_points(a, d.grab);
  const Landing l = landing_at(a, d.item, points);
  if (const auto* t = std::get_if<landing::Target>(&l)) return for_target(a, *t, points);
  if (std::holds_alternative<landing::Paperdoll>(l)) return {};
  // Refused and Nowhere end here alike. The paperdoll above keeps the ordinary pointer, since a
  // drop there either wears the item or sends it to the backpack.
  return {kRefusedCursor, std::nullopt};
}

}  // namespace

void look_for_drag(App& a) {
  // Cleared before any early return, so a press on nothing can't leave an older candidate to be
  // lifted.
  a.screens.drag_candidate.reset();
  if (!a.screens.menu_art || !a.services.game) return;
  const auto item = press_item(a);
  if (!item) return;
  const bool scripts = a.services.game->scripts.has_value();
  // The candidate is kept even when it isn't armed; start_drag then ignores it. Stasis is asked
  // about only when the game has scripts.
  a.screens.drag_candidate =
      DragCandidate{*item, !scripts || !keys::in_stasis(a), grab_offset(a, *item)};
}

void start_drag(App& a) {
  auto& candidate = a.screens.drag_candidate;
  if (!candidate || !candidate->armed || a.screens.drag || !a.services.game) return;
  // Disarmed before the game is asked, so a refused item gives its sentence once per press and not
  // again with each further movement.
  candidate->armed = false;
  if (const auto refused = item_moves::may_take(*a.services.game, candidate->item)) {
    keys::say(a, *refused);
    return;
  }
  a.screens.drag = DragState{candidate->item, candidate->grab};
  a.frame.dirty = true;
}

void drag_preview(App& a) {
  const PreviewWanted w = wanted(a);
  // An unchanged result returns without asking for a redraw. Once the drag is gone, wanted gives
  // two empty values, and this same path clears the cursor and ghost.
  if (w.cursor == a.pointer.cursor_override && w.preview == a.screens.drop_preview) return;
  a.pointer.cursor_override = w.cursor;
  a.screens.drop_preview = w.preview;
  a.frame.dirty = true;
}

void draw_dragged(Canvas& canvas, SpriteCache& cache, const Game& g, ItemNumber item, double x,
                  double y) {
  const auto s = world::stored_record(g.world, item);
  if (!s || !g.data) return;
  const GameData& data = *g.data;
  const SpriteSource source{data.shapes, data.palette, data.transforms, data.shape_info};
  const bool mirrored = (s->flags & itemflag::kMirrored) != 0;
  const SpriteRef sprite = sprite::cache_get(cache, source, s->shape, s->frame, mirrored);
  if (!sprite) return;
  // Taking the hotspot off puts the item's own point, not the picture's corner, at (x, y): x 100.4
  // with a hotspot of 12 starts at column 88.
  canvas::draw_remapped(canvas, *sprite, canvas_pixel(x - sprite->hotspot_x),
                        canvas_pixel(y - sprite->hotspot_y), data.palette, data.transforms);
}

}  // namespace controls
