/*
 * Checks how a map's fixed, non-fixed and NPC lists are built from the archive entries and the
 * saved object cache, and how the cache's free lists and block grid are written. Some tests read
 * one shared fixture game; others describe a small map with MapEntryWriter and ObjectCacheWriter,
 * join them into GameData and call build_map_items. The block index decides which 512-unit blocks
 * the cache speaks for: there the cache wins, elsewhere the archive entries stand. The free-list
 * and grid tests work on raw byte buffers and compare words at known offsets.
 */
#include "tqdata/src/maplists.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_data.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/objcache.hpp"

namespace {

namespace s = support::fixture_shape;
using support::MapEntryWriter;
using support::ObjectCacheWriter;

// Keeps the low 16 bits, so a shape above 65535 would wrap silently.
constexpr std::uint16_t u16(std::uint32_t v) { return static_cast<std::uint16_t>(v); }

// Looks at the top level only and keeps order and duplicates, so the comparisons below also pin
// the order of a list.
std::vector<std::uint32_t> shapes_of(const std::vector<MapItem>& items) {
  std::vector<std::uint32_t> out;
  for (const MapItem& item : items) out.push_back(item.item.shape);
  return out;
}

// parse_contained yields a container's whole tree as one flat run, so an item nested two levels
// deep is listed beside its parent and the depth is lost here. Tests that care about depth call
// parse_contained themselves.
std::vector<std::uint32_t> content_shapes(const MapItem& item) {
  std::vector<std::uint32_t> out;
  for (const NestedItem& nested : map::parse_contained(item.contents))
    out.push_back(nested.item.shape);
  return out;
}

// Loaded once: the tests only read it.
const GameData& fixture_game() {
  static const GameData data = [] {
    // The directory object ends with the lambda, so a test can use the loaded data but must not go
    // back to the files. A test that needs other data builds its own GameData instead of changing
    // this one.
    support::TempDir dir;
    support::write_fixture_game(dir.path());
    return std::move(*gamedata::load_game_data(dir.path(), nullptr));
  }();
  return data;
}

// The two cobwebs come from expanding the glob egg and stand before the egg, which stays in the
// list itself. The arrows inside the barrel are missing here, though build_map_items keeps them as
// the barrel's contents in a later test on the same map.
TEST(ItemsOfMap, ExpandsGlobsAndDropsContents) {
  const GameData& data = fixture_game();
  const std::vector<StoredItem> map1 = *map::items_of_map(data, 1);
  std::vector<std::uint32_t> shapes;
  for (const StoredItem& item : map1) shapes.push_back(item.shape);
  EXPECT_EQ(shapes, (std::vector<std::uint32_t>{s::kBarrel, s::kCobweb, s::kCobweb, s::kGlobEgg}));
  EXPECT_EQ(map1[1].x, 1536 + 21);                    // block base + 2 * 10 + 1
  // An absent entry and a map number past the archive both give an empty list, not an error.
  EXPECT_TRUE(map::items_of_map(data, 2)->empty());   // absent entry
  EXPECT_TRUE(map::items_of_map(data, 99)->empty());  // past the archive
}

TEST(MapItems, ReconcileTheFixtureGamesCachedBlock) {
  const GameData& data = fixture_game();
  const MapItemLists lists = *map::build_map_items(data, 0);
  ASSERT_EQ(lists.fixed.size(), 15u);
  const MapItem& chest = lists.fixed.back();
  EXPECT_EQ(chest.item.shape, s::kChest);
  // The cache's coins replace the key that FIXED.DAT put in the chest.
  EXPECT_EQ(content_shapes(chest), std::vector<std::uint32_t>{s::kCoins});
  // The dropped key and the field's floor tiles are not in FIXED.DAT: they
  // become non-fixed items, the key's fast-area mark cleared.
  std::vector<std::uint32_t> nonfixed{
      s::kSword, s::kArmour, s::kCoins, s::kBag, support::fixture_map::kFirstEggShape, s::kKey};
  // The six single items are followed by 16 floor tiles, 22 in all, so index 5 below is the key
  // that had been dropped.
  nonfixed.resize(nonfixed.size() + 16, s::kFloor);
  ASSERT_EQ(shapes_of(lists.nonfixed), nonfixed);
  EXPECT_EQ(lists.nonfixed[5].item.flags, 0);
  ASSERT_EQ(lists.npcs.size(), 2u);
  EXPECT_EQ(lists.npcs[0].npc, 1);
  EXPECT_EQ(lists.npcs[0].x, support::fixture_map::kAvatarX);
  EXPECT_EQ(lists.npcs[1].npc, 2);
}

// The fixture's cache holds map 0, so map 1 gets its archive entries unreconciled, contents
// included. NPCs still come from the cache's slots, chosen by the map stored with each, which is
// why NPC 3 shows up here.
TEST(MapItems, AreTheEntriesThemselvesWhenTheCacheHoldsAnotherMap) {
  const GameData& data = fixture_game();
  const MapItemLists lists = *map::build_map_items(data, 1);
  EXPECT_EQ(shapes_of(lists.fixed),
            (std::vector<std::uint32_t>{s::kBarrel, s::kCobweb, s::kCobweb, s::kGlobEgg}));
  EXPECT_EQ(content_shapes(lists.fixed[0]), std::vector<std::uint32_t>{s::kArrows});
  EXPECT_EQ(shapes_of(lists.nonfixed), std::vector<std::uint32_t>{s::kKey});
  ASSERT_EQ(lists.npcs.size(), 1u);
  EXPECT_EQ(lists.npcs[0].npc, 3);
  EXPECT_TRUE(map::build_map_items(data, 2)->fixed.empty());
}

// Two chests share a position and shape but the cache has only one. The later chest takes the
// match and the cache's arrows; the earlier one is removed. The marker at (100, 100) lies in block
// (0, 0), which the cache does not cover, so it stays although no slot matches it.
TEST(MapItems, DropTheFirstOfTwoIdenticalFixedItemsTheCacheNoLongerHas) {
  MapEntryWriter fixed;
  fixed.item(600, 600, 0, u16(s::kChest)).inside(1, 1, 1, u16(s::kCoins));
  fixed.item(100, 100, 0, u16(s::kMarker));
  fixed.item(600, 600, 0, u16(s::kChest)).inside(1, 2, 2, u16(s::kKey));
  ObjectCacheWriter cache;
  cache.world(300, 600, 600, 0, u16(s::kChest)).contained(302, 300, 3, 3, u16(s::kArrows));
  // The chest at (600, 600) falls in block (1, 1), as 600 / 512 is 1. Only the container goes on
  // the chain; slot 302 is reached through its parent, slot 300.
  cache.push_block(1, 1, 300);
  const MapItemLists lists =
      *map::build_map_items(support::fixture_data_with(fixed, {}, &cache), 0);
  ASSERT_EQ(shapes_of(lists.fixed), (std::vector<std::uint32_t>{s::kMarker, s::kChest}));
  EXPECT_EQ(content_shapes(lists.fixed[1]), std::vector<std::uint32_t>{s::kArrows});
  EXPECT_TRUE(lists.nonfixed.empty());
}

// The fixed torch has frame 0 and the cached ones 2 and 3, yet one of them still counts as its
// match. Without this, a torch saved in mid-animation would be taken for a missing fixed item.
TEST(MapItems, MatchAnimatedItemsWhateverTheirFrame) {
  MapEntryWriter fixed;
  fixed.item(600, 600, 0, u16(s::kTorch), 0).item(620, 600, 0, u16(s::kKey));
  ObjectCacheWriter cache;
  cache.world(300, 600, 600, 0, u16(s::kTorch), 2);
  cache.world(301, 600, 600, 0, u16(s::kTorch), 3);  // a second torch the fixed list cannot take
  cache.world(302, 620, 600, 0, u16(s::kKey)).world(303, 620, 600, 0, u16(s::kKey));
  for (std::size_t slot : {300, 301, 302, 303}) cache.push_block(1, 1, slot);
  const MapItemLists lists =
      *map::build_map_items(support::fixture_data_with(fixed, {}, &cache), 0);
  ASSERT_EQ(shapes_of(lists.fixed), (std::vector<std::uint32_t>{s::kTorch, s::kKey}));
  EXPECT_EQ(lists.fixed[0].item.frame, 0u);  // the cached frame is not carried over
  // The surplus animated torch is dropped; the surplus key is an item of its own.
  EXPECT_EQ(shapes_of(lists.nonfixed), std::vector<std::uint32_t>{s::kKey});
}

// The sword at (600, 600) goes because its block (1, 1) is cached and the cache has no sword
// there. The armour at (100, 100) stays because block (0, 0) is not cached. Items from the cache
// follow the surviving archive items.
TEST(MapItems, LetTheCacheSupersedeNonFixedItemsInItsBlocks) {
  MapEntryWriter nonfixed;
  nonfixed.item(600, 600, 0, u16(s::kSword)).item(100, 100, 0, u16(s::kArmour));
  ObjectCacheWriter cache;
  cache.world(300, 610, 610, 0, u16(s::kBag)).contained(301, 300, 1, 1, u16(s::kCoins));
  cache.contained(302, 301, 1, 1, u16(s::kKey));  // inside the coins: still part of the bag's tree
  cache.push_block(1, 1, 300);
  const MapItemLists lists =
      *map::build_map_items(support::fixture_data_with({}, nonfixed, &cache), 0);
  ASSERT_EQ(shapes_of(lists.nonfixed), (std::vector<std::uint32_t>{s::kArmour, s::kBag}));
  const auto contents = map::parse_contained(lists.nonfixed[1].contents);
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents[0].depth, 1);
  EXPECT_EQ(contents[1].depth, 2);
  EXPECT_EQ(contents[1].item.shape, s::kKey);
}

