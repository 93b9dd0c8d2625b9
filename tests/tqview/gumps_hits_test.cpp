// What of the item windows lies under a point, and where a dragged item
// would land.

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tqview/src/ui/windows/gump_hits.hpp"

namespace {

using namespace gumps_test;
using support::FramePicture;
using support::stored_at;

constexpr std::uint32_t kChestShape = 10;
constexpr std::uint32_t kKeyShape = 11;   // 8 x 4, hotspot (2, 3)
constexpr std::uint32_t kBagShape = 12;   // a container, 10 x 10
constexpr std::uint32_t kRingShape = 13;  // 4 x 4 with a transparent middle

// The offsets are the hotspot: the picture is drawn that far left of and above the item's point.
FramePicture picture(std::uint32_t w, std::uint32_t h, std::int16_t xo, std::int16_t yo) {
  FramePicture p = FramePicture::solid(w, h, 7);
  p.x_offset = xo;
  p.y_offset = yo;
  return p;
}

// Clears the middle 2 x 2 pixels, which leaves a border one pixel wide that can be hit.
FramePicture ring() {
  FramePicture p = picture(4, 4, 0, 0);
  p.clear(1, 1);
  p.clear(2, 1);
  p.clear(1, 2);
  p.clear(2, 2);
  return p;
}

// A chest whose window lies at (100, 50): a key at (6, 6) and a bag at
// (40, 20) of its item area, which starts at (12, 14); a ring over the key.
struct Hits : ::testing::Test {
  // The bag's point is 100 + 12 + 40 = 152 across and 50 + 14 + 20 = 84 down. With a hotspot of
  // (0, 0) its 10 x 10 frame covers (152..161, 84..93). The chest's window is record 0, the index
  // the window hits below refer to.
  Hits() {
    b.shape(kChestShape, {.family = family::kContainer});
    b.shape_frames(kKeyShape, {}, {picture(8, 4, 2, 3)});
    b.shape_frames(kBagShape, {.family = family::kContainer}, {picture(10, 10, 0, 0)});
    b.shape_frames(kRingShape, {}, {ring()});
    chest = b.add(kChestShape, 100, 100);
    key = b.put(chest, stored_at(kKeyShape, 6, 6));
    bag = b.put(chest, stored_at(kBagShape, 40, 20));
    list.windows.push_back({100, 50, kContainer, chest});
  }
  GumpHit hit(std::int32_t x, std::int32_t y) {
    return gumps::hit_test(list, b.data(), art, b.world(), x, y);
  }
  // Uses one point both for finding the target and for placing the item; drop_at keeps the two
  // apart.
  ui::DropTarget drop(std::int32_t x, std::int32_t y, ItemNumber dragged) {
    return drop_at(x, y, x, y, dragged);
  }
  // The point (tx, ty) decides what is dropped on, and (dx, dy) gives the place inside it.
  ui::DropTarget drop_at(std::int32_t tx, std::int32_t ty, std::int32_t dx, std::int32_t dy,
                         ItemNumber dragged) {
    return gumps::drop_target(list, b.data(), art, b.world(), tx, ty, dx, dy, dragged);
  }

