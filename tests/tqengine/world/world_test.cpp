/*
 * Exercises the store of item records: how numbers are given out, which lists and cells a record
 * is filed in, and what replacing, draining and removing do to them. Tests put items in through a
 * WorldBuilder or insert_item, change them through the world:: functions and read the result back
 * through the World's read-only accessors. Most lists hold record indexes rather than item
 * numbers, so index_of comes between the two. An index stays good after a removal, because the
 * record remains in place. Later tests cover the area around the Avatar, boxes in the world and
 * the number maps.
 */
#include "tqengine/src/world/world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using ::testing::ElementsAre;

// Takes a record index, as the cells store, not an item number.
bool listed(const World& w, MapCell cell, std::uint32_t index) {
  const auto list = w.cells().at(cell);
  return std::count(list.begin(), list.end(), index) > 0;
}

// Counts the entries, since a record filed twice in one cell would still pass listed().
std::size_t times_listed(const World& w, MapCell cell, std::uint32_t index) {
  const auto list = w.cells().at(cell);
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), index));
}

// Changes a copy, because a replacement hands over the whole record: fields left out here would be
// reset, not kept.
StoredItem moved(const StoredItem& s, std::int32_t x, std::int32_t y) {
  StoredItem out = s;
  out.x = x;
  out.y = y;
  return out;
}

class WorldNumbers : public ::testing::Test {
 protected:
  WorldNumbers() { b.shape(1, {.x_size = 1, .y_size = 1}); }
  support::WorldBuilder b;
};

TEST_F(WorldNumbers, NewWorldStartsEmptyWithItsGeneratorSeeded) {
  const World w = world::empty_world(7);
  // The seed is mixed with a constant by exclusive or, so the state differs from the seed passed
  // in.
  EXPECT_EQ(w.rng.state, 7u ^ 0x12345678u);
  EXPECT_EQ(w.next_number(), 256);
  // The first item without flags goes one below this, to -2.
  EXPECT_EQ(w.seq_low(), -1);
  EXPECT_EQ(w.fast_half_sum, 7);
  EXPECT_EQ(w.fast_half_diff, 3);
  // Both worlds have the same seed, yet the one made later has the higher generation.
  EXPECT_LT(w.generation(), world::empty_world(7).generation());
}

TEST_F(WorldNumbers, RemovedNumberNeverResolvesOrReturns) {
  // Numbers start at 256, so 45 items take 256 to 300 and the last one is 300.
  for (int i = 0; i < 45; ++i) b.add(1, 10, 10);
  World& w = b.world();
  const std::size_t count = w.items().size();
  ASSERT_TRUE(world::index_of(w, 300));
  world::remove_item(w, 300);
  EXPECT_FALSE(world::index_of(w, 300));
  EXPECT_FALSE(world::stored_record(w, 300));
  EXPECT_EQ(w.items().size(), count);
  // The search starts right at the removed number. It no longer resolves but still counts as
  // taken, so the new item gets 301.
  world::set_next_number(w, 300);
  EXPECT_EQ(*world::add_item(w, b.data(), {}, true), 301);
}

TEST_F(WorldNumbers, AddTakesTheNextFreeNumberAndAdvances) {
  for (int i = 0; i < 5; ++i) b.add(1, 0, 0);
  World& w = b.world();
  // The five items hold 256 to 260; starting over at 256 makes the search step past them to 261.
  world::set_next_number(w, 256);
  EXPECT_EQ(*world::add_item(w, b.data(), {}, true), 261);
  EXPECT_EQ(w.next_number(), 262);
}

