/*
 * Loads maps through world::load_map and checks the World that comes out: how items are numbered
 * and ordered, who holds them, which lists they join, and when loading fails. Most tests write
 * fixed, non-fixed and object cache records, combine them with fixture_data_with, and load the
 * result; one loads a whole fixture game from disk. The remaining tests cover what follows a load:
 * leave_map clearing temporary state, and lookups of one NPC across a table of several maps. Item
 * numbers and positions in items() are different things here, and the tests convert between them
 * with world::index_of.
 */
#include "tqengine/src/world/load.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/support/fixture_data.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/moves.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

using ::testing::ElementsAre;

namespace s = support::fixture_shape;
using support::MapEntryWriter;
using support::ObjectCacheWriter;
using Numbers = std::vector<ItemNumber>;

// Narrows the fixture's shape constants to the 16-bit fields of the record writers, where a braced
// initialiser would reject an implicit narrowing.
constexpr std::uint16_t u16(std::uint32_t v) { return static_cast<std::uint16_t>(v); }

// Actor number -> its last action, for the actors that have one.
std::map<ItemNumber, std::uint16_t> last_actions(const World& w) {
  std::map<ItemNumber, std::uint16_t> out;
  for (const auto& [n, state] : w.actors) {
    if (state.last_action) out[n] = *state.last_action;
  }
  return out;
}

// Records a failed load as a test failure and returns an empty world, so the caller's later checks
// still run instead of reading a result that has no value. The error text is evaluated only on
// failure.
World load(const GameData& data, std::uint16_t map = 0) {
  auto w = world::load_map(data, WorldData(data), map);
  EXPECT_TRUE(w) << w.error().to_string();
  return w ? std::move(w).value() : world::empty_world(map);
}

ItemNumber parent_of(const World& w, ItemNumber n) { return world::holder_of(w, n).parent; }

TEST(LoadMap, MissingEntriesGiveAnEmptyWorld) {
  GameData data = support::fixture_data_with({}, {});
  const World w = load(data, 2);
  EXPECT_TRUE(w.items().empty());
  // Numbers below 256 belong to NPCs, so the first number given to any other item is 256, even
  // when the map has none.
  EXPECT_EQ(w.next_number(), 256);
  EXPECT_EQ(w.map(), 2);
  // The generator's starting state depends on the map number, so each map gets its own repeatable
  // sequence. For map 2 it is 0x1234567A.
  EXPECT_EQ(w.rng.state, 2u ^ 0x12345678u);
  EXPECT_EQ(w.seq_low(), -1);
  EXPECT_EQ(w.seq_high(), 0);
  EXPECT_EQ(w.fast_half_sum, 7);
  EXPECT_EQ(w.fast_half_diff, 3);
}

