// The menus' layout: where each kind's art lands on the screen and the
// buttons it leaves for the pointer, at any interface scale.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fixture_gumps_menu.hpp"
#include "tests/tqview/menu_fixture.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/menus/menu_draw.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace {

using BK = MenuButtonKind;
using menu_test::Screen;

// Sets up a menu record and fixture art, draws the menu into an in-memory canvas, and checks both
// results: the pixels on the canvas and the button rectangles left in m.buttons. A test changes
// the record's fields and then calls draw(), which starts from a fresh transparent Screen. The
// record itself lives through the whole test, so a later draw keeps every field that was not
// changed in between.
struct MenuDraw : testing::Test {
  MenuDraw() : m(menu_test::menu_with_fonts()), art(menu_test::fixture_menu_art()) {}
  // Drawn on a 320 × 200 screen (a = 6, t = 21) at the scale.
  Screen draw(std::int32_t scale = 1, std::int32_t h = 200) {
    // The look is set before drawing and at the scale the canvas is sized for. menu::draw still
    // gets the unscaled size: at scale 3 the canvas is 960 × 600, but the menu is laid out on 320
    // × 200.
    art::set_look(art, scale, false);
    Screen s(static_cast<std::uint32_t>(320 * scale), static_cast<std::uint32_t>(h * scale));
    menu::draw(m, s.canvas, art, 320, h);
    return s;
  }
  // Scans r in canvas pixels, leaving out its right and bottom edges, and stops at the first
  // match. Alpha is not compared. The rectangle must lie within the screen, because at() doesn't
  // check its range.
  bool any_pixel(const Screen& s, ScreenRect r, std::array<std::uint8_t, 3> rgb) {
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
      for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
        const auto* p = s.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2]) return true;
      }
    }
    return false;
  }
  MenuState m;
  MenuArt art;
};

TEST_F(MenuDraw, TheMainMenuListsItsEntriesDownTheRightPage) {
  m.kind = MenuKind::Main;
  // Both scales expect the same rectangles, because buttons are kept in unscaled units. Entry 5,
  // for example, is at y = 28 + 14 × 5 = 98 either way.
  for (const std::int32_t scale : {1, 3}) {
    draw(scale);
    ASSERT_EQ(m.buttons.size(), 6u) << scale;
    for (std::int32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(m.buttons[static_cast<std::size_t>(i)],
                (MenuButton{176, 28 + 14 * i, 96, 12, BK::Entry, i}))
          << "entry " << i << " at scale " << scale;
    }
  }
  m.extras = true;
  draw();
  EXPECT_EQ(m.buttons.size(), 8u) << "the quotes and the end film once finished";
}

TEST_F(MenuDraw, AHighlightedEntryTakesItsLitFrame) {
  m.kind = MenuKind::Main;
  m.highlight = MenuHighlight{BK::Entry, 2};
  const Screen s = draw();
  const std::uint8_t lit = support::fixture_menu::kEntryLit;
  const std::uint8_t plain = support::fixture_menu::kEntryInk;
  // The grey palette turns index i into grey i, so the red byte can be compared with a palette
  // index. Entry 2 covers rows 56 to 67, and row 62 is in its middle; column 266 is near its right
  // end.
  EXPECT_EQ(s.at(176 + 90, 28 + 28 + 6)[0], lit);
  EXPECT_EQ(s.at(176 + 90, 28 + 14 + 6)[0], plain);
  EXPECT_LT(s.at(2, 2)[3], 255) << "the screen around the book is darkened, not painted";
}

TEST_F(MenuDraw, TheDiaryShowsSixSlotsAPageWithTheCornersFirst) {
  m.kind = MenuKind::LoadDiary;
  for (const std::uint32_t page : {0u, 1u}) {
    m.page = page;
    draw();
    ASSERT_EQ(m.buttons.size(), 8u);
    EXPECT_EQ(m.buttons[0], (MenuButton{44, 13, 12, 6, BK::PageTurn, -1}));
    EXPECT_EQ(m.buttons[1], (MenuButton{255, 13, 12, 6, BK::PageTurn, 1}));
    for (std::int32_t j = 0; j < 6; ++j) {
      // Page 1 reuses the rectangles of page 0 and only the arguments move on: j = 4 there is slot
      // 10, at x = 176 and y = 20 + 40 × 1 = 60.
      const std::int32_t s = static_cast<std::int32_t>(6 * page) + j;
      const MenuButton want{j < 3 ? 56 : 176, 20 + 40 * (j % 3), 105, 38, BK::Slot, s};
      EXPECT_EQ(m.buttons[static_cast<std::size_t>(2 + j)], want) << "slot " << s;
    }
  }
}