TEST_F(WorldNumbers, SearchWrapsPast65535To256) {
  World& w = b.world();
  world::insert_item(w, b.data(), {}, 65535, true);
  world::insert_item(w, b.data(), {}, 256, true);
  // 65535 is taken, the search goes on at 256, which is taken too, and ends at 257.
  world::set_next_number(w, 65535);
  EXPECT_EQ(*world::add_item(w, b.data(), {}, true), 257);
  EXPECT_EQ(w.next_number(), 258);
  world::set_next_number(w, 65534);
  EXPECT_EQ(*world::add_item(w, b.data(), {}, true), 65534);
  EXPECT_EQ(w.next_number(), 65535);
  support::WorldBuilder fresh;
  world::set_next_number(fresh.world(), 65535);
  EXPECT_EQ(*world::add_item(fresh.world(), fresh.data(), {}, true), 65535);
  EXPECT_EQ(fresh.world().next_number(), 256) << "65535 + 1 wraps to 256";
}

TEST_F(WorldNumbers, NeverGivesAnNpcNumber) {
  World& w = b.world();
  // A start below 256 is raised to 256, although 12 itself is free: the lower numbers are kept for
  // NPCs.
  world::set_next_number(w, 12);
  EXPECT_EQ(*world::add_item(w, b.data(), {}, true), 256);
}

TEST_F(WorldNumbers, FullNumberSpaceRefusesCreationInsteadOfSearchingForever) {
  World& w = b.world();
  const WorldData& d = b.data();
  // The counter is 32 bits wide so that it can pass 65535 and end the loop; a 16-bit one would
  // wrap to 0 and run forever.
  for (std::uint32_t n = 256; n <= 65535; ++n)
    world::insert_item(w, d, {}, static_cast<ItemNumber>(n), true);
  const std::size_t count = w.items().size();
  EXPECT_FALSE(world::add_item(w, d, {}, true));
  const ItemNumber bag = 300;
  // Creation inside a container fails the same way and must leave no record behind, which the
  // unchanged count shows.
  EXPECT_FALSE(world::create_item(w, d, {}, bag));
  EXPECT_EQ(w.items().size(), count);
  // Removal does not free a number: removed numbers are never given again.
  world::remove_item(w, 4000);
  EXPECT_FALSE(world::add_item(w, d, {}, true));
}

TEST_F(WorldNumbers, LaterInsertionUnderTheSameNumberReplacesTheEntry) {
  World& w = b.world();
  world::insert_item(w, b.data(), {}, 5, true);
  world::insert_item(w, b.data(), {}, 5, true);
  // insert_item does not refuse a number in use. Both records stay in the table, and the number
  // resolves to the later one, at index 1.
  EXPECT_EQ(*world::index_of(w, 5), 1u);
  EXPECT_EQ(w.numbers(), (std::vector<ItemNumber>{5, 5}));
}

