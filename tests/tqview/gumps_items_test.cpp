// Which items a window lists and in what order, where each sits, and where
// an item lying in an open window is on the screen.

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"

namespace {

using namespace gumps_test;
using support::FramePicture;
using support::stored_at;

// These numbers are local to the test's own world; the body slots and families given to them in
// the fixture are what the listing and placing rules read.
constexpr std::uint32_t kGumpsItemsChestShape = 10;
constexpr std::uint32_t kGumpsItemsKeyShape = 11;
constexpr std::uint32_t kHiddenShape = 12;
constexpr std::uint32_t kSwordShape = 13;   // body slot 1, two frames
constexpr std::uint32_t kArmourShape = 14;  // body slot 2
constexpr std::uint32_t kHelmShape = 15;    // body slot 6
constexpr std::uint32_t kPackShape = 16;    // a container worn on the back
constexpr std::uint32_t kOddShape = 17;     // body slot 9: counts as none
constexpr std::uint16_t kWorn = itemflag::kWorn;

FramePicture gumps_items_picture(std::uint32_t w, std::uint32_t h, std::int16_t xo,
                                 std::int16_t yo) {
  FramePicture p = FramePicture::solid(w, h, 7);
  p.x_offset = xo;
  p.y_offset = yo;
  return p;
}

// Registers one shape for each rule under test. The sword needs two frames to show which one is
// chosen, and the key and pack need real sizes and hotspots. The armour and helm have no pictures,
// since they serve just to check the order of slots.
struct Windows : ::testing::Test {
  Windows() {
    b.shape(kGumpsItemsChestShape, {.family = family::kContainer});
    b.shape_frames(kGumpsItemsKeyShape, {}, {gumps_items_picture(8, 4, 2, 3)});
    // This flag is what keeps the shape out of the player's list in the container test below.
    b.shape(kHiddenShape, {.flags = 0x1000});
    b.shape_frames(kSwordShape, {.body_slot = 1},
                   {gumps_items_picture(4, 4, 0, 0), gumps_items_picture(6, 6, 0, 0)});
    b.shape(kArmourShape, {.body_slot = 2});
    b.shape(kHelmShape, {.body_slot = 6});
    b.shape_frames(kPackShape, {.family = family::kContainer}, {gumps_items_picture(10, 6, 5, 5)});
    b.shape(kOddShape, {.body_slot = 9});
  }
  // The editor argument defaults to false, so the tests see the player's list unless they ask for
  // the other.
  std::vector<ItemNumber> items(std::int32_t gump, ItemNumber of, bool editor = false) {
    return gumps::items(gump, of, b.data(), b.world(), editor);
  }
  // The placing rule takes a stored record and no world, so places can be tested with records that
  // were not put anywhere.
  ItemPlacement place(const GumpRecord& g, const StoredItem& s) {
    return gumps::item_pos(g, b.data(), art, s);
  }

