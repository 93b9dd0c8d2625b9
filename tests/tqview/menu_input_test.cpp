// The menus through the window's events on the shell harness: the pointer
// highlights and clicks, the secondary button steps back, and the quit
// question's answers end the loop.
#include <gtest/gtest.h>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/game_frame_fixture.hpp"
#include "tests/tqview/menu_fixture.hpp"
#include "tqview/src/ui/menus/menu.hpp"

namespace {

using app::KeyCode;
using BK = MenuButtonKind;
using shell::event::MouseButton;

// Sends pointer, button and key events through the shell rig and checks the menu record, the
// redraw flag and whether the loop has ended. The constructor loads the menus and their art from a
// temporary folder, opens the main menu and paints one frame. That frame matters, because clicks
// are aimed at the buttons the last paint laid out; a test repaints after a change of menu before
// it clicks a button of the new one.
struct MenuInput : testing::Test {
  MenuInput() {
    support::write_fixture_shapes(dir.path());
    rig.a.services.data_folder = dir.path();
    // Loading comes first, because menu() and the click helper dereference the record it stores.
    menu_test::load_menus(rig.a, dir.path(), rig.game().data->palette);
    menu::back_to_menu(rig.a);
    menu_test::repaint(rig);
  }
  MenuState& menu() { return *rig.a.screens.menu; }
  // Declared before the rig, so the folder is removed only after the rig that points to it is
  // gone.
  support::TempDir dir;
  frame_test::FrameRig rig;
};

TEST_F(MenuInput, ThePointerHighlightsTheEntryUnderIt) {
  ASSERT_EQ(menu().buttons.size(), 6u);
  const MenuButton& third = menu().buttons[2];
  // Pointer events come in window pixels, buttons in unscaled units.
  const double s = rig.a.view.interface_scale;
  // Cleared so that the check below shows the move itself asked for a redraw.
  rig.a.frame.dirty = false;
  rig.send(shell::event::PointerMoved{(third.x + 1) * s, (third.y + 1) * s});
  EXPECT_EQ(menu().highlight, (MenuHighlight{BK::Entry, 2}));
  EXPECT_TRUE(rig.a.frame.dirty);
  rig.send(shell::event::PointerMoved{1, 1});
  EXPECT_FALSE(menu().highlight);
}

TEST_F(MenuInput, ClicksOpenMenusAndTheSecondaryButtonStepsBack) {
  ASSERT_TRUE(menu_test::click(rig, BK::Entry, 1));
  EXPECT_EQ(menu().kind, MenuKind::LoadDiary);
  rig.send(shell::event::Button{MouseButton::Right, true});
  rig.send(shell::event::Button{MouseButton::Right, false});
  EXPECT_EQ(menu().kind, MenuKind::Main);
  rig.a.options.left_handed = true;  // the buttons swap
  menu_test::repaint(rig);
  ASSERT_TRUE(menu_test::click(rig, BK::Entry, 2, MouseButton::Right));
  EXPECT_EQ(menu().kind, MenuKind::SaveDiary);
  // The press alone steps back, with no release needed; the second press then closes the main
  // menu.
  rig.send(shell::event::Button{MouseButton::Left, true});
  EXPECT_EQ(menu().kind, MenuKind::Main);
  rig.send(shell::event::Button{MouseButton::Left, true});
  EXPECT_EQ(menu().kind, MenuKind::Closed);
}

TEST_F(MenuInput, AfterDeathTheMainMenuStaysOpen) {
  menu().cannot_close = true;
  rig.key(KeyCode::Escape);
  rig.send(shell::event::Button{MouseButton::Right, true});
  ASSERT_TRUE(menu_test::click(rig, BK::Entry, 5));  // the quit question
  menu_test::repaint(rig);
  ASSERT_TRUE(menu_test::click(rig, BK::Back, 0));
  EXPECT_EQ(menu().kind, MenuKind::Main);
  EXPECT_FALSE(rig.loop.exited);
}

TEST_F(MenuInput, TheQuitQuestionEndsTheLoopByClickOrKey) {
  // The digit is one more than the entry's argument, so 6 chooses entry 5.
  menu_test::press(rig, KeyCode::Digit6);
  ASSERT_EQ(menu().kind, MenuKind::Quit);
  menu_test::repaint(rig);
  ASSERT_TRUE(menu_test::click(rig, BK::QuitYes, 0));
  EXPECT_TRUE(rig.loop.exited);

  // A second rig, because the first one's loop has already exited. Keys need no laid-out buttons,
  // so it isn't repainted.
  frame_test::FrameRig other;
  menu_test::load_menus(other.a, dir.path(), other.game().data->palette);
  menu::back_to_menu(other.a);
  menu_test::press(other, KeyCode::Digit6);
  menu_test::press(other, KeyCode::KeyN, "n");
  EXPECT_EQ(other.a.screens.menu->kind, MenuKind::Main);
  menu_test::press(other, KeyCode::Digit6);
  menu_test::press(other, KeyCode::KeyY, "y");
  EXPECT_TRUE(other.loop.exited);
}

TEST_F(MenuInput, WhileTypingKeysGoToTheTextNotToTheCommands) {
  menu_test::press(rig, KeyCode::Digit3);
  menu_test::repaint(rig);
  ASSERT_TRUE(menu_test::click(rig, BK::Slot, 3));
  menu_test::press(rig, KeyCode::KeyQ, "q");
  // In the main menu this key would open the quit question; here it must only add a character.
  menu_test::press(rig, KeyCode::Digit6, "6");
  EXPECT_EQ(menu().text_entry, "q6");
  EXPECT_EQ(menu().kind, MenuKind::SaveDiary);
  EXPECT_FALSE(rig.loop.exited);
}

}  // namespace
