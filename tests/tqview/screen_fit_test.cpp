// Full screens drawn at the largest interface scale up to the chosen one at
// which they fit the window: the rule, each screen as the frame loop paints
// it in a small window and a large one, and the clicks read at the same
// scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixture_gumps_slider.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/golden.hpp"
#include "tests/tqview/menu_fixture.hpp"
#include "tests/tqview/text_fixture.hpp"
#include "tqview/src/app/draw.hpp"
#include "tqview/src/ui/input/screen_fit.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using fit::Screen;
using shell::event::MouseButton;

struct RuleCase {
  const char* name;
  std::uint32_t chosen;
  shell::PixelSize window;
  std::int32_t need_w;
  std::int32_t need_h;
  std::uint32_t scale;
};

TEST(LargestScale, TakesTheLargestUpToTheChosenAtWhichTheScreenFits) {
  const std::vector<RuleCase> cases{
      {"too narrow and too low at 6 to 3", 6, {800, 500}, 338, 244, 2},
      {"too low at 6 and 5", 6, {1920, 1200}, 338, 244, 4},
      {"an exact fit", 6, {2028, 1464}, 338, 244, 6},
      {"one pixel short", 6, {2027, 1464}, 338, 244, 5},
      {"the chosen one fits", 3, {1920, 1200}, 338, 244, 3},
      {"never above the chosen one", 2, {4000, 4000}, 10, 10, 2},
      {"nothing fits", 6, {300, 200}, 338, 244, 1},
      {"no scale chosen", 0, {800, 500}, 10, 10, 1},
      {"an empty window", 4, {0, 0}, 10, 10, 1},
  };
  for (const RuleCase& c : cases) {
    const auto fits = [&](std::int32_t w, std::int32_t h) {
      return c.need_w <= w && c.need_h <= h;
    };
    EXPECT_EQ(fit::largest_scale(c.chosen, c.window, fits), c.scale) << c.name;
  }
}

// The fixture game's art in its palette: the menus' book 300 × 170 in a block 307 wide,
// the readable book 286 × 146 with its cover 296 × 154, the slider 184 ×
// 40; the panel takes 338 × 244 and the credits 320 × 200.
struct FitRig : frame_test::FrameRig {
  FitRig() {
    support::write_fixture_shapes(dir.path());
    a.services.data_folder = dir.path();
    a.services.text.emplace(ui::new_layer(text_test::fixture_fonts()));
    menu_test::load_menus(a, dir.path(), *palette::parse(support::fixture_palette_file()));
    a.view.interface_scale = 6;
  }
  void resize(std::uint32_t w, std::uint32_t h) {
    loop.window->size = {w, h};
    paint();
  }
  void paint() {
    a.frame.dirty = true;
    clock->advance_ms(16);
    draw::redraw(a);
  }
  // The overlay's pixel at window pixel (x, y); the overlay holds the
  // window's pixels whenever a screen is drawn below the chosen scale.
  const std::uint8_t* overlay_at(std::int32_t x, std::int32_t y) const {
    const support::LayerPixels& o = loop.presenter_log->last[1];
    return &o.pixels[(std::size_t(y) * o.size.width + std::size_t(x)) * 4];
  }
  void click_at(double x, double y) {
    send(shell::event::PointerMoved{x, y});
    send(shell::event::Button{MouseButton::Left, true});
    send(shell::event::Button{MouseButton::Left, false});
  }
  support::TempDir dir;
};

ScreenRect scaled(const ScreenRect& r, std::uint32_t s) {
  const auto k = static_cast<std::int32_t>(s);
  return {r.x * k, r.y * k, r.w * k, r.h * k};
}

ScreenRect joined(const std::vector<ScreenRect>& rects) {
  ScreenRect u = rects.front();
  for (const ScreenRect& r : rects) {
    const std::int32_t x = std::min(u.x, r.x);
    const std::int32_t y = std::min(u.y, r.y);
    u = {x, y, std::max(u.x + u.w, r.x + r.w) - x, std::max(u.y + u.h, r.y + r.h) - y};
  }
  return u;
}