TEST_F(WorldNumbers, InsertionFilesTheRecordEverywhere) {
  b.shape(3, {.family = 4});  // an egg
  b.shape(4, {.family = 3});  // a glob egg: not listed
  b.shape(6, {.anim_kind = 5});
  World& w = b.world();
  StoredItem s;
  s.shape = 3;
  world::insert_item(w, b.data(), s, 400, true);
  s.shape = 4;
  // The last argument says whether the item lies on the map: false here gives off_map 1 below.
  world::insert_item(w, b.data(), s, 401, false);
  s.shape = 6;
  world::insert_item(w, b.data(), s, 402, true);
  // Record indexes in order of insertion: 400 is record 0, 401 is record 1 and 402 is record 2.
  EXPECT_THAT(w.eggs(), ElementsAre(0u));
  EXPECT_EQ(w.animated(), (std::vector<std::uint32_t>{2}));
  EXPECT_THAT(w.changed(), ElementsAre(0u, 1u, 2u));
  EXPECT_EQ(w.changed_flags(), (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(w.items()[1].off_map, 1);
  EXPECT_EQ(w.items()[0].off_map, 0);
}

TEST_F(WorldNumbers, SequenceNumbersGoAfterForFlaggedItemsAndBeforeOtherwise) {
  World& w = b.world();
  // Read before the insertions, since each flagged item raises it.
  const std::int32_t high = w.seq_high();
  StoredItem late;
  late.flags = 0x0080;
  StoredItem temporary;
  temporary.flags = itemflag::kTemporary;
  // Two counters run apart: plain items count down from -1 and flagged ones up from high. The two
  // flagged insertions between leave the low one alone, so the last item gets -3, right after -2.
  EXPECT_EQ(w.items()[world::insert_item(w, b.data(), {}, 300, true)].sequence, -2);
  EXPECT_EQ(w.items()[world::insert_item(w, b.data(), late, 301, true)].sequence, high + 1);
  EXPECT_EQ(w.items()[world::insert_item(w, b.data(), temporary, 302, true)].sequence, high + 2);
  EXPECT_EQ(w.items()[world::insert_item(w, b.data(), {}, 303, true)].sequence, -3);
}

TEST_F(WorldNumbers, RemovalDropsTheActorsGameState) {
  World& w = b.world();
  const ItemNumber n = b.npc(9, 1, 0, 0);
  w.actors[9] = {.overlay = ActorOverlay{300, 0, 0, 0, 0},
                 .blocked_count = 1,
                 .last_action = 2,
                 .last_direction = 4,
                 .half_toggle = true,
                 .combat = CombatTargets{3, 3}};
  // Actor 8 aims at 9 and keeps doing so after the removal: what is dropped is the state stored
  // under the removed number, not other actors' mentions of it.
  w.actors[8].combat = CombatTargets{9, 9};
  // The entry to be removed stands in the middle, so the checks below also show that the others
  // keep their order.
  for (ItemNumber actor : {8, 9, 7}) {
    ActorAnimation animation;
    animation.actor = actor;
    w.animations.push_back(animation);
  }
  // 9 is in the list twice, and both entries must go.
  w.ethereal = {9, 300, 9};
  // Empties the list filled by the insertion, so that the entry found below comes from the removal
  // alone.
  world::drain_changed(w);
  world::remove_item(w, n);
  EXPECT_EQ(w.actors.size(), 1u);
  EXPECT_EQ(world::find_actor(w, 9), nullptr);
  EXPECT_EQ(world::actor_state(w, 8).combat, (CombatTargets{9, 9}));
  ASSERT_EQ(w.animations.size(), 2u);
  EXPECT_EQ(w.animations[0].actor, 8);
  EXPECT_EQ(w.animations[1].actor, 7);
  EXPECT_EQ(w.ethereal, (std::vector<ItemNumber>{300}));
  EXPECT_THAT(w.changed(), ElementsAre(0u));
  EXPECT_TRUE(listed(w, {0, 0}, 0)) << "a tombstone stays in its cells";
}

class WorldRecords : public ::testing::Test {
 protected:
  WorldRecords() { b.shape(1, {.x_size = 2, .y_size = 2}); }
  support::WorldBuilder b;
};

TEST_F(WorldRecords, ReplacingKeepsStateAndRenewsSequenceOnlyAcrossBlocks) {
  const ItemNumber n = b.add(1, 100, 100);
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, n);
  world::set_fast_area(w, i, true);
  world::set_hatched(w, i, true);
  world::set_holder_class(w, i, holderclass::kFixed);
  const std::int32_t seq = w.items()[i].sequence;
  // Blocks are 512 units wide: 400 and 511 lie in the same block as 100, and 512 is the first unit
  // of the next.
  world::set_record_of(w, b.data(), n, moved(w.items()[i].stored, 400, 100));
  EXPECT_EQ(w.items()[i].sequence, seq);
  EXPECT_EQ(w.items()[i].fast_area, 1);
  EXPECT_EQ(w.items()[i].hatched, 1);
  EXPECT_EQ(w.items()[i].holder_class, holderclass::kFixed);
  world::set_record_of(w, b.data(), n, moved(w.items()[i].stored, 511, 100));
  EXPECT_EQ(w.items()[i].sequence, seq);
  world::set_record_of(w, b.data(), n, moved(w.items()[i].stored, 512, 100));
  EXPECT_NE(w.items()[i].sequence, seq);
}

// A renewed item takes the next number below the lowest, as a newly inserted plain item would. The
// row with y = -1 needs block numbers that round down: dividing with truncation would put -1 in
// block 0 with the start and miss the crossing.
TEST_F(WorldRecords, SequenceRenewsWhenEitherCoordinateAloneCrossesABlock) {
  struct Case {
    const char* name;
    std::int32_t x, y;
    bool renewed;
  };
  // From (100, 100); each row moves the item from there.
  const Case cases[] = {
      {"y within its block", 100, 511, false},
      {"only y across", 100, 512, true},
      {"only y back below 0", 100, -1, true},
      {"only x across", 512, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so that every move starts at (100, 100) and lowers the count at
    // most once.
    support::WorldBuilder fresh;
    fresh.shape(1, {.x_size = 2, .y_size = 2});
    const ItemNumber n = fresh.add(1, 100, 100);
    World& w = fresh.world();
    const std::uint32_t i = *world::index_of(w, n);
    const std::int32_t seq = w.items()[i].sequence;
    const std::int32_t low = w.seq_low();
    world::set_record_of(w, fresh.data(), n, moved(w.items()[i].stored, c.x, c.y));
    if (c.renewed) {
      EXPECT_EQ(w.seq_low(), low - 1);
      EXPECT_EQ(w.items()[i].sequence, low - 1);
    } else {
      EXPECT_EQ(w.items()[i].sequence, seq);
    }
  }
}

TEST_F(WorldRecords, FootprintOverTwoCellsIsListedInBothUntilItMoves) {
  const ItemNumber n = b.add(1, 270, 100);  // x 206..270: cells 0 and 1
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, n);
  EXPECT_TRUE(listed(w, {0, 0}, i));
  EXPECT_TRUE(listed(w, {1, 0}, i));
  world::replace_record(w, b.data(), i, moved(w.items()[i].stored, 200, 100));
  // Cell 0 is covered before and after the move, so the record must neither be lost from it nor be
  // filed there twice.
  EXPECT_EQ(times_listed(w, {0, 0}, i), 1u);
  EXPECT_FALSE(listed(w, {1, 0}, i));
  EXPECT_TRUE(w.cells().at({1, 0}).empty());
}

TEST_F(WorldRecords, FootprintsOutsideTheMapAreFiledToo) {
  const ItemNumber edge = b.add(1, 20, 70000);  // x -44..20: cells -1 and 0, row 273
  // Cells are 256 units wide and their numbers round down: -1000 / 256 is about -3.9, so the
  // corner lies in cell -4, not -3.
  const ItemNumber far = b.add(1, -1000, -1000);
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, edge);
  EXPECT_TRUE(listed(w, {-1, 273}, i));
  EXPECT_TRUE(listed(w, {0, 273}, i));
  const std::uint32_t j = *world::index_of(w, far);
  EXPECT_TRUE(listed(w, {-4, -4}, j));
  world::replace_record(w, b.data(), j, moved(w.items()[j].stored, 100, 100));
  EXPECT_FALSE(listed(w, {-4, -4}, j));
  EXPECT_TRUE(listed(w, {0, 0}, j));
  // Asking for a cell where nothing was filed gives an empty list.
  EXPECT_TRUE(w.cells().at({-9, -9}).empty());
}

