/*
 * Turns pointer presses, open requests and frames into operations on the list of item windows,
 * handing that list the game, the menu art and the screen size. A press goes through hit_at and
 * then either shows the bars or raises the window and records the click, so that the next press
 * can be judged a double one. The click record, the held paperdoll button and the dirty flag live
 * in App, and draw_windows reads the button state back from there. Without menu art no window
 * opens, is hit or is drawn.
 */
#include "tqview/src/ui/screens/gump_screen.hpp"

#include <algorithm>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/use.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/text/answers.hpp"
#include "tqview/src/ui/windows/gump_draw.hpp"
#include "tqview/src/ui/windows/gump_hits.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace gumps {

namespace {

// Divides rounding up: 1001 pixels at scale 2 give (1001 + 1) / 2 = 501. The sum is taken in 64
// bits so it cannot wrap, and a zero on either side counts as 1.
std::int32_t interface_side(std::uint32_t pixels, std::uint32_t scale) {
  const std::uint64_t p = std::max<std::uint32_t>(pixels, 1);
  const std::uint64_t s = std::max<std::uint32_t>(scale, 1);
  return static_cast<std::int32_t>(std::min<std::uint64_t>((p + s - 1) / s, INT32_MAX));
}

bool game_ready(const App& a) {
  const auto& g = a.services.game;
  return g && g->data && g->world_data;
}

// The bounds are inclusive and relative to the window: a paperdoll at (100, 50) takes x 181 to 250
// and y 134 to 148. The 64-bit subtraction cannot overflow.
bool on_button(const GumpRecord& g, std::int32_t x, std::int32_t y) {
  const std::int64_t rx = std::int64_t{x} - g.x;
  const std::int64_t ry = std::int64_t{y} - g.y;
  return g.shape == kPaperdoll && rx >= 81 && rx <= 150 && ry >= 84 && ry <= 98;
}

// The second press on the same window: the bars give way to the paperdoll,
// any other window's item is used.
void double_press(App& a, ItemNumber owner) {
  if (!a.services.game) return;
  Game& g = *a.services.game;
  if (owner != kBarsWindow) {
    items::use_item(g, owner);
    return;
  }
  // The bars go first, so they are hidden even when the next check skips the event.
  a.screens.gumps.bars_shown = false;
  if (keys::in_stasis(a) || window_of(a.screens.gumps, kAvatar)) return;
  game::call_event(g, kAvatar, items::kUseEvent);
}

}  // namespace

GumpPoint screen_size(const App& a) {
  const shell::PixelSize size =
      a.services.window ? a.services.window->inner_size() : shell::PixelSize{1, 1};
  return {interface_side(size.width, a.view.interface_scale),
          interface_side(size.height, a.view.interface_scale)};
}

void open_window(App& a, ItemNumber item, std::int32_t shape) {
  if (!a.screens.menu_art) return;
  ItemHolder holder;
  if (a.services.game) holder = world::holder_of(a.services.game->world, item);
  const GumpPoint screen = screen_size(a);
  const bool opened = open(a.screens.gumps, *a.screens.menu_art, item, shape, holder.kind,
                           holder.parent, screen.x, screen.y);
  // The item's flag says its window is open: a window refused at the
  // bound leaves it closed, as one closed out of reach does.
  if (!opened && a.services.game) items::mark_closed(*a.services.game, item);
  a.frame.dirty = true;
}

GumpHit hit_at(const App& a, std::int32_t x, std::int32_t y) {
  if (!a.screens.menu_art || !game_ready(a)) return gump_hit::Nothing{};
  const Game& g = *a.services.game;
  return hit_test(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, x, y);
}

bool press(App& a, std::int32_t x, std::int32_t y, shell::Instant now) {
  const GumpHit hit = hit_at(a, x, y);
  auto& list = a.screens.gumps;
  ItemNumber owner = kBarsWindow;
  if (const auto* w = std::get_if<gump_hit::Window>(&hit)) {
    if (on_button(list.windows[w->index], x, y)) {
      const GumpPoint screen = screen_size(a);
      show_bars(list, *a.screens.menu_art, screen.x, screen.y);
      a.pointer.clicks.paperdoll_button_down = true;
      a.frame.dirty = true;
      return true;
    }
    // The owner is read at the index raise returns, not at the hit's index, which raising may have
    // made stale.
    owner = list.windows[raise(list, w->index)].item;
  } else if (!std::holds_alternative<gump_hit::Bars>(hit)) {
    return false;
  }
  a.frame.dirty = true;
  auto& last = a.pointer.clicks.last_window_click;
  if (last && last->item == owner && now - last->at < ui::kDoubleClick) {
    // Forgetting the click makes a third quick press start a new pair instead of counting as
    // another double press.
    last.reset();
    double_press(a, owner);
    return true;
  }
  last = ItemClick{owner, now};
  a.pointer.clicks.window_press = WindowPress{owner, {a.pointer.pointer.x, a.pointer.pointer.y}};
  return true;
}

void draw_windows(App& a, Canvas& canvas, std::int32_t scale) {
  if (!a.screens.menu_art) return;
  MenuArt& art = *a.screens.menu_art;
  const Game* g = game_ready(a) ? &*a.services.game : nullptr;
  const UiLayer* text = a.services.text ? &*a.services.text : nullptr;
  const GumpFrame frame{g, text, scale, a.pointer.clicks.paperdoll_button_down};
  draw(a.screens.gumps, canvas, art, a.services.ui_cache, frame);
  if (!g || g->npc_stats.size() <= 1) return;
  const NpcStats& s = g->npc_stats[kAvatar];
  // The maxima are twice the attribute, so a strength of 15 gives 30 hit points at most.
  draw_bars(a.screens.gumps, canvas, art, g->data->palette, scale, s.hit_points,
            2 * std::int32_t{s.strength}, s.mana, 2 * std::int32_t{s.intelligence});
}

}  // namespace gumps