// What the last paint laid out, interface pixels of the screen's scale.
ScreenRect menu_buttons(App& a) {
  std::vector<ScreenRect> rects;
  for (const MenuButton& b : a.screens.menu->buttons) rects.push_back({b.x, b.y, b.w, b.h});
  return joined(rects);
}

ScreenRect panel_body(App& a) {
  for (const PanelRegion& r : a.screens.panel->regions) {
    if (r.kind == PanelRegionKind::Body) return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
  }
  return {};
}

ScreenRect book_gump(App& a) {
  const UiReadable& r = *ui::first_readable(*a.services.text);
  return {r.gump_pos.x, r.gump_pos.y, 286, 146};
}

ScreenRect slider_body(App& a) {
  const SliderState& s = *a.screens.slider;
  namespace fs = support::fixture_slider;
  return {s.x, s.y, static_cast<std::int32_t>(fs::kBodyW), static_cast<std::int32_t>(fs::kBodyH)};
}

// The roll's screen centred; checked against the red rule's pixels below.
ScreenRect credits_rule(App& a) {
  const fit::ScreenArea area = fit::area_of(a, Screen::Credits);
  const std::int32_t left = (area.width - 320) / 2;
  const std::int32_t top = (area.height - 200) / 2;
  return {left + 64, top + 41, 192, 1};
}

// An empty roll that scrolls long enough not to end under the test.
CreditsRoll long_roll() {
  CreditsRoll roll;
  roll.total_height = 100000;
  return roll;
}

struct ScreenCase {
  const char* name;
  std::function<void(FitRig&)> open;
  Screen screen;
  std::uint32_t in_small;  // at ×6 in 800 × 500
  std::uint32_t in_large;  // at ×6 in 1920 × 1200
  ScreenRect (*drawn)(App&);
};

std::vector<ScreenCase> screen_cases() {
  return {
      {"main menu", [](FitRig& r) { menu::back_to_menu(r.a); }, Screen::Menu, 2, 6, menu_buttons},
      {"diary",
       [](FitRig& r) {
         menu::back_to_menu(r.a);
         menu::open(*r.a.screens.menu, MenuKind::LoadDiary);
       },
       Screen::Menu, 2, 6, menu_buttons},
      {"settings panel", [](FitRig& r) { book::open_settings(r.a, false); }, Screen::Panel, 2, 4,
       panel_body},
      {"book",
       [](FitRig& r) {
         const Bytes text = text_test::bytes("The Blade of Mirrow*Forged in the north.");
         ui::handle_event(r.a, GameEvent{GameEvent::Readable{0, 0, 0, 0, text}});
       },
       Screen::Readable, 2, 6, book_gump},
      {"slider", [](FitRig& r) { slider::open_for_script(r.a, 0, 10, 100, 5); }, Screen::Slider, 4,
       6, slider_body},
      {"credits", [](FitRig& r) { r.a.screens.credits = long_roll(); }, Screen::Credits, 2, 6,
       credits_rule},
  };
}

bool inside(const ScreenRect& r, shell::PixelSize window) {
  return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 &&
         std::int64_t{r.x} + r.w <= std::int64_t{window.width} &&
         std::int64_t{r.y} + r.h <= std::int64_t{window.height};
}

TEST(ScreensFit, EachScreenLiesInsideTheWindowAtTheLargestScaleThatFits) {
  for (const ScreenCase& c : screen_cases()) {
    FitRig rig;
    c.open(rig);
    for (const auto& [window, scale] : {std::pair{shell::PixelSize{800, 500}, c.in_small},
                                        std::pair{shell::PixelSize{1920, 1200}, c.in_large},
                                        std::pair{shell::PixelSize{800, 500}, c.in_small}}) {
      rig.resize(window.width, window.height);
      const std::string at = std::string(c.name) + " in " + std::to_string(window.width);
      EXPECT_EQ(fit::scale_of(rig.a, c.screen), scale) << at;
      EXPECT_EQ(rig.a.view.interface_scale, 6u) << at << ": the chosen size is kept";
      const ScreenRect drawn = scaled(c.drawn(rig.a), scale);
      EXPECT_TRUE(inside(drawn, window))
          << at << ": " << drawn.x << ", " << drawn.y << ", " << drawn.w << " x " << drawn.h;
    }
  }
}