// Each cached match is used once: identical fixed items take the slots
// recorded for their key from the last back.
TEST(MapItems, GiveIdenticalFixedItemsTheContentsOfDifferentCachedSlots) {
  MapEntryWriter fixed;
  fixed.item(600, 600, 0, u16(s::kChest)).item(600, 600, 0, u16(s::kChest));
  ObjectCacheWriter cache;
  cache.world(300, 600, 600, 0, u16(s::kChest)).contained(310, 300, 1, 1, u16(s::kCoins));
  cache.world(301, 600, 600, 0, u16(s::kChest)).contained(311, 301, 1, 1, u16(s::kKey));
  // The chest listed last pairs with the slot visited first, so it gets the key of slot 301 and
  // the first chest gets the coins of slot 300. Both slots are used up, which leaves no surplus
  // for the non-fixed list.
  cache.push_block(1, 1, 300).push_block(1, 1, 301);  // visited 301 first, then 300
  const MapItemLists lists =
      *map::build_map_items(support::fixture_data_with(fixed, {}, &cache), 0);
  ASSERT_EQ(lists.fixed.size(), 2u);
  EXPECT_EQ(content_shapes(lists.fixed[0]), std::vector<std::uint32_t>{s::kCoins});
  EXPECT_EQ(content_shapes(lists.fixed[1]), std::vector<std::uint32_t>{s::kKey});
  EXPECT_TRUE(lists.nonfixed.empty());
}

