// The save diary and the load diary on the demo game, driven through the
// window's keys and clicks: a save lands in its slot with its description,
// and loading it brings that game back.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/save_check.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/menu_fixture.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using app::KeyCode;
using BK = MenuButtonKind;
using demo_test::DemoApp;
using menu_test::click;
using menu_test::press;
using menu_test::repaint;

// Each test starts with the menus loaded and the main menu open. The art has to be loaded before
// to_main_menu, which reads the menu state and needs a menu that can open.
struct Diary : testing::Test {
  Diary() {
    menu_test::load_menus(d.a, d.dir.path(), d.game().data->palette);
    to_main_menu();
  }
  // Escape puts away what is on screen (the toast of a save, say), then,
  // with nothing left, opens the main menu.
  void to_main_menu() {
    // The limit of three presses keeps a menu that will not open from looping for ever.
    for (int i = 0; i < 3 && menu().kind != MenuKind::Main; ++i) press(d, KeyCode::Escape);
    // A failed ASSERT returns only from this helper, not from the test that called it. Having it
    // in a helper also lets the constructor use it, where the macro itself could not stand.
    ASSERT_EQ(menu().kind, MenuKind::Main);
  }
  MenuState& menu() { return *d.a.screens.menu; }
  // Through the main menu's entry into a diary, its slot clicked.
  void pick_slot(KeyCode diary_entry, std::int32_t slot) {
    press(d, diary_entry);
    repaint(d);
    // Slots 6 and up are on the diary's second page, so 8 and 9 need the page turned first. Each
    // change of page is painted before the next click.
    if (slot >= 6) {
      ASSERT_TRUE(click(d, BK::PageTurn, 1));
      repaint(d);
    }
    ASSERT_TRUE(click(d, BK::Slot, slot));
  }
  DemoApp d;
};

TEST_F(Diary, SavingWritesTheSlotAndItsDescription) {
  ASSERT_TRUE(d.a.screens.menu && d.a.screens.menu_art) << "the fixture has fonts and gumps";
  ASSERT_EQ(menu().kind, MenuKind::Main);
  pick_slot(KeyCode::Digit3, 8);
  // Empty but present: the slot has been opened for typing. Without a value, no name would be
  // being typed.
  ASSERT_EQ(menu().text_entry, "");
  // The text comes with the key event, so a single press enters the whole description.
  press(d, KeyCode::KeyB, "By the well");
  press(d, KeyCode::Enter);
  EXPECT_EQ(menu().kind, MenuKind::Closed) << "a save that worked closes the menu";

  const auto listed = save::list_slots(d.dir.path());
  EXPECT_NE(std::find(listed.begin(), listed.end(), SaveSlot{8, "By the well"}), listed.end());
  const auto header = gamedata::find_file(d.dir.path(), "SAVEGAME/SGHEADER.DAT");
  ASSERT_TRUE(header);
  const auto bytes = gamedata::read_file(*header);
  ASSERT_TRUE(bytes && bytes->size() >= save::kHeaderMinSize);
  // Each description takes 104 bytes, so slot 8 starts at byte 832. The string is read up to its
  // zero byte, and the size check above makes sure that the header is long enough.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()) + 8 * 104), "By the well");

  to_main_menu();
  press(d, KeyCode::Digit2);
  EXPECT_EQ(menu().slots[8], (SlotEntry{"By the well", 8, true})) << "the load diary lists it";
}

TEST_F(Diary, LoadingASaveBringsItsGameBack) {
  const auto before = support::saved_inventory(d.game());
  const auto time = d.game().clock.time;
  pick_slot(KeyCode::Digit3, 2);
  press(d, KeyCode::KeyA, "Camp");
  press(d, KeyCode::Enter);
  ASSERT_EQ(menu().kind, MenuKind::Closed);

  // Changes the running game after the save, in time and in items, so that a load that did nothing
  // could not pass.
  d.game().clock.time += 5000;
  const World& w = d.game().world;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    // Takes the first item that is still there and has a number of 256 or more. The loop stops
    // right after removing it, since w refers to the very world that was changed.
    if (!w.items()[i].removed && w.numbers()[i] >= 256) {
      world::remove_item(d.game().world, w.numbers()[i]);
      break;
    }
  }
  // If the removal did not show in the inventory, the comparison after the load would prove
  // nothing.
  ASSERT_NE(support::saved_inventory(d.game()), before);
  to_main_menu();
  pick_slot(KeyCode::Digit2, 2);
  EXPECT_EQ(menu().kind, MenuKind::Closed);
  EXPECT_EQ(d.game().clock.time, time);
  EXPECT_EQ(support::saved_inventory(d.game()), before);
}

TEST_F(Diary, ASaveRefusedReopensTheSaveDiary) {
  ASSERT_TRUE(d.game().scripts);
  pick_slot(KeyCode::Digit3, 4);
  // Set only after the slot is open, so it is the save itself that is refused, not the way into
  // the diary.
  d.game().scripts->machine.avatar_in_stasis = true;  // "Not now."
  press(d, KeyCode::KeyA, "Held");
  press(d, KeyCode::Enter);
  EXPECT_EQ(menu().kind, MenuKind::SaveDiary);
  EXPECT_FALSE(menu().text_entry);
  EXPECT_FALSE(menu().slots[4].present);
}

TEST_F(Diary, EmptySlotsCannotBeLoadedAndTheNewGameSlotIsNeverSaved) {
  // The click on slot 0 does reach its button, but no text entry opens and the diary stays.
  pick_slot(KeyCode::Digit3, 0);
  EXPECT_FALSE(menu().text_entry);
  EXPECT_EQ(menu().kind, MenuKind::SaveDiary);
  press(d, KeyCode::Escape);
  EXPECT_EQ(menu().kind, MenuKind::Main);
  const auto time = d.game().clock.time;
  // Moves the clock to a time that is in no save; if it is still there after the click on slot 9,
  // nothing was loaded.
  d.game().clock.time += 77;
  pick_slot(KeyCode::Digit2, 9);
  EXPECT_EQ(menu().kind, MenuKind::LoadDiary) << "nothing in slot 9";
  EXPECT_EQ(d.game().clock.time, time + 77);
}

}  // namespace
