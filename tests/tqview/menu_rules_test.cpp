// The menus' rules on their record: opening, choosing buttons, stepping
// back, the keys of each kind, the text entry and the highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"
#include "tests/tqview/menu_fixture.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/menus/menu_keys.hpp"

namespace {

using app::KeyCode;
using BK = MenuButtonKind;
using menu_test::menu_with_fonts;
namespace ma = menu_action;

// Calls the menu functions directly on a MenuState, with no window or canvas, and checks the
// record afterwards and the optional MenuAction they return. Moves between menus show in the
// record alone, while work for the rest of the program, such as loading, saving or quitting, comes
// back as an action. open() prepares a menu, select() and key() choose within it, and back()
// leaves it. The way in matters: reach() goes through the main menu, so that stepping back has
// somewhere to return to.
struct Menus : testing::Test {
  Menus() {
    m = menu_with_fonts();
    // The folder is empty, so no diary has a save to list. Tests that need one fill in m.slots
    // after the diary is open.
    m.data_folder = dir.path();
  }
  // Opened as the player reaches it: through the main menu.
  void reach(MenuKind kind) {
    menu::open(m, MenuKind::Main);
    if (kind != MenuKind::Main) menu::open(m, kind);
  }
  support::TempDir dir;
  MenuState m;
};

TEST_F(Menus, OpeningSetsTheKindAndItsTextEntryAndForgetsTheHighlight) {
  m.highlight = MenuHighlight{BK::Entry, 3};
  m.text_entry = "old";
  menu::open(m, MenuKind::NameEntry);
  EXPECT_EQ(m.kind, MenuKind::NameEntry);
  // An empty string is an open entry with nothing typed yet; no value at all means that nothing is
  // being typed. The main menu below expects the second.
  EXPECT_EQ(m.text_entry, "");
  EXPECT_FALSE(m.highlight);
  menu::open(m, MenuKind::Main);
  EXPECT_FALSE(m.text_entry);
  // A page left over from an earlier visit must not carry over to a newly opened diary.
  m.page = 1;
  menu::open(m, MenuKind::LoadDiary);
  EXPECT_EQ(m.page, 0u);
  EXPECT_EQ(m.slots[0].label, "The Beginning...");
  EXPECT_FALSE(m.slots[0].present) << "no save 0 in an empty folder";
}

// Back by button, key or secondary mouse button, from each menu.
TEST_F(Menus, StepsBackByTheRulesOfEachMenu) {
  struct Case {
    const char* name;
    MenuKind start;
    bool cannot_close;
    bool via_main;  // the quit question opened from the main menu
    MenuKind after;
  };
  const std::vector<Case> cases = {
      {"main menu", MenuKind::Main, false, false, MenuKind::Closed},
      {"main menu after death", MenuKind::Main, true, false, MenuKind::Main},
      {"load diary", MenuKind::LoadDiary, false, true, MenuKind::Main},
      {"save diary", MenuKind::SaveDiary, false, true, MenuKind::Main},
      {"quit from the main menu", MenuKind::Quit, false, true, MenuKind::Main},
      {"quit by a key command", MenuKind::Quit, false, false, MenuKind::Closed},
      {"name entry", MenuKind::NameEntry, false, false, MenuKind::NameEntry},
  };
  for (const Case& c : cases) {
    // Each of the three ways back changes the record, so each starts again from Closed. That also
    // keeps the two quit cases apart: Closed, Main, Quit goes back to Main, while Closed, Quit
    // goes back to Closed.
    const auto start = [&] {
      m.kind = MenuKind::Closed;
      m.cannot_close = c.cannot_close;
      if (c.via_main) menu::open(m, MenuKind::Main);
      menu::open(m, c.start);
    };
    start();
    menu::back(m);
    EXPECT_EQ(m.kind, c.after) << c.name << ": secondary button";
    start();
    // Where stepping back would close the menu, the button and Escape return a Close action for
    // the caller; back() above is checked by the kind alone.
    const auto chosen = menu::select(m, BK::Back, 0);
    if (c.after == MenuKind::Closed) {
      EXPECT_EQ(chosen, MenuAction{ma::Close{}}) << c.name << ": back button";
    } else {
      EXPECT_FALSE(chosen) << c.name;
      EXPECT_EQ(m.kind, c.after) << c.name << ": back button";
    }
    start();
    const auto escaped = menu::key(m, KeyCode::Escape, {});
    if (c.after == MenuKind::Closed) {
      EXPECT_EQ(escaped, MenuAction{ma::Close{}}) << c.name << ": Escape";
    } else {
      EXPECT_EQ(m.kind, c.after) << c.name << ": Escape";
    }
  }
}

TEST_F(Menus, BackDropsAnOpenTextEntryBeforeLeavingTheDiary) {
  reach(MenuKind::SaveDiary);
  menu::select(m, BK::Slot, 4);
  ASSERT_TRUE(m.text_entry);
  // One step back undoes one thing: the first drops the entry and stays in the diary, the second
  // leaves it.
  menu::back(m);
  EXPECT_FALSE(m.text_entry);
  EXPECT_EQ(m.kind, MenuKind::SaveDiary);
  menu::back(m);
  EXPECT_EQ(m.kind, MenuKind::Main);
}

TEST_F(Menus, TheSaveDiaryNeverWritesSlotZeroAndTheLoadDiaryOffersOnlySaves) {
  reach(MenuKind::SaveDiary);
  EXPECT_FALSE(menu::select(m, BK::Slot, 0));
  EXPECT_FALSE(m.text_entry) << "\"The Beginning...\" cannot be chosen for saving";
  m.slots[7] = {"by the well", 7, true};
  // Choosing a slot here returns no action to act on yet. It opens the entry and notes the slot in
  // editing_slot, and the save comes later, with Enter.
  menu::select(m, BK::Slot, 7);
  EXPECT_EQ(m.text_entry, "by the well") << "a used slot starts with its label";
  EXPECT_EQ(m.editing_slot, 7);
  m.text_entry.reset();
  menu::select(m, BK::Slot, 8);
  EXPECT_EQ(m.text_entry, "") << "an unused one empty";
  // Two pages of six give slots 0 to 11, so 12 is the first number out of range.
  EXPECT_FALSE(menu::select(m, BK::Slot, 12)) << "past the last slot";

  reach(MenuKind::LoadDiary);
  m.slots[7] = {"by the well", 7, true};
  EXPECT_FALSE(menu::select(m, BK::Slot, 0)) << "no save 0 listed";
  EXPECT_FALSE(menu::select(m, BK::Slot, 5));
  EXPECT_EQ(menu::select(m, BK::Slot, 7), MenuAction{ma::Load{7}});
  // Slot 0 is refused only for want of a save: setting this one flag makes it load, unlike in the
  // save diary, where it stays refused.
  m.slots[0].present = true;
  EXPECT_EQ(menu::select(m, BK::Slot, 0), MenuAction{ma::Load{0}}) << "a listed save 0 loads";
}

TEST_F(Menus, EitherCornerAndThePageKeysAlternateTheTwoPages) {
  reach(MenuKind::LoadDiary);
  // Slot 2 is on the first page only, so a highlight on it must not outlive a page turn.
  m.highlight = MenuHighlight{BK::Slot, 2};
  std::vector<std::uint32_t> pages;
  // The argument's sign makes no difference: with two pages, a step either way leads to the other
  // one.
  menu::select(m, BK::PageTurn, 1);
  pages.push_back(m.page);
  menu::select(m, BK::PageTurn, 1);
  pages.push_back(m.page);
  menu::select(m, BK::PageTurn, -1);
  pages.push_back(m.page);
  menu::select(m, BK::PageTurn, -1);
  pages.push_back(m.page);
  // The four turns above end on page 0, so the keys start from there and give 1, 0, 1, 0 again.
  for (const KeyCode k :
       {KeyCode::PageDown, KeyCode::PageUp, KeyCode::ArrowLeft, KeyCode::ArrowRight}) {
    menu::key(m, k, {});
    pages.push_back(m.page);
  }
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_FALSE(m.highlight);
}

TEST_F(Menus, MainMenuEntriesLeadToTheirActionsOrMenus) {
  struct Case {
    KeyCode key;
    // No value means the entry opens another menu, named by kind, instead of handing an action to
    // the caller.
    std::optional<MenuAction> action;
    MenuKind kind;
  };
  const std::vector<Case> cases = {
      {KeyCode::Digit1, ma::Film{0}, MenuKind::Main},
      {KeyCode::Digit2, std::nullopt, MenuKind::LoadDiary},
      {KeyCode::Digit3, std::nullopt, MenuKind::SaveDiary},
      {KeyCode::Digit4, ma::OpenSettings{}, MenuKind::Main},
      {KeyCode::Digit5, ma::Credits{false}, MenuKind::Main},
      {KeyCode::Digit6, std::nullopt, MenuKind::Quit},
      {KeyCode::Digit7, ma::Credits{true}, MenuKind::Main},
      {KeyCode::Digit8, ma::Film{1}, MenuKind::Main},
      {KeyCode::Numpad2, std::nullopt, MenuKind::LoadDiary},
  };
  for (const Case& c : cases) {
    // Reached anew for each case, because the one before may have moved on to a diary or the quit
    // question.
    reach(MenuKind::Main);
    m.extras = true;
    EXPECT_EQ(menu::key(m, c.key, {}), c.action) << static_cast<int>(c.key);
    EXPECT_EQ(m.kind, c.kind) << static_cast<int>(c.key);
  }
  reach(MenuKind::Main);
  m.extras = false;
  EXPECT_FALSE(menu::key(m, KeyCode::Digit7, {})) << "the extras only once the game was finished";
  EXPECT_FALSE(menu::key(m, KeyCode::Digit8, {}));
  EXPECT_FALSE(menu::key(m, KeyCode::Digit9, {}));
}

TEST_F(Menus, TheQuitQuestionAnswersYesAndNo) {
  for (const KeyCode yes : {KeyCode::KeyY, KeyCode::Enter}) {
    reach(MenuKind::Quit);
    EXPECT_EQ(menu::key(m, yes, "y"), MenuAction{ma::Quit{}});
  }
  reach(MenuKind::Quit);
  EXPECT_EQ(menu::select(m, BK::QuitYes, 0), MenuAction{ma::Quit{}});
  // Answering yes only returns the action and leaves the question open, so N can be tried here
  // without reaching it again.
  EXPECT_FALSE(menu::key(m, KeyCode::KeyN, "n"));
  EXPECT_EQ(m.kind, MenuKind::Main) << "N goes back to the main menu it came from";
  // Closing first makes the question open on its own, as by a key command, so N has no main menu
  // to return to.
  m.kind = MenuKind::Closed;
  menu::open(m, MenuKind::Quit);
  EXPECT_EQ(menu::key(m, KeyCode::KeyN, "n"), MenuAction{ma::Close{}});
  EXPECT_FALSE(menu::key(m, KeyCode::KeyQ, "q")) << "other keys do nothing";
}

TEST_F(Menus, TypingKeepsPrintableCharactersWithinTheEntrysWidth) {
  reach(MenuKind::SaveDiary);
  menu::select(m, BK::Slot, 3);
  // Font 4 is 5 pixels a glyph and the label 95 wide: 17 characters and the
  // "-" come to 90, one more to 95, which is not narrower.
  menu::key(m, KeyCode::KeyA, "abcdefghij\t\x7f");
  // Typing appends: ten letters are there already, seven more fit, and "r" onwards is dropped. The
  // tab and the delete character of the first call were left out without stopping the letters.
  menu::key(m, KeyCode::KeyA, "klmnopqrstuv");
  EXPECT_EQ(m.text_entry, "abcdefghijklmnopq");
  menu::key(m, KeyCode::Backspace, {});
  EXPECT_EQ(m.text_entry, "abcdefghijklmnop");
  // At 16 characters there is room for one more, so it is the range that refuses these two bytes,
  // not the width.
  menu::key(m, KeyCode::KeyA, "\xc3\xa9");  // é: outside 32 to 126
  EXPECT_EQ(m.text_entry, "abcdefghijklmnop");

  menu::open(m, MenuKind::NameEntry);
  // Font 6, six pixels a glyph, within 102: 15 characters and the "-".
  menu::key(m, KeyCode::KeyA, "Iolo the Bard of Britain");
  // Fifteen characters and the "-" take 16 × 6 = 96 pixels. A sixteenth would make 102, which is
  // not narrower than the limit.
  EXPECT_EQ(m.text_entry, "Iolo the Bard o");
  menu::key(m, KeyCode::Backspace, {});
  menu::key(m, KeyCode::Backspace, {});
  menu::key(m, KeyCode::Backspace, {});
  menu::key(m, KeyCode::Backspace, {});
  menu::key(m, KeyCode::Backspace, {});
  menu::key(m, KeyCode::Backspace, {});
  // Six of the fifteen characters are gone. The space at the end stays, because trimming waits
  // until Enter.
  EXPECT_EQ(m.text_entry, "Iolo the ");
}

TEST_F(Menus, TheNameEntryTakesOnlyANameThatIsNotBlankAndStoresItTrimmed) {
  menu::open(m, MenuKind::NameEntry);
  EXPECT_FALSE(menu::key(m, KeyCode::Enter, {})) << "empty";
  menu::key(m, KeyCode::Space, "   ");
  EXPECT_FALSE(menu::key(m, KeyCode::NumpadEnter, {})) << "all blank";
  EXPECT_FALSE(menu::key(m, KeyCode::Escape, {}));
  EXPECT_EQ(m.kind, MenuKind::NameEntry) << "Escape does nothing here";
  // The refused keys leave the typed blanks in place, so the next key makes "   Shamino ", and
  // Enter trims both ends.
  EXPECT_EQ(m.text_entry, "   ");
  menu::key(m, KeyCode::KeyA, "Shamino ");
  EXPECT_EQ(menu::key(m, KeyCode::Enter, {}), MenuAction{ma::SetName{"Shamino"}});
  EXPECT_EQ(m.kind, MenuKind::Closed);
  EXPECT_FALSE(m.text_entry);
}

TEST_F(Menus, EnterInTheSaveDiarySavesTheTrimmedLabelEvenAnEmptyOne) {
  reach(MenuKind::SaveDiary);
  menu::select(m, BK::Slot, 5);
  menu::key(m, KeyCode::KeyA, "  at the inn ");
  // The slot number comes from the choice made before typing, not from the key.
  EXPECT_EQ(menu::key(m, KeyCode::Enter, {}), (MenuAction{ma::Save{"at the inn", 5}}));
  EXPECT_FALSE(m.text_entry);
  menu::select(m, BK::Slot, 6);
  // An empty label is a valid answer here, unlike in the name entry. The diary is still open after
  // the first save, so slot 6 could be chosen directly.
  EXPECT_EQ(menu::key(m, KeyCode::Enter, {}), (MenuAction{ma::Save{"", 6}}));
  menu::select(m, BK::Slot, 6);
  EXPECT_FALSE(menu::key(m, KeyCode::Escape, {}));
  EXPECT_FALSE(m.text_entry) << "Escape drops the label being typed";
  EXPECT_EQ(m.kind, MenuKind::SaveDiary);
}

TEST_F(Menus, TheDefaultNameIsTheFirstCandidateThatFits) {
  menu::open(m, MenuKind::NameEntry);
  // The suggested text is passed over in the name entry, and not for its width: 12 glyphs and the
  // "-" would take 13 × 6 = 78 of the 102 pixels.
  EXPECT_TRUE(menu::fill_default_name(m, "Kessa, day 3"));
  EXPECT_EQ(m.text_entry, "Avatar");
  EXPECT_FALSE(menu::fill_default_name(m, "x")) << "only an empty entry is filled";

  reach(MenuKind::SaveDiary);
  menu::select(m, BK::Slot, 4);
  menu::fill_default_name(m, "Kessa, day 3");
  // In font 4 the same text and the "-" take 13 × 5 = 65 pixels, within the label's 95.
  EXPECT_EQ(m.text_entry, "Kessa, day 3");
  m.text_entry = "";
  menu::fill_default_name(m, "A region with a very long name, day 12");
  // The 38 characters would take 190 pixels. The number in the fallback is the slot being edited.
  EXPECT_EQ(m.text_entry, "Save 4") << "too wide: the slot's plain name";
  m.fonts = FontSet{};  // glyphs of the default advance, 6 pixels
  m.text_entry = "";
  // With no fonts the width is still measured: 30 glyphs at 6 pixels make 180, which is too wide.
  // Filling in the fallback counts as success too.
  EXPECT_TRUE(menu::fill_default_name(m, "A region with a very long name"));
  EXPECT_EQ(m.text_entry, "Save 4");
  m.text_entry.reset();
  EXPECT_FALSE(menu::fill_default_name(m, "x")) << "no entry open";
}

TEST_F(Menus, ClicksChooseTheFirstButtonHoldingThePoint) {
  reach(MenuKind::LoadDiary);
  m.slots[1].present = true;
  // The buttons are placed by hand, with the corner wholly inside the slot, so that their order in
  // the list decides who gets the click.
  m.buttons = {{10, 10, 20, 20, BK::PageTurn, 1}, {0, 0, 105, 38, BK::Slot, 1}};
  // A page turn returns no action, so the changed page is what shows that the corner was chosen.
  EXPECT_FALSE(menu::click_at(m, 15, 15)) << "the corner over the slot wins";
  EXPECT_EQ(m.page, 1u);
  EXPECT_EQ(menu::click_at(m, 5, 5), MenuAction{ma::Load{1}});
  // The last point inside: a slot 105 × 38 at the origin covers x from 0 to 104 and y from 0 to
  // 37.
  EXPECT_EQ(menu::click_at(m, 104, 37), MenuAction{ma::Load{1}});
  EXPECT_FALSE(menu::click_at(m, 105, 5)) << "the right edge is outside";
  EXPECT_FALSE(menu::click_at(m, 5, 38)) << "the bottom edge is outside";
}

TEST_F(Menus, TheHighlightFollowsThePointerAndStepsWithWrapAround) {
  reach(MenuKind::Main);
  m.buttons = {
      {0, 0, 10, 10, BK::Entry, 0}, {0, 10, 10, 10, BK::Entry, 1}, {0, 20, 10, 10, BK::Entry, 2}};
  // The result tells whether the highlight changed, not whether a button was hit: moving within
  // the same entry gives false, and leaving all the buttons gives true.
  EXPECT_TRUE(menu::highlight_at(m, 5, 15));
  EXPECT_EQ(m.highlight, (MenuHighlight{BK::Entry, 1}));
  EXPECT_FALSE(menu::highlight_at(m, 6, 16)) << "no change";
  EXPECT_TRUE(menu::highlight_at(m, 50, 50));
  EXPECT_FALSE(m.highlight);

  std::vector<std::int32_t> seen;
  const auto step = [&](int d) {
    menu::step_highlight(m, d);
    seen.push_back(m.highlight ? m.highlight->argument : -1);
  };
  step(-1);  // none highlighted: the last
  step(1);   // wraps to the first
  step(1);
  step(-1);
  step(-1);  // wraps to the last
  EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 0, 1, 0, 2}));
  // A highlight that matches no button is treated like none: a step forward takes the first entry,
  // a step back the last. It is set again below because the first step replaced it.
  m.highlight = MenuHighlight{BK::Entry, 7};  // no longer listed
  step(1);
  m.highlight = MenuHighlight{BK::Entry, 7};
  step(-1);
  EXPECT_EQ(seen.back(), 2);
  EXPECT_EQ(seen[seen.size() - 2], 0);

  // Even an empty entry counts as typing.
  m.text_entry = "";
  m.highlight.reset();
  menu::step_highlight(m, 1);
  EXPECT_FALSE(m.highlight) << "not while typing";
}

TEST_F(Menus, AClosedMenuChoosesNothing) {
  // These choices would give an action in their own menus, so the record's kind is checked and not
  // just the button's.
  EXPECT_FALSE(menu::select(m, BK::QuitYes, 0));
  EXPECT_FALSE(menu::select(m, BK::Entry, 0));
}

}  // namespace