TEST_F(WorldRecords, ChangedListHoldsEachRecordOnce) {
  const ItemNumber n = b.add(1, 100, 100);
  World& w = b.world();
  // Adding the item has marked it already; without this drain the test could not tell that the
  // moves mark it.
  world::drain_changed(w);
  const std::uint32_t i = *world::index_of(w, n);
  world::replace_record(w, b.data(), i, moved(w.items()[i].stored, 50, 50));
  world::replace_record(w, b.data(), i, moved(w.items()[i].stored, 60, 50));
  EXPECT_THAT(w.changed(), ElementsAre(i));
}

TEST_F(WorldRecords, DrainingHandsOverTheChangedListAndUnmarksIt) {
  const ItemNumber a = b.add(1, 100, 100);
  const ItemNumber c = b.add(1, 300, 100);
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, a), j = *world::index_of(w, c);
  world::drain_changed(w);
  world::mark_changed(w, j);
  world::mark_changed(w, i);
  world::mark_changed(w, j);
  // The order is that of the first marks: j, then i. The second mark of j adds nothing.
  EXPECT_EQ(world::drain_changed(w), (std::vector<std::uint32_t>{j, i}));
  EXPECT_TRUE(w.changed().empty());
  // The flags must be cleared along with the list. A flag left at 1 would make the next mark look
  // like a repeat, and the change would go unlisted.
  EXPECT_EQ(w.changed_flags(), (std::vector<std::uint8_t>{0, 0}));
  world::mark_changed(w, i);
  EXPECT_THAT(w.changed(), ElementsAre(i)) << "a drained record is marked again";
}

