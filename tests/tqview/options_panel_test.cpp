// The settings panel's input: its keys, clicks on the regions of its last
// drawing, the wheel, and opening and closing from the game and from the
// main menu, through the window's handlers.

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqview/options_fixture.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/panel/panel_draw.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace {

using app::KeyCode;
using options_test::OptionsRig;
using shell::event::MouseButton;

// The panel open from the game; the window's 1280 × 800 pixels are 640 ×
// 400 interface pixels at scale 2, so the panel lies at (155, 82), 330 ×
// 236: tabs 62 apart from x 163 at y 105, rows 15 apart from y 126.
struct PanelRig : OptionsRig {
  // F1 opens the panel through the window's handler. The drawing must follow, because clicks are
  // matched against the regions that the last drawing left.
  PanelRig() {
    key(KeyCode::F1);
    draw();
  }
  // Valid only while the panel is open, so tests that may have closed it check a.screens.panel
  // first.
  PanelState& p() { return *a.screens.panel; }
  // Draws the panel as the overlay would, for its regions.
  void draw() {
    // A click may just have closed the panel, and click() draws afterwards in any case.
    if (!a.screens.panel) return;
    std::vector<std::uint8_t> pixels(std::size_t{640} * 400 * 4);
    Canvas c = *canvas::make(pixels, 640, 400);
    panel::draw(p(), c, 1, 640, 400);
  }
  // At interface pixel (x, y), whatever the interface scale has become.
  void click(std::int32_t x, std::int32_t y, MouseButton b = MouseButton::Left) {
    // Read anew for each click, since a click on the size row changes it. The added half keeps the
    // point inside the pixel: at scale 2, x 200 is sent as 400.5, which divides back to 200.25.
    const double s = a.view.interface_scale;
    send(shell::event::PointerMoved{s * x + 0.5, s * y + 0.5});
    send(shell::event::Button{b, true});
    send(shell::event::Button{b, false});
    draw();
  }
};

// One key press on a bare PanelState. The panel moves its tab and selection itself, but a changed
// option or a close is only returned as an answer for the caller to carry out.
struct KeyCase {
  const char* name;
  KeyCode key;
  bool shift;
  std::uint8_t tab_before;
  std::size_t selection_before;
  std::uint8_t tab_after;
  std::size_t selection_after;
  OptionChange answer;
};

TEST(PanelKeys, MoveChangeAndClose) {
  const OptionChange none;
  const OptionChange close{true, true, 0, 0, false};
  // Going to another tab puts the selection back to 0, while the digit of the open tab keeps it.
  // Tabs wrap, 4 to 0 and back, but rows stop at their ends. Left, Right and D ask for a step
  // without wrapping; Enter and Space ask for one step up that wraps. On the key list, tab 4, the
  // selection runs to 53 and Right changes nothing.
  const std::vector<KeyCase> cases{
      {"digit 3", KeyCode::Digit3, false, 0, 4, 2, 0, none},
      {"digit 1 on its own tab", KeyCode::Digit1, false, 0, 4, 0, 4, none},
      {"Tab", KeyCode::Tab, false, 4, 10, 0, 0, none},
      {"Shift+Tab", KeyCode::Tab, true, 0, 0, 4, 0, none},
      {"E", KeyCode::KeyE, false, 1, 0, 2, 0, none},
      {"Page Up", KeyCode::PageUp, false, 1, 0, 0, 0, none},
      {"Q", KeyCode::KeyQ, false, 0, 0, 4, 0, none},
      {"Up at the top", KeyCode::ArrowUp, false, 0, 0, 0, 0, none},
      {"W", KeyCode::KeyW, false, 0, 3, 0, 2, none},
      {"Down at the last row", KeyCode::ArrowDown, false, 0, 7, 0, 7, none},
      {"S", KeyCode::KeyS, false, 0, 3, 0, 4, none},
      {"Down on the key list", KeyCode::ArrowDown, false, 4, 52, 4, 53, none},
      {"Down at the key list's end", KeyCode::ArrowDown, false, 4, 53, 4, 53, none},
      {"End", KeyCode::End, false, 0, 0, 0, 7, none},
      {"End of the key list", KeyCode::End, false, 4, 0, 4, 53, none},
      {"Home", KeyCode::Home, false, 0, 5, 0, 0, none},
      {"Left", KeyCode::ArrowLeft, false, 0, 4, 0, 4, OptionChange{true, false, 4, -1, false}},
      {"D", KeyCode::KeyD, false, 0, 1, 0, 1, OptionChange{true, false, 1, 1, false}},
      {"Enter", KeyCode::Enter, false, 0, 0, 0, 0, OptionChange{true, false, 0, 1, true}},
      {"Space", KeyCode::Space, false, 0, 6, 0, 6, OptionChange{true, false, 6, 1, true}},
      {"keypad Enter", KeyCode::NumpadEnter, false, 0, 2, 0, 2,
       OptionChange{true, false, 2, 1, true}},
      {"Right on the key list", KeyCode::ArrowRight, false, 4, 3, 4, 3, none},
      {"Escape", KeyCode::Escape, false, 0, 0, 0, 0, close},
      {"Backspace", KeyCode::Backspace, false, 2, 0, 2, 0, close},
      {"F1", KeyCode::F1, false, 4, 0, 4, 0, close},
      {"another key", KeyCode::KeyX, false, 0, 2, 0, 2, none},
  };
  OptionsRig rig;
  book::open_settings(rig.a, false);
  const std::vector<OptionRow> video = rig.a.screens.panel->rows;
  ASSERT_EQ(video.size(), 8u);
  for (const KeyCase& c : cases) {
    PanelState p;
    // Every case gets the eight Video rows whatever its tab, as panel::key does not build rows.
    // The key list still reaches 53, so its length does not come from them.
    p.rows = video;
    p.tab = c.tab_before;
    p.selection = c.selection_before;
    EXPECT_EQ(panel::key(p, c.key, c.shift), c.answer) << c.name;
    EXPECT_EQ(p.tab, c.tab_after) << c.name;
    EXPECT_EQ(p.selection, c.selection_after) << c.name;
  }
}

// With no rows there is no last row to stop at: a size of 0 less one would wrap round to a huge
// index. The selection has to stay 0 and no change may be asked for.
TEST(PanelKeys, ChangeNothingWithoutRows) {
  PanelState p;
  EXPECT_EQ(panel::key(p, KeyCode::ArrowRight, false), OptionChange{});
  EXPECT_EQ(panel::key(p, KeyCode::ArrowDown, false), OptionChange{});
  EXPECT_EQ(p.selection, 0u);
}

TEST(PanelInput, KeysThroughTheWindowChangeAndClose) {
  PanelRig rig;
  rig.key(KeyCode::ArrowDown);
  rig.key(KeyCode::ArrowDown);
  // Two steps down from row 0 reach row 2, and Right then changes that row through the window's
  // handler.
  rig.key(KeyCode::ArrowRight);  // Zoom
  EXPECT_FALSE(rig.a.options.auto_zoom);
  rig.key(KeyCode::Digit4);
  EXPECT_EQ(rig.p().tab, 3);
  EXPECT_EQ(rig.p().rows.front().label, "Replies");
  rig.key(KeyCode::Escape);
  EXPECT_FALSE(rig.a.screens.panel);
  rig.key(KeyCode::F1);
  ASSERT_TRUE(rig.a.screens.panel);
  EXPECT_EQ(rig.p().tab, 3) << "the tab survives closing";
  // Only the tab is remembered; the selection starts at the top again.
  EXPECT_EQ(rig.p().selection, 0u);
}

// Arrows repeat; other keys do not, so a held Enter changes a row once.
TEST(PanelInput, OnlyArrowsRepeat) {
  PanelRig rig;
  rig.key(KeyCode::Enter);
  EXPECT_EQ(rig.a.options.upscaler, 1);
  rig.key(KeyCode::Enter, true, true);
  EXPECT_EQ(rig.a.options.upscaler, 1);
  // The repeated Enter before this left the value at 1, and the repeated arrow takes it to 2.
  rig.key(KeyCode::ArrowRight, true, true);
  EXPECT_EQ(rig.a.options.upscaler, 2);
}

TEST(PanelClicks, ActOnWhatTheyHit) {
  PanelRig rig;
  rig.click(170, 90);  // the title
  ASSERT_TRUE(rig.a.screens.panel) << "a click on the panel that hits nothing does nothing";
  EXPECT_EQ(rig.a.options.upscaler, 0);
  rig.click(200, 130);  // the Look row: +1, wrapping
  EXPECT_EQ(rig.a.options.upscaler, 1);
  // Rows start at y 126 and are 15 apart, so y 145 lies in row 1. The click selects the row as
  // well as changing it.
  rig.click(470, 145);  // the size row's right arrow
  EXPECT_EQ(rig.p().selection, 1u);
  EXPECT_EQ(rig.a.view.interface_scale, 3u);
  // The scale is now 3, but click() multiplies by the new scale, so the same interface pixel still
  // hits the arrow.
  rig.click(380, 145);  // its left arrow
  EXPECT_EQ(rig.a.view.interface_scale, 2u);
  // Tabs are 62 apart from x 163, so this is 5 pixels into the third one, index 2.
  rig.click(163 + 2 * 62 + 5, 110);  // the Controls tab
  EXPECT_EQ(rig.p().tab, 2);
  EXPECT_EQ(rig.p().rows.front().label, "Mouse buttons");
  rig.click(470, 90);  // the close mark
  EXPECT_FALSE(rig.a.screens.panel);
}

TEST(PanelClicks, OutsideTheBorderOrAnotherButtonCloses) {
  {
    PanelRig rig;
    // The panel begins at x 155, so this is two pixels to its left.
    rig.click(153, 200);
    EXPECT_FALSE(rig.a.screens.panel);
  }
  {
    PanelRig rig;
    // This point lies inside the panel: it is the button that closes it, not the place.
    rig.click(300, 200, MouseButton::Right);
    EXPECT_FALSE(rig.a.screens.panel);
  }
  {
    PanelRig rig;
    rig.a.options.left_handed = true;
    rig.click(200, 130, MouseButton::Right);
    EXPECT_EQ(rig.a.options.upscaler, 1) << "the right button is the primary one";
  }
}

// The pointer over a row, or over one of its arrows, selects it; elsewhere
// the selection stays.
TEST(PanelHover, ThePointerOverARowSelectsIt) {
  PanelRig rig;
  // The dirty flag is cleared before each move, so afterwards it tells whether this move alone
  // asked for a new drawing.
  const auto move = [&](std::int32_t x, std::int32_t y) {
    rig.a.frame.dirty = false;
    const double s = rig.a.view.interface_scale;
    rig.send(shell::event::PointerMoved{s * x + 0.5, s * y + 0.5});
  };
  move(200, 160);  // the third row
  EXPECT_EQ(rig.p().selection, 2u);
  EXPECT_TRUE(rig.a.frame.dirty);
  move(220, 162);
  EXPECT_FALSE(rig.a.frame.dirty) << "the same row";
  move(170, 90);  // the title
  EXPECT_EQ(rig.p().selection, 2u);
  EXPECT_FALSE(rig.a.frame.dirty);
  move(470, 145);  // the second row's right arrow
  EXPECT_EQ(rig.p().selection, 1u);
  EXPECT_TRUE(rig.a.frame.dirty);
  EXPECT_EQ(rig.a.view.interface_scale, 2u) << "hovering changes nothing";
}

// 236 pixels high, the panel shows 14 lines of the 54: the list stops at 40.
TEST(PanelWheel, ScrollsTheKeyListAndTheRows) {
  PanelRig rig;
  rig.key(KeyCode::Digit5);
  // On the key list the selection is the top line shown, and 54 − 14 = 40 is its limit. Sixty
  // notches would go well past that.
  for (int i = 0; i < 60; ++i) rig.send(shell::event::Wheel{true, -1.0f});
  rig.draw();
  EXPECT_EQ(rig.p().selection, 40u);
  EXPECT_EQ(rig.p().first_visible, 40u);
  rig.send(shell::event::Wheel{true, 1.0f});
  rig.draw();
  EXPECT_EQ(rig.p().first_visible, 39u);
  rig.key(KeyCode::Digit4);
  // On a tab with rows the wheel moves the selection instead. The check comes before the drawing,
  // so the limit of 11 is kept by the wheel itself.
  for (int i = 0; i < 20; ++i) rig.send(shell::event::Wheel{true, -1.0f});
  EXPECT_EQ(rig.p().selection, 11u) << "the Game tab's last row";
  rig.draw();
  EXPECT_EQ(rig.p().first_visible, 1u) << "11 rows show, the selection the last of them";
  EXPECT_EQ(rig.a.view.target_zoom, 2.0f) << "the wheel zooms nothing under the panel";
}

TEST(PanelOpening, ReturnsToWhereItWasOpenedFrom) {
  OptionsRig rig;
  rig.a.screens.menu = MenuState{};
  rig.a.screens.menu_art = MenuArt{};
  menu::open(*rig.a.screens.menu, MenuKind::Main);
  // A key held while the panel opens must be forgotten, or it would still count as held behind the
  // panel.
  rig.a.input.held_keys.insert(KeyCode::KeyW);
  book::open_settings(rig.a, true);
  EXPECT_FALSE(screens::menu_open(rig.a.screens));
  EXPECT_TRUE(rig.a.input.held_keys.empty());
  ASSERT_TRUE(rig.a.screens.panel);
  EXPECT_TRUE(rig.a.screens.panel->font) << "the panel's own serif face";
  book::open_settings(rig.a, true);  // open again: closes
  EXPECT_FALSE(rig.a.screens.panel);
  EXPECT_EQ(rig.a.screens.menu->kind, MenuKind::Main);
  // The menu is closed by hand before the panel is opened from the game, so a menu wrongly brought
  // back on closing would be noticed.
  menu::open(*rig.a.screens.menu, MenuKind::Closed);
  rig.key(KeyCode::F1);
  rig.key(KeyCode::F1);
  EXPECT_FALSE(rig.a.screens.panel);
  EXPECT_FALSE(screens::menu_open(rig.a.screens)) << "opened from the game, closed to the game";
}

TEST(PanelOpening, FromTheMenuWithoutArtSaysSo) {
  OptionsRig rig;
  book::open_settings(rig.a, true);
  // There is no menu art here, so closing cannot lead back to the menu; a single toast tells the
  // player instead.
  book::close_settings(rig.a);
  EXPECT_EQ(rig.toasts(), 1u);
}

}  // namespace