TEST(LoadMap, NumbersTopLevelItemsFirstThenContentsThenWhatNpcsCarry) {
  MapEntryWriter fixed;
  // The number given to inside is the nesting depth: the coins and the bag lie in the chest, and
  // the key at depth 2 lies in the bag written just before it.
  fixed.item(256, 256, 0, u16(s::kChest)).inside(1, 4, 4, u16(s::kCoins), 1, 25);
  fixed.inside(1, 8, 8, u16(s::kBag)).inside(2, 2, 2, u16(s::kKey));
  fixed.item(100, 100, 0, u16(s::kMarker));
  ObjectCacheWriter cache;
  cache.slot(5, {700, 700, 0, u16(s::kNpc), 0, 0, 0, 0, 0, 0});
  cache.slot(6, {800, 700, 0, u16(s::kNpc), 0, itemflag::kOffMapNpc, 0, 0, 0, 0});
  // The cache's own numbers, 400 and 401, serve only to link records to their parents. After
  // loading, this bag is 261 and its key 262.
  cache.contained(400, 5, 1, 1, u16(s::kBag));
  cache.contained(401, 400, 2, 2, u16(s::kKey));
  cache.contained(402, 999, 2, 2, u16(s::kKey));  // its parent is nowhere
  const World w = load(support::fixture_data_with(fixed, {}, &cache));
  // The chest and marker take 256 and 257, and the NPCs keep their slots 5 and 6. Then come the
  // chest's contents, 258 to 260, and NPC 5's bag and key. The record whose parent is nowhere is
  // dropped and uses up no number.
  EXPECT_EQ(w.numbers(), (Numbers{256, 257, 5, 6, 258, 259, 260, 261, 262}));
  EXPECT_EQ(w.next_number(), 263);
  EXPECT_EQ(parent_of(w, 258), 256);
  EXPECT_EQ(parent_of(w, 259), 256);
  EXPECT_EQ(parent_of(w, 260), 259);
  EXPECT_EQ(parent_of(w, 261), 5);
  EXPECT_EQ(parent_of(w, 262), 261);
  EXPECT_EQ(contents::children(w, 256), (Numbers{258, 259}));
  EXPECT_EQ(w.items()[3].off_map, 1) << "NPC 6 is off the map";
  EXPECT_EQ(w.items()[2].off_map, 0);
  // Only the four top-level items lie on the map, so they take the sequence values 0 to 3 and
  // seq_high moves on to 4.
  for (std::uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(w.items()[i].sequence, static_cast<std::int32_t>(i));
  EXPECT_EQ(w.seq_high(), 4);
  EXPECT_TRUE(w.changed().empty()) << "a fresh World has nothing marked changed";
  EXPECT_EQ(std::count(w.changed_flags().begin(), w.changed_flags().end(), 1), 0);
  EXPECT_EQ(w.items()[4].stored.flags & itemflag::kContained, itemflag::kContained);
}

TEST(LoadMap, GlobMembersAreMarkedAndEveryListKnowsItsClass) {
  MapEntryWriter fixed;
  // The egg places the members of glob 0. They come before the egg in the list, which shifts the
  // torch to position 5 and the monster egg to 6.
  fixed.item(1000, 300, 0, u16(s::kGlobEgg), 0, 0).item(320, 320, 8, u16(s::kTorch));
  fixed.item(500, 500, 0, u16(s::kMonsterEgg));
  MapEntryWriter nonfixed;
  nonfixed.item(300, 200, 0, u16(s::kSword));
  ObjectCacheWriter cache;
  cache.slot(1, {600, 640, 0, u16(s::kAvatar), 0, 0, 0, 0, 0, 0});
  const World w = load(support::fixture_data_with(fixed, nonfixed, &cache));
  // Glob 0: three floor pieces and a marker before the egg.
  ASSERT_EQ(w.items().size(), 9u);
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(w.items()[i].from_glob, 1) << i;
  EXPECT_EQ(w.items()[4].stored.shape, s::kGlobEgg);
  EXPECT_EQ(w.items()[4].from_glob, 0);
  // Positions 0 to 6 come from the fixed records, glob members included. The sword at 7 and the
  // Avatar at 8 take the classes of their own sources.
  for (std::uint32_t i = 0; i < 7; ++i)
    EXPECT_EQ(w.items()[i].holder_class, holderclass::kFixed) << i;
  EXPECT_EQ(w.items()[7].holder_class, holderclass::kNonFixed);
  EXPECT_EQ(w.items()[8].holder_class, holderclass::kNpc);
  EXPECT_EQ(w.items()[8].from_glob, 0);
  EXPECT_THAT(w.eggs(), ElementsAre(6u)) << "the glob egg is not listed";
  EXPECT_EQ(w.animated(), std::vector<std::uint32_t>{5});
  // The search returns numbers, not positions: the torch at position 5 has number 256 + 5 = 261.
  EXPECT_EQ(search::items_in_square(w, 320, 320, 0), Numbers{261});
}

TEST(LoadMap, FailsWithTheMapNumberWhenGlobsExpandPastTheNumberSpace) {
  MapEntryWriter fixed;
  fixed.item(1000, 300, 0, u16(s::kGlobEgg), 0, 0).item(320, 320, 8, u16(s::kTorch));
  GameData data = support::fixture_data_with(fixed, {});
  const WorldData view(data);
  // The map loads with the fixture's own glob, so the failure further down comes from the enlarged
  // member list alone.
  ASSERT_TRUE(world::load_map(data, view, 0));
  // The egg, the torch and the members: one past the 65,280 a map can number.
  data.globs.at(0).members.assign(map::kMaxMapItems - 1, GlobMember{1, 1, 0, u16(s::kMarker), 0});
  const auto w = world::load_map(data, view, 0);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().to_string(), "bad data: map 0: globs expand to more than 65280 items");
}

