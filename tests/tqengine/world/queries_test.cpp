/*
 * Checks the World queries that pick item numbers by state, and the function that adds a run of
 * items. The Queries fixture registers the shapes; the query tests file items that are removed,
 * held or off the map and compare the whole list, so its order counts too. WakeScan builds on that
 * fixture with items whose state changes after the fast area is computed. The run tests cover
 * place, frame rule, a caller's own layout, empty ranges and running out of numbers.
 */
#include "tqengine/src/world/queries.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/builders.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kRock = 1;
constexpr std::uint32_t kBag = 2;

class Queries : public ::testing::Test {
 protected:
  Queries() {
    b.shape(kRock, {.x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 50});
    b.shape(world::kFastAreaWakeShape, {.x_size = 1, .y_size = 1, .z_size = 1});
    b.shape(world::kRunShape, {.x_size = 1, .y_size = 1, .z_size = 1}, {8, 8, 8, 8, 8, 8});
  }
  World& w() { return b.world(); }
  std::uint32_t index(ItemNumber n) { return *world::index_of(w(), n); }
  // The items built here share one position, so only flags, holder and state can tell them apart
  // in a query.
  StoredItem flagged(std::uint32_t shape, std::uint16_t flags) {
    StoredItem s;
    s.shape = shape;
    s.x = 100;
    s.y = 100;
    s.flags = flags;
    return s;
  }
  support::WorldBuilder b;
};

// A whole record takes 16 bytes, so 15 bytes give none, and the 40 bytes of entry 4 give two with
// 8 left over. The result holds entry indices, and the absent entry uses one up as well.
TEST(MapsWithItems, ListsEntriesHoldingAWholeRecordAndSkipsShortAndAbsentOnes) {
  support::FlexWriter flex;
  flex.add(Bytes(16, 1));  // 0: one record
  flex.add(Bytes(1, 1));   // 1: too short
  flex.add_absent();       // 2
  flex.add(Bytes(15, 1));  // 3: too short
  flex.add(Bytes(40, 1));  // 4: two records and a part
  const auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  EXPECT_EQ(world::maps_with_items(*archive), (std::vector<std::uint32_t>{0, 4}));
}

TEST_F(Queries, LiveItemNumbersSkipNpcsRemovedAndOffMapItemsInRecordOrder) {
  const ItemNumber a = b.add(kRock, 10, 10);
  b.npc(5, kRock, 20, 20);
  const ItemNumber hidden = b.add(kRock, 30, 30, 0, false);
  const ItemNumber gone = b.add(kRock, 40, 40);
  const ItemNumber c = b.add(kRock, 50, 50);
  world::remove_item(w(), gone);
  EXPECT_EQ(world::live_item_numbers(w()), (Numbers{a, c}));
  EXPECT_NE(hidden, 0);
}

TEST_F(Queries, UnsavedWorldItemsAreTheTemporaryNonFixedItemsLyingOnTheMap) {
  const ItemNumber temp = b.add(flagged(kRock, itemflag::kTemporary));
  const ItemNumber kept = b.add(flagged(kRock, 0));
  const ItemNumber fixed = b.add(flagged(kRock, itemflag::kTemporary));
  // The fixed item has the same flag and place as temp, so its holder class alone keeps it out.
  world::set_holder_class(w(), index(fixed), holderclass::kFixed);
  const ItemNumber bag = b.add(kBag, 200, 200);
  const ItemNumber inside = b.put(bag, flagged(kRock, itemflag::kTemporary));
  const ItemNumber hidden = b.add(flagged(kRock, itemflag::kTemporary), false);
  const ItemNumber later = b.add(flagged(kRock, itemflag::kTemporary));
  EXPECT_EQ(world::unsaved_world_items(w()), (Numbers{temp, later}));
  EXPECT_NE(kept + inside + hidden, 0);
}

TEST_F(Queries, PresentExceptKeepsListOrderAndDropsExcludedAndDeadNumbers) {
  const ItemNumber a = b.add(kRock, 10, 10);
  const ItemNumber c = b.add(kRock, 20, 20);
  const ItemNumber d = b.add(kRock, 30, 30, 0, false);  // off the map, still live
  const ItemNumber gone = b.add(kRock, 40, 40);
  world::remove_item(w(), gone);
  // 999 was never added and gone was removed, so both drop out as not live; c is live but
  // excluded. d comes before a because the given list has it so, not because of record order.
  EXPECT_EQ(world::present_except(w(), Numbers{d, gone, c, a, 999}, Numbers{c}), (Numbers{d, a}));
}

// Only 1 to 255 pass, in list order, and the repeated 7 stays twice: nothing is sorted or made
// unique.
TEST(NpcNumbersIn, DropsZeroAndNumbersFrom256) {
  EXPECT_EQ(world::npc_numbers_in(Numbers{0, 255, 256, 1, 7, 65535, 7}), (Numbers{255, 1, 7, 7}));
}

