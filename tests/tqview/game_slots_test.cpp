// Quick save and quick load on the demo game: what is saved comes back, a
// save is refused while a book or question is open, and a failed load keeps
// the running game.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "tests/support/save_check.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/input/keys.hpp"

namespace {

using app::KeyAction;
using C = app::KeyCommand;
using demo_test::DemoApp;

// A slot for which slot_path gives no path counts as not saved, because the path is tested before
// it is dereferenced.
bool quick_save_exists(const std::filesystem::path& folder) {
  const auto path = save::slot_path(folder, keys::kQuickSlot);
  return path && std::filesystem::exists(*path);
}

// What the error stream receives while it lives.
struct ErrorCapture {
  // The stream text is declared before old, so it is already built when its buffer is handed to
  // std::cerr and the former buffer is kept.
  ErrorCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
  // The former buffer must go back before text is destroyed, or std::cerr would go on writing into
  // a dead buffer.
  ~ErrorCapture() { std::cerr.rdbuf(old); }
  std::ostringstream text;
  std::streambuf* old;
};

TEST(QuickSave, QuickLoadBringsBackTheQuickSavedGame) {
  DemoApp d;
  const auto before = support::saved_inventory(d.game());
  const auto time = d.game().clock.time;
  keys::command(d.a, KeyAction{C::QuickSave, 0});
  ASSERT_TRUE(quick_save_exists(d.dir.path()));
  EXPECT_EQ(d.count_toasts(), 1u);

  // The clock and the inventory are both changed after the save, so a quick load that did nothing
  // would fail the comparisons below.
  d.game().clock.time += 5000;
  const World& w = d.game().world;
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    if (!w.items()[i].removed && w.numbers()[i] >= 256) {
      // w refers to the world that is being changed here, so the loop ends right after the removal
      // instead of walking on through the lists.
      world::remove_item(d.game().world, w.numbers()[i]);  // whatever the play did since
      break;
    }
  }
  // A window opened after the save may name an item the loaded game does not have, so the load has
  // to empty the list.
  d.a.screens.gumps.windows.push_back(GumpRecord{0, 0, 6, 300});
  keys::command(d.a, KeyAction{C::QuickLoad, 0});
  EXPECT_EQ(d.game().clock.time, time);
  EXPECT_EQ(support::saved_inventory(d.game()), before);
  EXPECT_TRUE(d.a.screens.gumps.windows.empty()) << "the view is reset for the loaded game";
  EXPECT_EQ(d.count_toasts(), 1u) << "\"Game loaded.\" replaces \"Game saved.\"";
}

TEST(QuickSave, ABookOrQuestionHoldsTheSaveButBarksDoNot) {
  DemoApp d;
  d.a.services.text->elements.push_back(UiElement{UiReadable{}});
  EXPECT_FALSE(keys::save(d.a, keys::kQuickSlot, "Quick save"));
  EXPECT_FALSE(quick_save_exists(d.dir.path()));
  // The list is emptied between the cases so that each element is judged alone; a leftover book
  // would also refuse the save and hide a wrong answer for the question.
  d.a.services.text->elements.clear();
  d.a.services.text->elements.push_back(UiElement{UiQuestion{}});
  EXPECT_FALSE(keys::save(d.a, keys::kQuickSlot, "Quick save"));
  EXPECT_FALSE(quick_save_exists(d.dir.path()));
  d.a.services.text->elements.clear();
  d.a.services.text->elements.push_back(UiElement{UiBark{}});
  EXPECT_TRUE(keys::save(d.a, keys::kQuickSlot, "Quick save"));
  EXPECT_TRUE(quick_save_exists(d.dir.path()));
}

TEST(QuickSave, AScriptHoldingTheAvatarHoldsTheSave) {
  DemoApp d;
  ASSERT_TRUE(d.game().scripts);
  // The flag is set by hand, so no script has to run to bring about the refusal.
  d.game().scripts->machine.avatar_in_stasis = true;
  EXPECT_FALSE(keys::save(d.a, keys::kQuickSlot, "Quick save"));
  EXPECT_FALSE(quick_save_exists(d.dir.path()));
}

TEST(QuickSave, AFailedLoadKeepsTheRunningGameAndPrintsTheEnginesError) {
  for (const std::uint32_t slot : {keys::kQuickSlot, 5u}) {
    // Each slot gets a fresh app in which nothing has been saved, so both loads fail for want of a
    // save.
    DemoApp d;
    const auto time = d.game().clock.time;
    // The clock is moved off its starting value, so a load that started the game anew would show
    // as a difference of 77.
    d.game().clock.time = time + 77;
    // Capturing starts after the app is built, so messages from its setup cannot satisfy the check
    // for an error text.
    ErrorCapture errors;
    keys::quick_load(d.a, slot);
    EXPECT_EQ(d.game().clock.time, time + 77) << slot;
    EXPECT_EQ(d.count_toasts(), 1u) << slot;
    EXPECT_FALSE(errors.text.str().empty()) << slot;
    EXPECT_TRUE(errors.text.str().ends_with("\n")) << slot;
  }
}

}  // namespace