TEST(LoadMap, ReadsFrameSizesWithoutDecodingAnyShape) {
  MapEntryWriter fixed;
  fixed.item(1000, 300, 0, u16(s::kGlobEgg), 0, 0).item(600, 600, 0, u16(s::kTorch));
  fixed.item(100, 100, 0, u16(s::kMarker), 250);
  // The cache holds the torch's block, so the lists match animated items too.
  ObjectCacheWriter cache;
  cache.world(300, 600, 600, 0, u16(s::kTorch), 2);
  cache.push_block(1, 1, 300);
  const GameData data = support::fixture_data_with(fixed, {}, &cache);
  const World w = load(data);
  // These two checks must stay ahead of the loop, because get_shape below decodes shapes and may
  // fill the caches they look at.
  EXPECT_TRUE(data.shapes.cache.empty());
  EXPECT_TRUE(data.shapes.shared.by_bytes.empty());
  // Drawable as the decoded frames say: the torch is; a frame past the
  // marker's last is not.
  for (const Item& item : w.items()) {
    const ShapeRef decoded = shape::get_shape(data.shapes, item.stored.shape);
    // An animated item counts as drawn if any frame has pixels. Otherwise its own frame must exist
    // and not be empty, and the range test has to come first to keep the index valid.
    const bool drawn = item.animated ? std::any_of(decoded->frames.begin(), decoded->frames.end(),
                                                   [](const Frame& f) { return !f.empty(); })
                                     : item.stored.frame < decoded->frames.size() &&
                                           !decoded->frames[item.stored.frame].empty();
    EXPECT_EQ(item.drawable, drawn ? 1 : 0) << item.stored.shape << " frame " << item.stored.frame;
  }
  // The loop only compares two ways of reaching an answer. This pins one item that must not be
  // drawable, so the loop cannot pass on drawable items alone.
  EXPECT_EQ(w.items().back().drawable, 0);
}

TEST(LoadMap, TwoIdenticalFixedRecordsAreBothStoredNotMembers) {
  MapEntryWriter fixed;
  // Being equal to another record says nothing about glob membership; both copies are kept and
  // neither is marked.
  fixed.item(100, 100, 0, u16(s::kMarker)).item(100, 100, 0, u16(s::kMarker));
  const World w = load(support::fixture_data_with(fixed, {}));
  ASSERT_EQ(w.items().size(), 2u);
  EXPECT_EQ(w.items()[0].from_glob, 0);
  EXPECT_EQ(w.items()[1].from_glob, 0);
}