  support::WorldBuilder b;
  MenuArt art = window_art();
};

TEST_F(Windows, AContainerListsItsItemsInRecordOrderHiddenOnesOnlyInTheEditorView) {
  const ItemNumber chest = b.add(kGumpsItemsChestShape, 100, 100);
  const ItemNumber key = b.put(chest, kGumpsItemsKeyShape);
  const ItemNumber cobweb = b.put(chest, kHiddenShape);
  const ItemNumber sword = b.put(chest, kSwordShape);
  EXPECT_EQ(items(kContainer, chest), (std::vector<ItemNumber>{key, sword}));
  EXPECT_EQ(items(kContainer, chest, true), (std::vector<ItemNumber>{key, cobweb, sword}));
  // The key holds nothing, so asking for its contents gives an empty list instead of an error.
  EXPECT_TRUE(items(kContainer, key).empty());
}

TEST_F(Windows, APaperdollListsWornThingsBeforeWornContainersHighestSlotFirst) {
  const ItemNumber npc = b.npc(5, kGumpsItemsChestShape, 200, 200);
  // The pack is put in first and must still come last, so the expected order cannot come from the
  // record order alone.
  const ItemNumber pack = b.put(npc, stored_at(kPackShape, 0, 0, 0, kWorn));
  const ItemNumber sword = b.put(npc, stored_at(kSwordShape, 0, 0, 0, kWorn));
  b.put(npc, stored_at(kArmourShape, 0, 0, 0, 0));  // carried, not worn
  const ItemNumber odd = b.put(npc, stored_at(kOddShape, 0, 0, 0, kWorn));
  const ItemNumber helm = b.put(npc, stored_at(kHelmShape, 0, 0, 0, kWorn));
  const ItemNumber armour = b.put(npc, stored_at(kArmourShape, 0, 0, 0, kWorn));
  const ItemNumber key = b.put(npc, stored_at(kGumpsItemsKeyShape, 0, 0, 0, kWorn));
  // Slots 6, 2 and 1 come first, from high to low. Slot 9 counts as none, so the odd item follows
  // them and stays before the key, in the order they were put in. The worn container ends the
  // list, and the carried armour is missing.
  EXPECT_EQ(items(kPaperdoll, npc), (std::vector<ItemNumber>{helm, armour, sword, odd, key, pack}));
  // All seven items put on the NPC are counted here, including the armour that is not worn.
  EXPECT_EQ(items(kContainer, npc).size(), 7u) << "another window of the NPC lists everything";
}

TEST_F(Windows, AnItemSitsAtItsPlaceFromTheItemAreasOrigin) {
  // Item 300 does not exist in the world; the record's position and shape are enough to place
  // something in its window.
  const GumpRecord chest{100, 50, kContainer, 300};
  EXPECT_EQ(place(chest, stored_at(kGumpsItemsKeyShape, 6, 7, 0, 0, 2)),
            (ItemPlacement{100 + fw::kAreaX + 6, 50 + fw::kAreaY + 7, 2, true}));
  // A gump without an item area of its own: the default origin (8, 8).
  const GumpRecord other{100, 50, 99, 300};
  // The default origin gives 100 + 8 + 6 = 114 and 50 + 8 + 7 = 65.
  EXPECT_EQ(place(other, stored_at(kGumpsItemsKeyShape, 6, 7)), (ItemPlacement{114, 65, 0, true}));
  // Far-off stored positions saturate instead of wrapping.
  const ItemPlacement far = place(chest, stored_at(kGumpsItemsKeyShape, INT32_MAX, INT32_MIN));
  // Adding the window's offset would pass the top of the range, so x stays at the maximum.
  EXPECT_EQ(far.x, INT32_MAX);
  // Adding a positive offset to the minimum does not overflow, so y is the exact sum.
  EXPECT_EQ(far.y, INT32_MIN + 50 + fw::kAreaY);
}

TEST_F(Windows, OnAPaperdollWornThingsTakeTheirBodySlotsPlaceAndAWornPackIsCentred) {
  // Both worn records store (9, 9), a place that must be ignored: the sword lands at (128, 114)
  // from its slot, and its stored frame 0 becomes 1.
  const GumpRecord doll{100, 50, kPaperdoll, 1};
  // The sword's slot 1 lies at (24, 60) and shows its odd frame.
  EXPECT_EQ(place(doll, stored_at(kSwordShape, 9, 9, 0, kWorn, 0)),
            (ItemPlacement{100 + 4 + 24, 50 + 4 + 60, 1, true}));
  // A 10 x 6 pack with its hotspot at (5, 5), centred on (54, 37), not drawn.
  EXPECT_EQ(place(doll, stored_at(kPackShape, 9, 9, 0, kWorn)),
            (ItemPlacement{100 + 54 + 5 - 5, 50 + 37 + 5 - 3, 0, false}));
  // Not worn, or no body slot: an ordinary place in the area.
  EXPECT_EQ(place(doll, stored_at(kSwordShape, 9, 9)), (ItemPlacement{113, 63, 0, true}));
  // The key is worn but has no body slot, so it falls back to its stored place: 100 + 4 + 9 = 113
  // and 50 + 4 + 9 = 63.
  EXPECT_EQ(place(doll, stored_at(kGumpsItemsKeyShape, 9, 9, 0, kWorn)),
            (ItemPlacement{113, 63, 0, true}));
}

TEST_F(Windows, AnItemInAnOpenWindowHasAScreenPlaceAndOthersHaveNone) {
  const ItemNumber chest = b.add(kGumpsItemsChestShape, 100, 100);
  const ItemNumber key = b.put(chest, stored_at(kGumpsItemsKeyShape, 6, 7));
  // This item has a place in the open window but no picture, which separates the two lookups: a
  // point needs the stored place alone, a rectangle also needs a frame for its size.
  const ItemNumber empty = b.put(chest, stored_at(kHiddenShape, 1, 1, 0, 0, 5));  // no frame 5
  const ItemNumber closed = b.add(kGumpsItemsChestShape, 300, 300);
  const ItemNumber shut_in = b.put(closed, kGumpsItemsKeyShape);
  GumpList list;
  list.windows.push_back({100, 50, kContainer, chest});
  const auto point = gumps::find_item(list, b.data(), art, b.world(), key);
  ASSERT_TRUE(point);
  // The point is 100 + 12 + 6 = 118 across and 50 + 14 + 7 = 71 down. The rectangle below starts
  // at that point less the key's hotspot (2, 3), at (116, 68).
  EXPECT_EQ(*point, (GumpPoint{118, 71}));
  const auto rect = gumps::item_screen_pos(list, b.data(), art, b.world(), key);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, (ScreenRect{116, 68, 8, 4}));
  EXPECT_TRUE(gumps::find_item(list, b.data(), art, b.world(), empty));
  EXPECT_FALSE(gumps::item_screen_pos(list, b.data(), art, b.world(), empty)) << "no frame";
  // The three have no place for different reasons: one lies in a chest whose window is not open,
  // one is the open chest itself, and one is a number no item here was given.
  for (const ItemNumber n : {shut_in, chest, ItemNumber{4000}}) {
    EXPECT_FALSE(gumps::find_item(list, b.data(), art, b.world(), n)) << n;
    EXPECT_FALSE(gumps::item_screen_pos(list, b.data(), art, b.world(), n)) << n;
  }
}

}  // namespace