// The panel at full size, not squeezed: its frame drawn at scale 2 where
// its regions say, its tabs apart.
TEST(ScreensFit, ThePanelKeepsItsFullSizeAtTheSmallerScale) {
  FitRig rig;
  book::open_settings(rig.a, false);
  rig.resize(800, 500);
  const ScreenRect body = panel_body(rig.a);
  EXPECT_EQ(body, (ScreenRect{34, 6, 332, 238}));
  const std::uint8_t* frame = rig.overlay_at(2 * body.x, 2 * body.y);
  EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + 3), (std::vector<std::uint8_t>{120, 88, 48}));
}

TEST(ScreensFit, TheCreditsRuleIsDrawnWhereItFits) {
  FitRig rig;
  rig.a.screens.credits = long_roll();
  rig.resize(800, 500);
  // The rule at (104, 66) to (296, 67) of the 400 × 250 interface pixels.
  for (const std::int32_t x : {2 * 104, 2 * 296 - 1}) {
    const std::uint8_t* p = rig.overlay_at(x, 2 * 66);
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 3), (std::vector<std::uint8_t>{212, 48, 48})) << x;
  }
}

// The whole overlay as the frame loop paints it, against a reviewed picture.
void expect_overlay_matches(const FitRig& rig, std::string_view name) {
  const support::LayerPixels& overlay = rig.loop.presenter_log->last[1];
  golden::Overlay o(overlay.size.width, overlay.size.height);
  std::copy(overlay.pixels.begin(), overlay.pixels.end(), o.pixels.begin());
  golden::expect_matches(o, name);
}

// The settings panel chosen at ×6 in 800 × 500, and the main menu at ×6 in
// 1200 × 400, each drawn whole at ×2.
TEST(ScreensFit, PicturesOfTheScreensInSmallWindows) {
  FitRig panel;
  book::open_settings(panel.a, false);
  panel.resize(800, 500);
  expect_overlay_matches(panel, "fit_panel_800x500_chosen6.png");
  FitRig menu;
  menu::back_to_menu(menu.a);
  menu.resize(1200, 400);
  EXPECT_EQ(fit::scale_of(menu.a, Screen::Menu), 2u);
  expect_overlay_matches(menu, "fit_menu_1200x400_chosen6.png");
}

// Clicks are read at the scale the screen was drawn at.
TEST(ScreensFit, ClicksHitWhatTheSmallerScaleDrew) {
  FitRig rig;
  book::open_settings(rig.a, false);
  rig.resize(800, 500);
  const auto& regions = rig.a.screens.panel->regions;
  const auto close = std::find_if(regions.begin(), regions.end(), [](const PanelRegion& r) {
    return r.kind == PanelRegionKind::Close;
  });
  ASSERT_NE(close, regions.end());
  rig.click_at(2 * (close->x + close->w / 2) + 0.5, 2 * (close->y + close->h / 2) + 0.5);
  EXPECT_FALSE(rig.a.screens.panel);

  menu::back_to_menu(rig.a);
  rig.paint();
  const MenuButton load = rig.a.screens.menu->buttons[1];
  rig.click_at(2 * (load.x + load.w / 2) + 0.5, 2 * (load.y + load.h / 2) + 0.5);
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::LoadDiary);
}

