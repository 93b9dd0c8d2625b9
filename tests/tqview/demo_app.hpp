#pragma once
// An App over the shell harness playing a new demo game from a folder of
// its own, with a text layer over no fonts (its elements are counted, not
// drawn), the painter's rectangles made for every item, and helpers to
// find an item by shape and point the mouse at it.

#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqview/src/ui/input/clicks.hpp"
#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace demo_test {

struct DemoApp : support::ShellRig {
  // Starts on `map`, or the game's own start map.
  explicit DemoApp(std::optional<std::uint16_t> map = std::nullopt) {
    support::write_fixture_game(dir.path());
    a.services.data_folder = dir.path();
    auto g = game::start_or_load(dir.path(), false, 0, map);
    if (!g) {
      ADD_FAILURE() << g.error().to_string();
      return;
    }
    a.services.game.emplace(std::move(*g));
    a.services.text = ui::new_layer(FontSet{});
    ui::reset_view(a);
    refresh_rects();
  }
  Game& game() { return *a.services.game; }
  void refresh_rects() {
    Game& g = game();
    painter::update_rects(a.services.painter, *g.world_data, g.world,
                          ScreenRect{-100000, -100000, 200000, 200000});
  }
  // The first live item of the shape lying at (x, y) on the map.
  std::optional<ItemNumber> find(std::uint32_t shape, std::int32_t x, std::int32_t y) {
    const World& w = game().world;
    for (std::uint32_t i = 0; i < w.items().size(); ++i) {
      const Item& it = w.items()[i];
      if (!it.removed && it.stored.shape == shape && it.stored.x == x && it.stored.y == y)
        return w.numbers()[i];
    }
    return std::nullopt;
  }
  // The pointer onto a point of the item's screen rectangle where the item
  // is the topmost one drawn.
  void aim_at(ItemNumber n) {
    const auto r = painter::item_rect(a.services.painter, game().world, n);
    ASSERT_TRUE(r);
    const double zoom = a.view.shown_zoom;
    for (std::int32_t y = r->y; y < r->y + r->h; ++y) {
      for (std::int32_t x = r->x; x < r->x + r->w; ++x) {
        const controls::ViewOrigin v = controls::view_origin(a);
        a.pointer.pointer = {(x - v.x + 0.5) * zoom, (y - v.y + 0.5) * zoom};
        if (controls::item_under_pointer(a) == n) return;
      }
    }
    FAIL() << "item " << n << " is nowhere topmost";
  }
  std::size_t count_toasts() const {
    std::size_t n = 0;
    for (const UiElement& e : a.services.text->elements)
      n += std::holds_alternative<UiToast>(e.body);
    return n;
  }

  support::TempDir dir;
};

}  // namespace demo_test
