/*
 * Works out what lies under the pointer and where a dragged item would land. Two points run
 * through it: the pointer itself picks the window or map item that is hit, while the drop point,
 * which is the pointer less the grab offset, says where the item is placed there. Windows are
 * asked first, and the map only when no window claims the spot. Missing game data or menu art
 * gives an empty answer instead of an error.
 */
#include "tqview/src/ui/pointer/drop_target.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/point_query.hpp"
#include "tqview/src/ui/windows/gump_hits.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"

namespace controls {

namespace {

using item_moves::MoveKind;
using item_moves::MoveTarget;

// Where an item let go on a container lands in its window.
constexpr std::int32_t kInsideX = 20;
constexpr std::int32_t kInsideY = 20;

std::int32_t saturate(double v) {
  // NaN would survive the clamp and make the cast undefined. The cast drops fractions toward zero,
  // which is why drop_points floors first.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The items of the map under the world-screen point, topmost first.
std::vector<ItemNumber> map_items_at(App& a, WorldPosition at) {
  if (!a.services.game) return {};
  Game& g = *a.services.game;
  if (!g.world_data || !g.data) return {};
  return painter::items_at(a.services.painter, *g.world_data, g.data->shapes, g.world, at.x, at.y,
                           true, a.view.paint_options);
}

GumpHit window_hit(App& a, UiPosition at) {
  // Without what the windows need, the answer is the same as for a pointer beside them all, so
  // stack_target goes on to the map.
  if (!a.screens.menu_art || !a.services.game || !a.services.game->world_data) {
    return gump_hit::Nothing{};
  }
  const Game& g = *a.services.game;
  return gumps::hit_test(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, at.x, at.y);
}

// The surface's top under the drop point: the world point whose screen
// point is the drop point at that height.
MoveTarget onto_surface(ItemNumber surface, std::int32_t zt, WorldPosition drop) {
  // Solves the screen formulas sx = x/4 - y/4 and sy = x/8 + y/8 - z for x and y at the surface's
  // height. Drop point (8, 32) at height 8 gives x = 16 + 128 + 32 = 176 and y = 160 - 16 = 144,
  // which project back to 44 - 36 = 8 and 22 + 18 - 8 = 32.
  const std::int64_t dx = drop.x;
  const std::int64_t dy = drop.y;
  const std::int64_t z = zt;
  return MoveTarget{MoveKind::OntoSurface, surface, saturate(2 * dx + 4 * dy + 4 * z),
                    saturate(4 * (dy + z) - 2 * dx), zt};
}

Landing from_window(const ui::DropTarget& spot) {
  if (const auto* into = std::get_if<gump_drop::Into>(&spot)) {
    return landing::Target{
        MoveTarget{MoveKind::IntoContainer, into->container, into->x, into->y, 0}, true};
  }
  if (std::holds_alternative<gump_drop::Paperdoll>(spot)) return landing::Paperdoll{};
  // Whatever isn't a container or the paperdoll is refused, so the caller has to filter out the
  // World case beforehand.
  return landing::Refused{};
}

}  // namespace

ExactPointer exact_pointer(const App& a) {
  // At least 1, so a scale of 0 can't divide by zero.
  const double scale = std::max<std::uint32_t>(a.view.interface_scale, 1);
  const ViewOrigin v = view_origin(a);
  const double zoom = view_zoom(a);
  const PointerPoint p = a.pointer.pointer;
  // With scale 2, zoom 2 and the view's origin at (1000, 500), pointer (300, 200) is (150, 100) on
  // the interface and (1150, 600) in the world.
  return {p.x / scale, p.y / scale, p.x / zoom + v.x, p.y / zoom + v.y};
}

std::optional<ItemNumber> map_item_at(App& a, WorldPosition at) {
  const auto found = map_items_at(a, at);
  if (found.empty()) return std::nullopt;
  return found.front();
}

DropPoints drop_points(const App& a, const GrabOffset& grab) {
  const ExactPointer p = exact_pointer(a);
  // Flooring goes down on both sides of zero: 10.2 less 12.5 is -2.3 and becomes -3, where the
  // cast alone would give -2.
  return {UiPosition{saturate(std::floor(p.ux - grab.x)), saturate(std::floor(p.uy - grab.y))},
          WorldPosition{saturate(std::floor(p.wx - grab.x)), saturate(std::floor(p.wy - grab.y))}};
}

std::optional<ItemNumber> stack_target(App& a, ItemNumber dragged) {
  if (!a.services.game) return std::nullopt;
  const GumpHit hit = window_hit(a, interface_position(a));
  std::optional<ItemNumber> under;
  if (const auto* item = std::get_if<gump_hit::Item>(&hit)) {
    under = item->item;
  } else if (std::holds_alternative<gump_hit::Nothing>(hit)) {
    // Only a pointer beside all windows reaches the map; another kind of hit, such as a window's
    // face, leaves the result empty. The dragged item is skipped because it still lies in the
    // world while it is dragged. The next item is the sole candidate, even if one beneath it would
    // accept the merge.
    for (const ItemNumber n : map_items_at(a, pointer_world(a))) {
      if (n == dragged) continue;
      under = n;
      break;
    }
  }
  if (!under || !item_moves::takes_onto(*a.services.game, dragged, *under)) return std::nullopt;
  return under;
}

std::optional<MoveTarget> world_drop_target(App& a, ItemNumber dragged, WorldPosition pointer,
                                            WorldPosition drop) {
  for (const ItemNumber n : map_items_at(a, pointer)) {
    if (n == dragged) continue;
    // The game is known to be there: without it map_items_at returns an empty list and the loop
    // doesn't run.
    const World& w = a.services.game->world;
    const Item* item = world::find(w, n);
    if (item == nullptr) return std::nullopt;
    // An actor that is also a container isn't put into; it goes on to the walkable test like any
    // other item.
    if (contents::is_container(w, n) && item->actor == 0) {
      return MoveTarget{MoveKind::IntoContainer, n, kInsideX, kInsideY, 0};
    }
    if (item->walkable != 0) return onto_surface(n, item->z1, drop);
    return std::nullopt;
  }
  return std::nullopt;
}

Landing landing_at(App& a, ItemNumber dragged, const DropPoints& points) {
  if (!a.screens.menu_art || !a.services.game || !a.services.game->world_data) {
    return landing::Nowhere{};
  }
  const Game& g = *a.services.game;
  const UiPosition at = interface_position(a);
  const ui::DropTarget spot =
      gumps::drop_target(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, at.x, at.y,
                         points.ui.x, points.ui.y, dragged);
  // Every answer but World is final, so a window that refuses the item hides whatever the map has
  // beneath it.
  if (!std::holds_alternative<gump_drop::World>(spot)) return from_window(spot);
  const auto target = world_drop_target(a, dragged, pointer_world(a), points.world);
  if (!target) return landing::Nowhere{};
  return landing::Target{*target, false};
}

std::optional<ItemNumber> window_item_at(App& a, UiPosition at) {
  const GumpHit hit = window_hit(a, at);
  if (const auto* item = std::get_if<gump_hit::Item>(&hit)) return item->item;
  return std::nullopt;
}

std::optional<UiPosition> window_item_point(App& a, ItemNumber item) {
  // None here, as for an item that lies in no open window, makes grab_offset measure from the
  // item's place on the map.
  if (!a.screens.menu_art || !a.services.game || !a.services.game->world_data) return std::nullopt;
  const Game& g = *a.services.game;
  const auto point =
      gumps::find_item(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, item);
  if (!point) return std::nullopt;
  return UiPosition{point->x, point->y};
}

}  // namespace controls