// A book of three pages at ×6 in 800 × 500 is drawn at ×2: a click turns to
// its last page, and one on the back corner where it was drawn turns back
// (read at the chosen scale, the click would miss the corner, find no page
// ahead and close the book).
TEST(ScreensFit, ABookTurnsBackWhereItsCornerWasDrawn) {
  FitRig rig;
  rig.game().scripts.emplace();
  const Bytes text = text_test::bytes("One*Two*Three");
  ui::handle_event(rig.a, GameEvent{GameEvent::Readable{0, 0, 0, 0, text}});
  rig.resize(800, 500);
  ASSERT_EQ(fit::scale_of(rig.a, Screen::Readable), 2u);
  const UiReadable& book = *ui::first_readable(*rig.a.services.text);
  ASSERT_EQ(readable_page_count(book), 3u);
  ASSERT_EQ(book.corners.size(), 2u);
  const UiPoint gump = book.gump_pos;
  rig.click_at(2 * (gump.x + 143) + 0.5, 2 * (gump.y + 70) + 0.5);
  ASSERT_EQ(book.first_page, 2u);
  rig.paint();
  rig.clock->advance_ms(500);  // past the double-click time
  const UiPoint corner{gump.x + book.corners[0].x + 6, gump.y + book.corners[0].y - 6};
  rig.click_at(2 * corner.x + 0.5, 2 * corner.y + 0.5);
  const UiReadable* still = ui::first_readable(*rig.a.services.text);
  ASSERT_NE(still, nullptr) << "the book stays open";
  EXPECT_EQ(still->first_page, 0u);
}

// A row of the panel's last drawing itself (not one of its arrows).
PanelRegion row_region(const App& a, std::size_t row) {
  for (const PanelRegion& r : a.screens.panel->regions) {
    if (r.kind == PanelRegionKind::Row && r.step == 0 && r.index == row) return r;
  }
  ADD_FAILURE() << "row " << row << " was not drawn";
  return {};
}

// The pointer over a row selects that row wherever the panel had to be
// drawn smaller than chosen, from the last row up; the key that follows
// changes the row pointed at (Colour fix, the sixth of the Video tab).
TEST(ScreensFit, ThePointerSelectsThePanelRowUnderItAtTheSmallerScale) {
  struct Case {
    shell::PixelSize window;
    std::uint32_t chosen;
    std::uint32_t drawn;
  };
  for (const Case c : {Case{{1280, 800}, 4, 3}, Case{{800, 500}, 6, 2}}) {
    FitRig rig;
    rig.a.view.interface_scale = c.chosen;
    book::open_settings(rig.a, false);
    rig.resize(c.window.width, c.window.height);
    const std::string at = "x" + std::to_string(c.chosen) + " in " + std::to_string(c.window.width);
    ASSERT_EQ(fit::scale_of(rig.a, Screen::Panel), c.drawn) << at;
    const auto point_at = [&](std::size_t row) {
      const PanelRegion r = row_region(rig.a, row);
      const double s = c.drawn;
      rig.send(shell::event::PointerMoved{s * (r.x + r.w / 2) + 0.5, s * (r.y + r.h / 2) + 0.5});
    };
    const std::size_t rows = rig.a.screens.panel->rows.size();
    ASSERT_EQ(rows, 8u) << at;
    for (std::size_t row = rows; row-- > 0;) {
      point_at(row);
      EXPECT_EQ(rig.a.screens.panel->selection, row) << at;
    }
    point_at(5);
    const std::uint8_t look = rig.a.options.upscaler;
    rig.key(app::KeyCode::Enter);
    rig.key(app::KeyCode::Enter, false);
    EXPECT_TRUE(rig.a.options.colour_fix) << at;
    EXPECT_EQ(rig.a.options.upscaler, look) << at;
    EXPECT_EQ(rig.a.view.interface_scale, c.chosen) << at;
  }
}

// The menu's highlight follows the pointer at the menu's drawn scale too.
TEST(ScreensFit, TheMenuHighlightsTheButtonUnderThePointerAtTheSmallerScale) {
  FitRig menu;
  menu::back_to_menu(menu.a);
  menu.resize(800, 500);
  ASSERT_EQ(fit::scale_of(menu.a, Screen::Menu), 2u);
  const auto& buttons = menu.a.screens.menu->buttons;
  for (std::size_t i = buttons.size(); i-- > 0;) {
    const MenuButton b = buttons[i];
    menu.send(shell::event::PointerMoved{2.0 * (b.x + b.w / 2) + 0.5, 2.0 * (b.y + b.h / 2) + 0.5});
    EXPECT_EQ(menu.a.screens.menu->highlight, (MenuHighlight{b.kind, b.argument})) << i;
  }
}

}  // namespace