TEST_F(WorldRecords, SettingAFrameKeepsTheDrawableByteInStep) {
  // The last argument has one value for each frame; the 0 makes frame 1 empty.
  b.shape(2, {}, {8, 0});
  const ItemNumber n = b.add(2, 100, 100);
  World& w = b.world();
  const std::uint32_t i = *world::index_of(w, n);
  const Item before = w.item(i);
  world::drain_changed(w);
  world::set_frame(w, b.data(), i, 1);
  EXPECT_EQ(w.item(i).stored.frame, 1u);
  EXPECT_EQ(w.item(i).drawable, 0) << "frame 1 is empty";
  // Changing the frame leaves the box alone, so only the drawable byte has to follow.
  EXPECT_EQ(w.item(i).box(), before.box());
  EXPECT_THAT(w.changed(), ElementsAre(i));
  world::set_frame(w, b.data(), i, 0);
  EXPECT_EQ(w.item(i).drawable, 1);
}

// Outside the World's operations its records can only be read.
static_assert(std::is_same_v<decltype(std::declval<World&>().items()), const std::vector<Item>&>);
static_assert(std::is_same_v<decltype(std::declval<World&>().cells()), const CellIndex&>);
// The double parentheses matter: they give the type of the expression, with the const it gets from
// the item. With single ones decltype would give the member's declared type and lose that const.
static_assert(!std::is_assignable_v<decltype((std::declval<World&>().item(0).holder)), ItemHolder>);

TEST_F(WorldRecords, ReplacingAnAbsentNumberDoesNothing) {
  b.add(1, 100, 100);
  World& w = b.world();
  const std::size_t changed = w.changed().size();
  // The changed count shows that no record is touched or added for an unknown number.
  world::set_record_of(w, b.data(), 999, {});
  EXPECT_EQ(w.changed().size(), changed);
}

// With dx and dy counted in blocks, a point is inside when dx + dy lies within 7 either way and dx
// - dy within 3, except where both are at their limit. (5, 2) gives 7 and 3, a corner, and is
// outside; (4, 3) gives 7 and 1 and is inside.
TEST(WorldFastArea, IsADiamondOfBlocksWithoutItsCorners) {
  support::WorldBuilder b;
  b.shape(1, {});
  b.npc(kAvatar, 1, 512 * 20 + 100, 512 * 20 + 300);
  const World& w = b.world();
  // Block offsets (dx, dy) from the Avatar's block, at a point inside the block.
  auto at = [&](int dx, int dy) {
    // The offsets 7 and 500 differ from the Avatar's 100 and 300 within the block, so the result
    // must depend on whole blocks, not on distance in units.
    return world::in_fast_area(w, 512 * (20 + dx) + 7, 512 * (20 + dy) + 500);
  };
  struct Case {
    int dx, dy;
    bool inside;
  };
  const Case cases[] = {
      {0, 0, true},     // the Avatar's own block
      {5, 2, false},    // +7 along x + y, +3 along x - y: a corner
      {4, 3, true},     // (+7, +1)
      {3, 0, true},     // (+3, +3)
      {5, 3, false},    // (+8, +2)
      {2, -2, false},   // (0, +4)
      {-2, 1, true},    // (-1, -3)
      {-5, -2, false},  // (-7, -3): a corner
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.dx, c.dy), c.inside) << c.dx << ", " << c.dy;
}