class WakeScan : public Queries {
 protected:
  WakeScan() {
    b.npc(kAvatar, kRock, 1000, 1000);
    first = b.add(world::kFastAreaWakeShape, 1010, 1010);
    b.add(kRock, 1020, 1020);
    far = b.add(world::kFastAreaWakeShape, 60000, 60000);
    hidden = b.add(world::kFastAreaWakeShape, 1030, 1030);
    gone = b.add(world::kFastAreaWakeShape, 1040, 1040);
    second = b.add(world::kFastAreaWakeShape, 1050, 1050);
    // The fast area is computed before hidden is taken off the map and gone is removed. In the
    // other order hidden might never be marked, and the scan would skip it without its off-map
    // state being tried.
    world::update_fast_area(w(), {320, 200});
    world::set_off_map(w(), hidden, true);
    world::remove_item(w(), gone);
  }
  ItemNumber first = 0, far = 0, hidden = 0, gone = 0, second = 0;
};

TEST_F(WakeScan, ListsShape567InTheFastAreaInRecordOrder) {
  // hidden still carries the fast-area mark, so its absence from the list must come from its being
  // off the map.
  ASSERT_EQ(b.item(hidden).fast_area, 1);
  EXPECT_EQ(world::fast_area_shape_scan(w(), 7, 0), (Numbers{first, second}));
}

TEST_F(WakeScan, LeavesOutTheExcludedNumber) {
  EXPECT_EQ(world::fast_area_shape_scan(w(), 7, first), (Numbers{second}));
}

TEST_F(WakeScan, GivesNothingForAnyValueButSeven) {
  // The items that 7 finds are in place here too, so an empty list comes from the value alone.
  for (const std::int32_t value : {6, 0, 8, -7}) {
    EXPECT_TRUE(world::fast_area_shape_scan(w(), value, 0).empty()) << value;
  }
}

TEST_F(Queries, ItemRunWithRuleFourNumbersFramesOneToThreeAtOnePosition) {
  // These values must come through unchanged on each item of the run; only position, shape and
  // frame are set by the run itself.
  StoredItem fields;
  fields.flags = 0x0040;
  fields.quality = 9;
  fields.npc = 3;
  fields.link = 77;
  fields.npc_array = 5;
  fields.map_array = 6;
  fields.shape = 999;  // ignored: a run is always of shape 261
  // The range from 0 to 3 leaves out its end and gives three items, and rule 4 makes their frames
  // 1, 2 and 3. x goes from 100 to 164, one shift of 64 shared by the whole run and not one more
  // per item.
  const Numbers run = world::add_item_run(w(), b.data(), 0, 3, 4, {100, 200, 8}, fields);
  ASSERT_EQ(run.size(), 3u);
  for (std::size_t k = 0; k < run.size(); ++k) {
    const Item& it = b.item(run[k]);
    StoredItem want = fields;
    want.x = 164;
    want.y = 200;
    want.z = 8;
    want.shape = world::kRunShape;
    want.frame = static_cast<std::uint32_t>(k + 1);
    EXPECT_EQ(it.stored, want);
    EXPECT_EQ(it.off_map, 0);
  }
  EXPECT_LT(run[0], run[1]);
  EXPECT_LT(run[1], run[2]);
}

TEST_F(Queries, ItemRunWithAnotherRuleUsesItAsEveryFrame) {
  // Rule 2 is no special case, so it becomes frame 2 on all five items.
  const Numbers run = world::add_item_run(w(), b.data(), 0, 5, 2, {0, 0, 0}, {});
  ASSERT_EQ(run.size(), 5u);
  for (const ItemNumber n : run) EXPECT_EQ(b.item(n).stored.frame, 2u);
}

// The layout the fireballs give: their own shape, no step along x, and rule
// 4 taken as a plain frame like any other.
TEST_F(Queries, ItemRunLaidOutByItsCallerKeepsShapePlaceAndFrame) {
  // With a step of 0, x stays 100 instead of becoming 164, and with the last member false, rule 4
  // gives frame 4 instead of counting from 1 to 3.
  const world::RunLayout trail{kRock, 0, false};
  const Numbers run = world::add_item_run(w(), b.data(), 0, 3, 4, {100, 200, 8}, {}, trail);
  ASSERT_EQ(run.size(), 3u);
  for (const ItemNumber n : run) {
    const StoredItem& s = b.item(n).stored;
    EXPECT_EQ(s.shape, kRock);
    EXPECT_EQ(s.frame, 4u);
    EXPECT_EQ((std::vector<std::int32_t>{s.x, s.y, s.z}), (std::vector<std::int32_t>{100, 200, 8}));
  }
}

// 3 to 3 and 5 to 2 are both empty ranges. The reversed one must not turn into a huge count, and
// no record may be left behind.
TEST_F(Queries, ItemRunIsEmptyWhenFirstIsNotBelowLast) {
  EXPECT_TRUE(world::add_item_run(w(), b.data(), 3, 3, 4, {}, {}).empty());
  EXPECT_TRUE(world::add_item_run(w(), b.data(), 5, 2, 4, {}, {}).empty());
  EXPECT_TRUE(w().items().empty());
}

TEST_F(Queries, ItemRunStopsWhenTheNumbersRunOut) {
  b.add(kRock, 0, 0);
  world::set_next_number(w(), 65534);
  // 65534 and 65535 are free; the search wraps to 256 (taken) and on to 257.
  const Numbers run = world::add_item_run(w(), b.data(), 0, 70000, 1, {}, {});
  // The run ends short of the 70000 asked for and keeps what it has added. The rock holds the one
  // number missing from the total.
  EXPECT_EQ(run.size(), kItemNumberCount - 1);
}

}  // namespace