TEST_F(MenuDraw, TheDiarysPageCornersLeaveItsSlotsClear) {
  // Edges that only touch don't overlap. The left corner ends at x = 44 + 12 = 56, just where the
  // left slots begin, and the right corner ends at y = 19, one row above the slots.
  const auto overlap = [](const MenuButton& a, const MenuButton& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  m.kind = MenuKind::SaveDiary;
  draw();
  ASSERT_EQ(m.buttons.size(), 8u);
  for (std::size_t corner = 0; corner < 2; ++corner) {
    for (std::size_t slot = 2; slot < 8; ++slot) {
      EXPECT_FALSE(overlap(m.buttons[corner], m.buttons[slot]))
          << "corner " << corner << ", slot " << m.buttons[slot].argument;
    }
  }
}

TEST_F(MenuDraw, OnAShortScreenTheDiaryKeepsItsTopAtEleven) {
  m.kind = MenuKind::SaveDiary;
  draw(1, 150);
  ASSERT_EQ(m.buttons.size(), 8u);
  // Against the 200-row screen everything moves up by ten: the slots from 20 to 10, the corners
  // from 13 to 3.
  EXPECT_EQ(m.buttons[2].y, 10) << "t = 11, the first row at t − 1";
  EXPECT_EQ(m.buttons[0].y, 3);
}

TEST_F(MenuDraw, TheHighlightedChoosableLabelAndTheTypedTextAreMarked) {
  // The three channels differ, so this colour can't come from the grey palette. The ink is the
  // fonts' fill, 250, seen through that palette.
  const std::array<std::uint8_t, 3> marked{170, 30, 30};
  const std::array<std::uint8_t, 3> ink{250, 250, 250};
  const ScreenRect slot2_label{56, 100 + 15, 100, 12};  // slot 2: (56, 100)
  m.kind = MenuKind::LoadDiary;
  m.slots[2] = {"at the inn", 2, true};
  Screen s = draw();
  EXPECT_TRUE(any_pixel(s, slot2_label, ink));
  EXPECT_FALSE(any_pixel(s, slot2_label, marked));
  m.highlight = MenuHighlight{BK::Slot, 2};
  s = draw();
  EXPECT_TRUE(any_pixel(s, slot2_label, marked));
  EXPECT_FALSE(any_pixel(s, slot2_label, ink));

  // The highlight still names slot 2, so the mark must depend on the save being there as well.
  m.slots[2].present = false;  // no longer choosable for loading
  s = draw();
  EXPECT_FALSE(any_pixel(s, slot2_label, marked));

  m.kind = MenuKind::SaveDiary;
  // With no highlight left, marked pixels can only come from the text entry.
  m.highlight.reset();
  m.editing_slot = 2;
  m.text_entry = "new";
  s = draw();
  EXPECT_TRUE(any_pixel(s, slot2_label, marked)) << "the text being typed";
}

TEST_F(MenuDraw, AMissingSlotFrameLeavesTheNumberTwoPixelsIn) {
  m.kind = MenuKind::LoadDiary;
  const std::uint8_t number_fill = 150;
  Screen s = draw();
  EXPECT_NE(s.at(56 + 4, 20 + 5)[0], number_fill) << "the slot frame, 80 wide, is there";
  m.diary_frame = 9;  // a language without its frame
  s = draw();
  // Without the frame the number starts at x = 58, so this pixel is one column inside it.
  EXPECT_EQ(s.at(56 + 2 + 1, 20 + 1)[0], number_fill);
  EXPECT_EQ(m.buttons.size(), 8u) << "the slot stays a button";
}

TEST_F(MenuDraw, TheQuitQuestionIsCentredWithItsTwoButtons) {
  m.kind = MenuKind::Quit;
  // The offsets centre the shape: (320 − 200) / 2 = 60 and (200 − 70) / 2 = 65. The yes button is
  // then at 60 + 18 and the no button at 60 + 132, both at 65 + 41.
  draw();
  // Shape 17 is 200 × 70: a = 60, b = 65.
  EXPECT_EQ(m.buttons, (std::vector<MenuButton>{{78, 106, 50, 16, BK::QuitYes, 0},
                                                {192, 106, 50, 16, BK::Back, 0}}));
  m.from_main_menu = true;
  const Screen s = draw();
  EXPECT_EQ(m.buttons.size(), 2u) << "the main menu beneath leaves no buttons";
  EXPECT_EQ(s.at(176 + 90, 28 + 6)[0], support::fixture_menu::kEntryInk)
      << "the main menu is drawn under the question";
}

TEST_F(MenuDraw, TheNameEntryShowsTheTypedNameAndHasNoButtons) {
  // The question at (172, 24), the entry's line below it.
  const ScreenRect entry_line{172, 34, 120, 24};
  // Counts the pixels of the fonts' fill, 250, within the entry's line.
  const auto ink_count = [&](const Screen& s) {
    std::size_t n = 0;
    for (std::int32_t y = entry_line.y; y < entry_line.y + entry_line.h; ++y) {
      for (std::int32_t x = entry_line.x; x < entry_line.x + entry_line.w; ++x) {
        n += s.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0] == 250;
      }
    }
    return n;
  };
  m.kind = MenuKind::NameEntry;
  m.text_entry = "";
  const std::size_t dash = ink_count(draw());
  EXPECT_TRUE(m.buttons.empty());
  m.text_entry = "Dupre";
  const std::size_t typed = ink_count(draw());
  EXPECT_GT(dash, 0u) << "the entry's \"-\"";
  // Every glyph is the same solid block, so the count grows exactly with the text: "Dupre" and the
  // "-" make six. At six pixels each they take 36 of the 120 columns, so none is cut off.
  EXPECT_EQ(typed, 6 * dash) << "five more glyphs of the same block";
}

TEST_F(MenuDraw, AClosedMenuDrawsNothing) {
  // The kind is left as the record starts out. The canvas starts with all bytes zero, so an alpha
  // of 0 means that nothing was painted there.
  const Screen s = draw();
  EXPECT_TRUE(m.buttons.empty());
  EXPECT_EQ(s.at(160, 100)[3], 0);
}

}  // namespace