TEST(LoadMap, LastAnimationsComeFromWholeEnoughNpcRecords) {
  ObjectCacheWriter cache;
  cache.slot(1, {600, 640, 0, u16(s::kAvatar), 0, 0, 0, 0, 0, 0});
  cache.slot(3, {610, 640, 0, u16(s::kNpc), 0, 0, 0, 0, 0, 0});
  support::NpcDataWriter npcs(4);
  support::NpcSpec spec;
  spec.last_anim = 0x1234;
  npcs.npc(1, spec);
  spec.last_anim = 9;
  npcs.npc(3, spec);
  Bytes table = npcs.table();
  // Records are 49 bytes long, so record 3 starts at byte 147. A table of 154 bytes still holds
  // its bytes 0 to 6, which is enough to read the last action.
  table.resize(49 * 3 + 7);  // record 3 holds only bytes 0 to 6
  const World w = load(support::fixture_data_with({}, {}, &cache, table));
  EXPECT_EQ(last_actions(w), (std::map<ItemNumber, std::uint16_t>{{1, 0x1234}, {3, 9}}));
  // One byte less cuts off byte 6 of record 3. Its actor then has no last action, while the
  // complete record 1 is still read.
  table.resize(49 * 3 + 6);
  const World shorter = load(support::fixture_data_with({}, {}, &cache, table));
  EXPECT_EQ(last_actions(shorter), (std::map<ItemNumber, std::uint16_t>{{1, 0x1234}}));
}

TEST(LoadMap, FixtureGameMapsLoadEndToEnd) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto loaded = gamedata::load_game_data(dir.path(), nullptr);
  ASSERT_TRUE(loaded);
  const GameData& data = *loaded;
  const WorldData view(data);
  const World map0 = *world::load_map(data, view, 0);
  // 15 fixed (globs expanded), 6 non-fixed, 2 NPCs; the chest's coins and
  // bag with its key, the cached chest's coins, the bag's arrows; the 16
  // floor tiles of the field the Avatar starts on; the Avatar's backpack.
  EXPECT_EQ(map0.items().size(), 45u);
  const auto avatar = world::find(map0, kAvatar);
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->stored.x, support::fixture_map::kAvatarX);
  const auto pack = contents::backpack(map0);
  ASSERT_TRUE(pack) << "the Avatar wears a bag";
  const Item& bag = *world::find(map0, *pack);
  EXPECT_EQ(bag.stored.shape, s::kBag);
  EXPECT_EQ(bag.holder.parent, kAvatar);
  EXPECT_NE(bag.stored.flags & itemflag::kWorn, 0);
  // The cached chest at (700, 700) holds one purse of 25 coins.
  std::vector<std::uint16_t> purses;
  for (const ItemNumber chest : search::items_in_square(map0, 700, 700, 0)) {
    // Other items may cover the same point, so only chests are opened. A second purse, or one of
    // another size, would make the list differ.
    if (world::find(map0, chest)->stored.shape != s::kChest) continue;
    for (const ItemNumber n : contents::children(map0, chest)) {
      const StoredItem& in = world::find(map0, n)->stored;
      if (in.shape == s::kCoins) purses.push_back(in.quality);
    }
  }
  EXPECT_EQ(purses, std::vector<std::uint16_t>{25});
  const Numbers around = search::items_in_square(map0, avatar->stored.x, avatar->stored.y, 64);
  EXPECT_NE(std::find(around.begin(), around.end(), kAvatar), around.end());
  // Results of a square search follow the order of items(), not the order of the numbers; an NPC's
  // low number does not put it first.
  EXPECT_TRUE(std::is_sorted(around.begin(), around.end(), [&](ItemNumber a, ItemNumber b) {
    return *world::index_of(map0, a) < *world::index_of(map0, b);
  }));
  const World map1 = *world::load_map(data, view, 1);
  // The NPC and the Avatar are looked up by slot number: map 1 has NPC 3 but no Avatar, who stands
  // on map 0.
  EXPECT_NE(world::find(map1, 3), nullptr);
  EXPECT_EQ(world::find(map1, kAvatar), nullptr);
  EXPECT_EQ(world::load_map(data, view, 3)->items().size(), 25u);
  EXPECT_TRUE(world::load_map(data, view, 2)->items().empty());
}