TEST(WorldFastArea, FalseWithoutTheAvatar) {
  support::WorldBuilder b;
  b.shape(1, {});
  b.add(1, 0, 0);
  // The area is centred on the Avatar, so without that item no point is inside, not even one where
  // another item lies.
  EXPECT_FALSE(world::in_fast_area(b.world(), 0, 0));
}

TEST(WorldBoxes, ContentBoxLiesAtItsOutermostContainer) {
  support::WorldBuilder b;
  b.shape(10, {.family = 6, .x_size = 2, .y_size = 2, .z_size = 2});
  b.shape(11, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(12, {.x_size = 1, .y_size = 2, .z_size = 3});
  const ItemNumber bag = b.add(10, 1000, 1000, 8);
  const ItemNumber chest = b.put(bag, 11);
  StoredItem s;
  s.shape = 12;
  // Where the item lies inside the chest must have no effect on its box in the world.
  s.x = 30;
  s.y = 20;
  const ItemNumber item = b.put(chest, s);
  const auto box = world::box_in_world(b.world(), item);
  ASSERT_TRUE(box);
  // The far corner is the bag's place, (1000, 1000, 8), and the size is the item's own. A size
  // unit is 32 in x and y and 8 in z: 1000 - 32 = 968, 1000 - 64 = 936 and 8 + 24 = 32.
  EXPECT_EQ(*box, (WorldBox{968, 936, 8, 1000, 1000, 32}));
  EXPECT_FALSE(world::box_in_world(b.world(), 999));
}

TEST(WorldBoxes, MeetsBoxComparesStrictly) {
  support::WorldBuilder b;
  b.shape(1, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(2, {.flags = 1u << 12, .x_size = 1, .y_size = 1, .z_size = 1});
  const ItemNumber n = b.add(1, 100, 100, 0);  // 68..100, 68..100, 0..8
  // Same place and size as the first item, so only the shape's flag can make the last check differ
  // from the first.
  const ItemNumber ghost = b.add(2, 100, 100, 0);
  const World& w = b.world();
  const std::uint32_t i = *world::index_of(w, n);
  EXPECT_TRUE(world::meets_box(w, i, {90, 90, 0, 110, 110, 4}));
  EXPECT_FALSE(world::meets_box(w, i, {100, 90, 0, 110, 110, 4})) << "touching faces";
  // The item's top is at 8, just where this box begins: contact in z is no overlap either.
  EXPECT_FALSE(world::meets_box(w, i, {90, 90, 8, 110, 110, 12}));
  EXPECT_FALSE(world::meets_box(w, *world::index_of(w, ghost), {90, 90, 0, 110, 110, 4}))
      << "solid_only without solid";
}

TEST(WorldMaps, NumberAndParentMapsKeepTheLastEntry) {
  const std::vector<ItemNumber> numbers{300, 301, 300};
  // The second argument is added to each position: 300 is last found at position 2, giving 12, and
  // 301 at position 1, giving 11.
  const NumberMap map = world::number_map_of(numbers, 10);
  EXPECT_EQ(map.raw(300), 12u);
  EXPECT_EQ(map.raw(301), 11u);
  EXPECT_FALSE(map.contains(302));
  std::vector<ContainedItem> contained(2);
  contained[0].slot = 40;
  contained[0].parent = 3;
  contained[1].slot = 41;
  contained[1].parent = 40;
  // Each entry names the direct parent: 41 maps to 40, not on to 3, which holds 40.
  EXPECT_EQ(world::parent_map(contained), (std::map<ItemNumber, ItemNumber>{{40, 3}, {41, 40}}));
  EXPECT_EQ(world::identity_map(numbers),
            (std::map<ItemNumber, ItemNumber>{{300, 300}, {301, 301}}));
}

}  // namespace
