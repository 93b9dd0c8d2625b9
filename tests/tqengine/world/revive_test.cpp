// A removed NPC comes back into its own record: however often it dies and
// returns, the World keeps one record for it, filed where it lies now.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/world.hpp"

namespace revive_test {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr ItemNumber kNpc = 9;
constexpr std::uint32_t kBody = 1;      // 2 x 2 cells of 32: one 256-unit cell
constexpr std::uint32_t kEgg = 2;       // a usecode egg
constexpr std::uint32_t kAnimated = 3;  // animates by itself
constexpr std::uint32_t kBag = 4;

// Counts instead of just finding, so a record filed twice in one cell shows as 2.
std::size_t times_listed(const World& w, MapCell cell, std::uint32_t index) {
  const auto list = w.cells().at(cell);
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), index));
}

class Revival : public ::testing::Test {
 protected:
  Revival() {
    b.shape(kBody, {.x_size = 2, .y_size = 2, .z_size = 4});
    b.shape(kEgg, {.family = 4, .x_size = 2, .y_size = 2});
    b.shape(kAnimated, {.x_size = 2, .y_size = 2, .anim_kind = 5});
    b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .volume = 100});
    // The NPC is added between two other items, so its record lies between theirs. A return that
    // appended a new record would put it after them and show in the search order.
    before = b.add(kBody, 300, 300);
    b.npc(kNpc, kBody, 320, 320);
    after = b.add(kBody, 340, 340);
    // Taken once, before any removal; the tests compare with it to see that the record has not
    // moved.
    index = *world::index_of(w(), kNpc);
  }
  World& w() { return b.world(); }
  StoredItem body(std::int32_t x, std::int32_t y, std::uint32_t shape = kBody) {
    StoredItem s;
    s.shape = shape;
    s.x = x;
    s.y = y;
    s.npc = kNpc;
    return s;
  }
  // Removal comes first, as a revival takes back the record that a removed NPC left.
  bool revive(const StoredItem& s) {
    world::remove_item(w(), kNpc);
    return world::revive_npc(w(), b.data(), kNpc, s);
  }

  support::WorldBuilder b;
  ItemNumber before = 0, after = 0;
  std::uint32_t index = 0;
};

TEST_F(Revival, EveryReturnTakesBackTheSameRecordFiledOnlyWhereItLiesNow) {
  const std::size_t records = w().items().size();
  constexpr int kReturns = 301;  // the last to (320, 320)
  for (int i = 0; i < kReturns; ++i) {
    // In turn near its first place, in a cell of its own and off the map.
    const std::int32_t places[] = {320, 2000, -3000};
    // i runs to 300, and 300 % 3 is 0, so the last return is to 320. With cells of 256 units, 320
    // falls in cell 1, 2000 in cell 7 and -3000, rounded down, in cell -12.
    const std::int32_t at = places[i % 3];
    ASSERT_TRUE(revive(body(at, at)));
  }
  EXPECT_EQ(w().items().size(), records);
  EXPECT_EQ(w().numbers().size(), records);
  EXPECT_EQ(world::index_of(w(), kNpc), index);
  // Cell (1, 1) only.
  EXPECT_EQ(times_listed(w(), {1, 1}, index), 1u);
  // The 100 earlier stays in this cell must leave nothing behind.
  EXPECT_EQ(times_listed(w(), {7, 7}, index), 0u);
  EXPECT_TRUE(w().cells().at({-12, -12}).empty());
}

TEST_F(Revival, TheNpcEntersTheWorldAfreshInItsOldPlaceOfTheRecordOrder) {
  // Empties the changed list, so that what it holds later comes from the removal and return alone.
  world::drain_changed(w());
  const std::uint64_t generation = w().generation();
  // Read before the return: an item entering the World takes the number just below the lowest so
  // far.
  const std::int32_t low = w().seq_low();
  ASSERT_TRUE(revive(body(330, 330)));
  const Item& item = w().item(index);
  EXPECT_FALSE(item.removed);
  EXPECT_EQ(item.off_map, 0);
  EXPECT_EQ(item.holder.kind, holder::kWorld);
  EXPECT_EQ(item.stored.x, 330);
  EXPECT_EQ(item.sequence, low - 1) << "a new sequence number, as an item entering the world";
  EXPECT_NE(w().generation(), generation);
  // One entry, though the record was both removed and brought back.
  EXPECT_THAT(w().changed(), ElementsAre(index));
  // Searches list items in record order: the NPC stands where its record is.
  EXPECT_THAT(search::items_in_square(w(), 320, 320, 100), ElementsAre(before, kNpc, after));
}

TEST_F(Revival, TheEggAndAnimatedListsHoldTheRecordOnceInRecordOrder) {
  const std::uint32_t egg = *world::index_of(w(), b.add(kEgg, 1000, 1000));
  // The NPC returns six times, in turn as an egg and as an animated body, so an append at each
  // return would put it three times in each list.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(revive(body(320, 320, kEgg)));
    ASSERT_TRUE(revive(body(320, 320, kAnimated)));
  }
  // The last return was as kAnimated, yet the egg list keeps the index, so being listed does not
  // follow the present shape. index stands before egg although egg was listed first.
  EXPECT_THAT(w().eggs(), ElementsAre(index, egg));
  EXPECT_EQ(w().animated(), (std::vector<std::uint32_t>{index}));
}

TEST_F(Revival, ATombstoneHeldInABagComesBackLyingInTheWorld) {
  const ItemNumber bag = b.add(kBag, 600, 600);
  // The NPC goes into the bag before revive() removes it, so it is removed while held. Going into
  // the bag also takes it out of its cell.
  world::set_holder(w(), index, {holder::kContainer, bag});
  EXPECT_EQ(times_listed(w(), {1, 1}, index), 0u);
  ASSERT_TRUE(revive(body(320, 320)));
  EXPECT_EQ(times_listed(w(), {1, 1}, index), 1u);
  // The return must cut the tie to the bag as well, or the NPC would be in it and on the map at
  // once.
  EXPECT_TRUE(contents::children(w(), bag).empty());
  EXPECT_THAT(search::items_in_square(w(), 320, 320, 10), Contains(kNpc));
}

}  // namespace revive_test
