// Where a new item window goes, raising and closing windows, and the bars
// window brought back on screen.

#include <gtest/gtest.h>

#include "tests/tqview/gumps_fixture.hpp"
#include "tqview/src/ui/windows/gumps.hpp"

namespace {

using namespace gumps_test;

constexpr ItemNumber kChild = 900;

TEST(GumpOpen, TheFirstWindowIsCascadedAroundTheMiddleAndClampedIntoTheScreen) {
  const MenuArt art = window_art();
  struct Case {
    std::int32_t w, h, x, y;
  };
  // The first place is the middle less (40, 30). For 320 x 200 and a 120 x 90 window that is (320
  // - 120) / 2 - 40 = 60 and (200 - 90) / 2 - 30 = 25. On the smaller screens a negative result is
  // raised to 0, each axis for itself.
  for (const Case c : {Case{320, 200, 60, 25}, Case{100, 80, 0, 0}, Case{130, 200, 0, 25}}) {
    GumpList list;
    gumps::open(list, art, 300, kContainer, 0, 0, c.w, c.h);
    ASSERT_EQ(list.windows.size(), 1u);
    EXPECT_EQ(list.windows[0], (GumpRecord{c.x, c.y, kContainer, 300})) << c.w << " x " << c.h;
  }
}

TEST(GumpOpen, ReopeningAnOpenWindowRaisesItWhereItIs) {
  const MenuArt art = window_art();
  GumpList list;
  gumps::open(list, art, 300, kContainer, 0, 0, 640, 400);
  gumps::open(list, art, 301, kContainer, 0, 0, 640, 400);
  // A copy is needed here, since reopening the window reorders the list and a reference would then
  // show another record.
  const GumpRecord first = list.windows[0];
  // The call names another shape on purpose: an item has one window, and the open one is kept as
  // it is.
  gumps::open(list, art, 300, kPaperdoll, 0, 0, 640, 400);
  EXPECT_EQ(items_of(list), (std::vector<ItemNumber>{301, 300}));
  EXPECT_EQ(list.windows[1], first) << "neither moved nor given the new shape";
}

// The new window's parent lies at (px, py), a second window Q (when given)
// at (qx, qy); the new one is a container inside the parent.
struct Beside {
  // The fields run from the parent window over the optional second window and the screen size to
  // the expected place; the q fields have no effect when other is false.
  const char* what;
  std::int32_t parent_shape, px, py;
  bool other;
  std::int32_t qx, qy, screen_w, screen_h, x, y;
};

TEST(GumpOpen, AContainerOpenedFromAWindowGoesBesideItsParent) {
  const MenuArt art = window_art();
  // Windows stand 2 pixels apart: right of a parent at 10 is 10 + 120 + 2 = 132, left of one at
  // 250 is 250 - 122 = 128, and below is 10 + 90 + 2 = 102. A window from 132 ends before 252, so
  // one starting at 252 touches without covering. Beside a paperdoll the cascade applies, 16
  // further on each axis with one window open: (50 + 16, 25 + 16) = (66, 41).
  const Beside cases[] = {
      {"right", kContainer, 10, 10, false, 0, 0, 400, 300, 132, 10},
      {"left when the right leaves the screen", kContainer, 250, 10, false, 0, 0, 400, 300, 128,
       10},
      {"below when neither side fits", kContainer, 100, 10, false, 0, 0, 300, 300, 100, 102},
      {"over the parent when nothing fits", kContainer, 100, 100, false, 0, 0, 300, 200, 100, 100},
      {"cascaded when the parent is a paperdoll", kPaperdoll, 100, 50, false, 0, 0, 300, 200, 66,
       41},
      {"below when another window covers the right", kContainer, 10, 10, true, 140, 50, 400, 300,
       10, 102},
      {"right when another window only touches it", kContainer, 10, 10, true, 252, 10, 500, 300,
       132, 10},
  };
  for (const Beside& c : cases) {
    GumpList list;
    list.windows.push_back({c.px, c.py, c.parent_shape, 300});
    if (c.other) list.windows.push_back({c.qx, c.qy, kContainer, 301});
    gumps::open(list, art, kChild, kContainer, holder::kContainer, 300, c.screen_w, c.screen_h);
    // A new window goes to the end of the list, on top, so the last record is the one to check.
    ASSERT_EQ(list.windows.back().item, kChild) << c.what;
    EXPECT_EQ(list.windows.back().x, c.x) << c.what;
    EXPECT_EQ(list.windows.back().y, c.y) << c.what;
  }
}

TEST(GumpOpen, WithoutAParentWindowTheTopmostIsTheReference) {
  const MenuArt art = window_art();
  GumpList list;
  // This window belongs to the holder passed below. Were it taken as the parent, the new one would
  // go to its left at (78, 150) and not beside the topmost at (132, 10).
  list.windows.push_back({200, 150, kContainer, 301});
  list.windows.push_back({10, 10, kContainer, 302});
  // Held by an NPC (kind 2), not inside a container: no parent window.
  gumps::open(list, art, kChild, kContainer, 2, 301, 400, 300);
  EXPECT_EQ(list.windows.back(), (GumpRecord{132, 10, kContainer, kChild}));
  // No place beside the topmost on a small screen: the cascade, clamped.
  GumpList full;
  // A window at (0, 0) leaves no room for another on a 130 x 100 screen, and unlike a parent it is
  // no fallback place: the cascade decides.
  full.windows.push_back({0, 0, kContainer, 301});
  gumps::open(full, art, kChild, kContainer, 0, 0, 130, 100);
  EXPECT_EQ(full.windows.back(), (GumpRecord{0, 0, kContainer, kChild}));
}

TEST(GumpOpen, MissingArtPlacesAWindowOfNoSize) {
  GumpList list;
  // With a size of 0 x 0 the cascade starts from the plain middle: 160 - 40 = 120 and 100 - 30 =
  // 70.
  gumps::open(list, MenuArt{}, 300, kContainer, 0, 0, 320, 200);
  EXPECT_EQ(list.windows[0], (GumpRecord{120, 70, kContainer, 300}));
}

TEST(GumpRaise, MovesTheRecordToTheTopAndKeepsTheOthersInOrder) {
  GumpList list;
  for (ItemNumber n : {300, 301, 302, 303}) list.windows.push_back({0, 0, kContainer, n});
  // The result is the record's new index, the last one, so a caller must use it in place of the
  // index it passed in.
  EXPECT_EQ(gumps::raise(list, 1), 3u);
  EXPECT_EQ(items_of(list), (std::vector<ItemNumber>{300, 302, 303, 301}));
  EXPECT_EQ(gumps::raise(list, 3), 3u);
  // An index past the end changes nothing and still gives the top index.
  EXPECT_EQ(gumps::raise(list, 99), 3u);
  EXPECT_EQ(items_of(list), (std::vector<ItemNumber>{300, 302, 303, 301}));
  GumpList empty;
  // The 0 returned for an empty list is not a valid index, so it must not be used without checking
  // the list.
  EXPECT_EQ(gumps::raise(empty, 0), 0u);
}

TEST(GumpClose, RemovesOnlyThatItemsWindowAndKeepsTheOrder) {
  GumpList list;
  for (ItemNumber n : {300, 301, 302}) list.windows.push_back({0, 0, kContainer, n});
  EXPECT_TRUE(gumps::close(list, 301));
  // Closing a second time finds no window and reports false, leaving the list alone.
  EXPECT_FALSE(gumps::close(list, 301));
  EXPECT_EQ(items_of(list), (std::vector<ItemNumber>{300, 302}));
  EXPECT_EQ(gumps::open_items(list), (std::vector<ItemNumber>{300, 302}));
}

TEST(GumpBars, TheButtonBringsTheBarsBackOnlyWhenTheyAreHiddenOrOutOfReach) {
  const MenuArt art = window_art();  // the bars' frame is 22 x 24
  struct Case {
    bool shown;
    std::int32_t x, y, to_x, to_y;
  };
  // At twice its size the frame is 44 x 48, so the corner place is x = 5 and y = 200 - 48 - 5 =
  // 147. The bars stay where they are while 3 pixels remain on the screen: at x = -41 there are 44
  // - 41 = 3, at -42 just 2. On the far sides the last places are 320 - 3 = 317 and 200 - 3 = 197.
  const Case cases[] = {
      {false, 100, 100, 5, 147},  // hidden: the lower left corner
      {true, 100, 100, 100, 100}, {true, -41, 100, -41, 100}, {true, -42, 100, 5, 147},
      {true, 100, -45, 100, -45}, {true, 100, -46, 5, 147},   {true, 317, 197, 317, 197},
      {true, 318, 100, 5, 147},   {true, 100, 198, 5, 147},
  };
  for (const Case& c : cases) {
    GumpList list;
    list.bars_shown = c.shown;
    list.bars_x = c.x;
    list.bars_y = c.y;
    gumps::show_bars(list, art, 320, 200);
    EXPECT_TRUE(list.bars_shown);
    EXPECT_EQ(list.bars_x, c.to_x) << c.x << ", " << c.y;
    EXPECT_EQ(list.bars_y, c.to_y) << c.x << ", " << c.y;
  }
}

}  // namespace