// The same GameData is cut down step by step, so the order of the steps matters: each resize
// starts from what the one before left.
TEST(MapItems, ReadShortCachesAndIndexesWithinTheirBytes) {
  MapEntryWriter fixed;
  fixed.item(600, 600, 0, u16(s::kChest));
  ObjectCacheWriter cache;
  cache.world(300, 610, 610, 0, u16(s::kKey)).push_block(1, 1, 300);
  cache.slot(1, {600, 640, 0, u16(s::kAvatar), 0, 0, 0, 0, 0, 0});
  GameData data = support::fixture_data_with(fixed, {}, &cache);

  // The 4096 heads fill bytes 10 to 8201 and the marks follow from 8202. With 9000 bytes every
  // head can be read, so the cached key is still found.
  data.cache_index->resize(9000);  // heads whole, marks cut short
  EXPECT_EQ(shapes_of(map::build_map_items(data, 0)->nonfixed),
            std::vector<std::uint32_t>{s::kKey});
  // One byte less than the heads need. The cached key disappears from the result, and the
  // archive's chest, which no cache slot matches, is kept, as the last check confirms.
  data.cache_index->resize(8201);  // heads cut short: no reconciling
  EXPECT_TRUE(map::build_map_items(data, 0)->nonfixed.empty());
  // Links take two bytes a slot from 0x1F800, so slot 1 needs the bytes at 0x1F802 and 0x1F803.
  // Without them the NPC slot is not listed, but the archive's items still are.
  data.object_cache->resize(0x1F800 + 2);  // the NPC arrays end inside slot 1's link
  const MapItemLists lists = *map::build_map_items(data, 0);
  EXPECT_TRUE(lists.npcs.empty());
  EXPECT_EQ(lists.fixed.size(), 1u);
}