// Supplies a plain shape 1 and a container shape 2, with a helper for records that carry the
// temporary flag, which is what leave_map goes by.
class LeaveMap : public ::testing::Test {
 protected:
  LeaveMap() {
    b.shape(1, {});
    b.shape(2, {.family = 6});
  }
  StoredItem temporary(std::uint32_t shape, std::int32_t x) {
    StoredItem st;
    st.shape = shape;
    st.x = x;
    st.y = 100;
    st.flags = itemflag::kTemporary;
    return st;
  }
  support::WorldBuilder b;
};

TEST_F(LeaveMap, DiscardsLyingTemporaryItemsWithTheirContents) {
  World& w = b.world();
  const ItemNumber kept = b.add(1, 50, 50);
  const ItemNumber chest = b.add(temporary(2, 100));
  // This item has no temporary flag of its own; it goes because the chest holding it goes.
  const ItemNumber inside = b.put(chest, 1);
  const ItemNumber held_bag = b.add(2, 300, 300);
  // Temporary but held in a bag that stays, so it is kept. The item below is kept too, since it is
  // added without being placed on the map.
  const ItemNumber held_temp = b.put(held_bag, temporary(1, 0));
  const ItemNumber hidden_temp = b.add(temporary(1, 200), false);
  // set_fast_area takes a position in items(), not a number, hence the index_of. The mark is set
  // here so that the check below can see leave_map clear it.
  world::set_fast_area(w, *world::index_of(w, kept), true);
  w.animations.push_back({});
  w.smooth_move.present = 1;
  world::leave_map(w);
  EXPECT_FALSE(world::index_of(w, chest));
  EXPECT_FALSE(world::index_of(w, inside));
  EXPECT_TRUE(world::index_of(w, held_temp));
  EXPECT_TRUE(world::index_of(w, hidden_temp));
  EXPECT_TRUE(world::index_of(w, kept));
  EXPECT_EQ(b.item(kept).fast_area, 0);
  EXPECT_TRUE(w.animations.empty());
  EXPECT_EQ(w.smooth_move.present, 0u);
}

TEST(MapTableLookups, FindsAnNpcWhereItStandsOnTheMap) {
  auto world_with = [](std::uint16_t map, bool on_map) {
    support::WorldBuilder b(map);
    b.shape(1, {});
    b.npc(7, 1, 100, 100);
    world::set_off_map(b.world(), 7, !on_map);
    // The lambda returns by value, so the World is copied out before the local builder is
    // destroyed.
    return b.world();
  };
  MapTable table;
  table.emplace(2, world_with(2, false));
  table.emplace(5, world_with(5, true));
  table.emplace(9, world_with(9, true));
  // An NPC standing on its map beats one that is off it: map 2 has the lowest number but its
  // record is off the map, so the answer is 5.
  EXPECT_EQ(world::find_in_maps(&table, 7), std::optional<std::uint16_t>{5});
  EXPECT_FALSE(world::find_in_maps(&table, 1));
  EXPECT_FALSE(world::find_in_maps(&table, 300));
  EXPECT_FALSE(world::find_in_maps(&table, 8));
  EXPECT_FALSE(world::find_in_maps(nullptr, 7));
  // With the records on maps 5 and 9 removed, the off-map record on map 2 is the only one left,
  // and it now serves as the answer.
  world::remove_item(table.at(5), 7);
  world::remove_item(table.at(9), 7);
  EXPECT_EQ(world::find_in_maps(&table, 7), std::optional<std::uint16_t>{2})
      << "removed records never count";

  combat::set_in_combat(table.at(2), 7, true);
  combat::set_in_combat(table.at(9), 7, true);
  // A second fighter on map 9 shows that drop_from_combat takes out just the given number, in
  // every map of the table: map 2 ends up empty and map 9 keeps one.
  combat::set_in_combat(table.at(9), 8, true);
  world::drop_from_combat(table, 7);
  EXPECT_TRUE(combat::fighters(table.at(2)).empty());
  EXPECT_EQ(combat::fighters(table.at(9)).size(), 1u);
}

}  // namespace