  support::WorldBuilder b;
  MenuArt art = window_art();
  GumpList list;
  ItemNumber chest = 0, key = 0, bag = 0;
};

// The key's drawing point is (118, 70); its frame covers (116..123, 67..70).
TEST_F(Hits, ThePointFindsItemsByTheirMaskThenTheWindowByItsOwn) {
  struct Case {
    std::int32_t x, y;
    GumpHit want;
  };
  // The cases take opposite corners of each frame and points just beyond them. One pixel past the
  // key falls through to the window, which covers (100..219, 50..139); one pixel past the window
  // finds nothing.
  const Case cases[] = {
      {116, 67, gump_hit::Item{key}}, {123, 70, gump_hit::Item{key}},
      {124, 70, gump_hit::Window{0}}, {115, 67, gump_hit::Window{0}},
      {152, 84, gump_hit::Item{bag}}, {161, 93, gump_hit::Item{bag}},
      {100, 50, gump_hit::Window{0}}, {219, 139, gump_hit::Window{0}},
      {155, 52, gump_hit::Nothing{}},  // the notch in the window's top edge
      {99, 50, gump_hit::Nothing{}},  {220, 100, gump_hit::Nothing{}},
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST_F(Hits, LaterItemsAndHigherWindowsAreHitFirst) {
  // The ring is put in last, so it lies over the key. The point (117, 69) is its cell (1, 1),
  // which is transparent, and the hit goes on to the key below.
  const ItemNumber ring = b.put(chest, stored_at(kRingShape, 4, 4));  // covers (116..119, 68..71)
  EXPECT_EQ(hit(116, 68), (GumpHit{gump_hit::Item{ring}}));
  EXPECT_EQ(hit(117, 69), (GumpHit{gump_hit::Item{key}})) << "through the ring's hole";
  const ItemNumber other = b.add(kChestShape, 300, 300);
  // The second window belongs to an empty chest and covers the key, so the hit stops at that
  // window and does not reach the item under it. Point (105, 55) lies outside it and still finds
  // window 0.
  list.windows.push_back({110, 60, kContainer, other});
  EXPECT_EQ(hit(117, 69), (GumpHit{gump_hit::Window{1}}));
  EXPECT_EQ(hit(105, 55), (GumpHit{gump_hit::Window{0}}));
}

TEST_F(Hits, TheBarsWindowIsHitInsideItsBorderAtTwiceItsSize) {
  list.bars_shown = true;
  list.bars_x = 10;
  list.bars_y = 10;
  EXPECT_EQ(hit(12, 12), (GumpHit{gump_hit::Bars{}}));
  // The 22 x 24 frame at twice its size covers (10..53, 10..57). A border of 2 pixels does not
  // count, which leaves (12..51, 12..55); the misses below are one pixel outside each side of
  // that.
  EXPECT_EQ(hit(51, 55), (GumpHit{gump_hit::Bars{}}));
  for (const auto& [x, y] : {std::pair{11, 12}, {12, 11}, {52, 30}, {30, 56}, {9, 9}})
    EXPECT_EQ(hit(x, y), (GumpHit{gump_hit::Nothing{}})) << x << ", " << y;
  // Hidden bars keep their position but must no longer catch the pointer.
  list.bars_shown = false;
  EXPECT_EQ(hit(12, 12), (GumpHit{gump_hit::Nothing{}}));
}

TEST_F(Hits, APaperdollIsHitOnItsButtonEvenWithoutArtAndOnItsWornPack) {
  // Without art there is no mask to test, so the hits below come from areas that do not depend on
  // the window's picture.
  art = MenuArt{};  // nothing drawn: only the fixed button area counts
  const ItemNumber npc = b.npc(5, kChestShape, 200, 200);
  const ItemNumber pack = b.put(npc, stored_at(kBagShape, 0, 0, 0, itemflag::kWorn));
  list.windows = {{0, 0, kPaperdoll, npc}};
  // The button's area runs from (81, 84) to (150, 98), both included: 70 x 15 pixels.
  EXPECT_EQ(hit(81, 84), (GumpHit{gump_hit::Window{0}}));
  EXPECT_EQ(hit(150, 98), (GumpHit{gump_hit::Window{0}}));
  EXPECT_EQ(hit(80, 84), (GumpHit{gump_hit::Nothing{}}));
  EXPECT_EQ(hit(81, 99), (GumpHit{gump_hit::Nothing{}}));
  // The pack is hit at rows 25 and 49 although its frame is 10 rows tall, so its hit area is not
  // taken from the frame's mask.
  EXPECT_EQ(hit(49, 25), (GumpHit{gump_hit::Item{pack}}));
  EXPECT_EQ(hit(58, 49), (GumpHit{gump_hit::Item{pack}}));
  EXPECT_EQ(hit(59, 49), (GumpHit{gump_hit::Nothing{}}));
}

TEST_F(Hits, ADropLandsInAContainerItemItsWindowThePaperdollOrTheWorld) {
  const ItemNumber npc = b.npc(5, kChestShape, 200, 200);
  list.bars_shown = true;
  list.bars_x = 300;
  list.bars_y = 10;
  // The paperdoll is added above the chest's window but does not overlap it, so the chest cases
  // are unaffected.
  list.windows.push_back({400, 50, kPaperdoll, npc});
  struct Case {
    const char* what;
    std::int32_t x, y;
    ItemNumber dragged;
    ui::DropTarget want;
  };
  // Inside the chest the place is the point less the area's origin (112, 64): (130, 100) gives
  // (18, 36). The key is no container, so a drop on it lands in the chest at (6, 6). The dragged
  // bag is skipped as its own target, and the point falls to the chest at (40, 20). A drop on
  // another bag's picture always gives (20, 20) here.
  const Case cases[] = {
      {"nothing there", 10, 10, key, gump_drop::World{}},
      {"the bars", 310, 20, key, gump_drop::Refused{}},
      {"onto the bag", 152, 84, key, gump_drop::Into{bag, 20, 20}},
      {"the bag onto itself", 152, 84, bag, gump_drop::Into{chest, 40, 20}},
      {"onto the key", 118, 70, bag, gump_drop::Into{chest, 6, 6}},
      {"the window", 130, 100, key, gump_drop::Into{chest, 18, 36}},
      {"the paperdoll", 410, 60, key, gump_drop::Paperdoll{npc}},
  };
  for (const Case& c : cases) EXPECT_EQ(drop(c.x, c.y, c.dragged), c.want) << c.what;
}

TEST_F(Hits, ADropPointIsClampedToTheItemAreaFarEdgeIncluded) {
  // The test point lies on the window; the picture's point may lie beyond.
  EXPECT_EQ(drop_at(130, 100, 0, 0, key), (ui::DropTarget{gump_drop::Into{chest, 0, 0}}));
  // The point 500 - 112 = 388 lies beyond the area and is pulled back to its width, just as (0, 0)
  // above is pulled up to 0.
  EXPECT_EQ(drop_at(130, 100, 500, 500, key),
            (ui::DropTarget{gump_drop::Into{chest, fw::kAreaW, fw::kAreaH}}));
  // A point exactly on the far edge, 96 across and 66 down, comes back unchanged.
  EXPECT_EQ(drop_at(130, 100, 112 + 96, 64 + 66, key),
            (ui::DropTarget{gump_drop::Into{chest, 96, 66}}));
}

TEST_F(Hits, AnNpcsBodyInAWindowIsNoContainerToDropInto) {
  StoredItem body = stored_at(kBagShape, 60, 40);
  // The shape is that of a container, but a nonzero npc makes the item a body, so the drop falls
  // through to the chest at (175 - 112, 105 - 64) = (63, 41). The plain hit test still finds the
  // body itself.
  body.npc = 7;
  const ItemNumber corpse = b.put(chest, body);  // covers (172..181, 104..113)
  EXPECT_EQ(drop(175, 105, key), (ui::DropTarget{gump_drop::Into{chest, 63, 41}}));
  EXPECT_EQ(hit(175, 105), (GumpHit{gump_hit::Item{corpse}}));
}

}  // namespace