// The cache keeps one byte of the frame and the NPC record supplies the next: 2 * 256 + 5 = 517.
// Slots 4 and 5 must be passed over, one for its position and one for its shape.
TEST(MapItems, TakeTheHighFrameBitsOfNpcsFromTheirRecords) {
  ObjectCacheWriter cache;
  cache.slot(2, {360, 360, 0, u16(s::kNpc), 5, 0, 0, 0, 0, 0});
  cache.slot(4, {0, 0, 0, u16(s::kNpc), 0, 0, 0, 0, 0, 0});  // at (0, 0): not placed
  cache.slot(5, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0});            // shape 0: free
  GameData data = support::fixture_data_with({}, {}, &cache);
  support::NpcDataWriter npcs(3);
  support::NpcSpec spec;
  spec.frame_high = 2;
  npcs.npc(2, spec);
  data.npcs = npcs.table();
  const MapItemLists lists = *map::build_map_items(data, 0);
  ASSERT_EQ(lists.npcs.size(), 1u);
  EXPECT_EQ(lists.npcs[0].frame, 517u);
  // Slot 2 is stored with map 0, so asking for map 1 must not list it.
  EXPECT_TRUE(map::build_map_items(data, 1)->npcs.empty());
}

// There is no bounds check here: the offset and the byte after it must lie inside the buffer.
std::uint16_t word_at(const Bytes& bytes, std::size_t offset) {
  return bytes::load_u16(bytes.data() + offset);
}
std::uint16_t link(const Bytes& cache, std::size_t slot) {
  return word_at(cache, map::kLinkArray + 2 * slot);
}

// Slots 255 and 9215 end the two lists whatever they hold. With no other slot free, each list has
// count 1, the same head and tail, and a zero link that ends it, so neither list is ever empty.
TEST(FreeLists, HoldTheLastSlotsEvenWhenEverySlotIsInUse) {
  ObjectCacheWriter w;
  for (std::size_t slot = 1; slot <= map::kLastItemSlot; ++slot) w.world(slot, 1, 1, 0, 1);
  Bytes cache = w.cache();
  Bytes index = w.index();
  ASSERT_TRUE(map::write_free_lists(cache, index));
  EXPECT_EQ(word_at(index, map::kNpcFreeCount), 1);
  EXPECT_EQ(word_at(index, map::kNpcFreeHead), 255);
  EXPECT_EQ(word_at(index, map::kNpcFreeTail), 255);
  EXPECT_EQ(word_at(index, map::kItemFreeCount), 1);
  EXPECT_EQ(word_at(index, map::kItemFreeHead), 9215);
  EXPECT_EQ(word_at(index, map::kItemFreeTail), 9215);
  EXPECT_EQ(link(cache, 255), 0);
  EXPECT_EQ(link(cache, 9215), 0);
}

// The slots that change are 5, 7 and 9 among the NPCs and 300 and 9214 among the items; the rest
// stay in use.
TEST(FreeLists, LinkTheFreeSlotsInAscendingOrder) {
  ObjectCacheWriter w;
  for (std::size_t slot = 1; slot <= map::kLastItemSlot; ++slot) w.world(slot, 1, 1, 0, 1);
  // Slot 5 is free because its shape is 0. Slot 7 has a shape but flags 0x0880, which also counts
  // as free; 0x0800 alone, on slot 9, does not. The NPC list is therefore 5, 7, 255.
  w.world(5, 0, 0, 0, 0).world(7, 1, 1, 0, 1, 0, 0x0880).world(9, 1, 1, 0, 1, 0, 0x0800);
  // The link 4444 is left over from before and must be overwritten: the item list runs 300, 9214,
  // 9215.
  w.world(300, 0, 0, 0, 0).world(9214, 0, 0, 0, 0).link(300, 4444);
  Bytes cache = w.cache();
  Bytes index = w.index();
  ASSERT_TRUE(map::write_free_lists(cache, index));
  EXPECT_EQ(word_at(index, map::kNpcFreeCount), 3);
  EXPECT_EQ(word_at(index, map::kNpcFreeHead), 5);
  EXPECT_EQ(link(cache, 5), 7);
  EXPECT_EQ(link(cache, 7), 255);
  EXPECT_EQ(word_at(index, map::kItemFreeCount), 3);
  EXPECT_EQ(word_at(index, map::kItemFreeHead), 300);
  EXPECT_EQ(link(cache, 300), 9214);
  EXPECT_EQ(link(cache, 9214), 9215);
  EXPECT_EQ(word_at(index, map::kItemFreeTail), 9215);
}

// Each buffer is tried one byte short while the other is whole. The whole one must come back
// unchanged, so both sizes have to be checked before the first write.
TEST(FreeLists, AreLeftAloneInACacheOrIndexThatIsNotWhole) {
  ObjectCacheWriter w;
  Bytes short_cache(map::kCacheSize - 1, 0);
  Bytes index = w.index();
  EXPECT_FALSE(map::write_free_lists(short_cache, index));
  EXPECT_EQ(index, w.index());
  Bytes cache = w.cache();
  Bytes short_index(map::kIndexSize - 1, 0);
  EXPECT_FALSE(map::write_free_lists(cache, short_index));
  EXPECT_EQ(cache, w.cache());
}

// The cleared range is bytes 10 to 16393: 4096 two-byte heads and 4096 two-byte marks. The words
// before and after it keep their 0xAB filler, and an index that ends one byte early is not touched
// at all.
TEST(ClearGrid, ZeroesTheHeadsAndMarksOnly) {
  Bytes index(map::kIndexSize, 0xAB);
  map::clear_grid(index);
  EXPECT_EQ(index[9], 0xAB);
  EXPECT_EQ(index[10], 0);
  EXPECT_EQ(index[16393], 0);
  EXPECT_EQ(index[16394], 0xAB);
  Bytes short_index(16393, 0xAB);
  map::clear_grid(short_index);
  EXPECT_EQ(short_index, Bytes(16393, 0xAB));
}

// Ten eggs with 10,000 members each come to 100,000 new items, over the limit of 65,280. With
// 6,000 members the total is 60,000 plus the ten eggs themselves, or 60,010. Both entry points
// must agree on the limit and on the message.
TEST(BuildMapItems, FailsForAMapWhoseGlobsExpandPastWhatAMapCanHold) {
  MapEntryWriter fixed;
  for (int k = 0; k < 10; ++k) fixed.item(600, 600, 0, u16(s::kGlobEgg), 0, 0);
  GameData data = support::fixture_data_with(fixed, {});
  data.globs = {Glob{std::vector<GlobMember>(10'000)}};
  const std::string want = "map 0: globs expand to more than 65280 items";
  EXPECT_EQ(map::build_map_items(data, 0).error().message, want);
  EXPECT_EQ(map::items_of_map(data, 0).error().message, want);
  data.globs = {Glob{std::vector<GlobMember>(6'000)}};  // 60,010 items fit
  EXPECT_EQ(map::build_map_items(data, 0)->fixed.size(), 60'010u);
  EXPECT_EQ(map::items_of_map(data, 0)->size(), 60'010u);
}

}  // namespace
