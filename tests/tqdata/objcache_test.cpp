/*
 * Checks the object cache, which keeps each field of its slots in an array of its own, and the
 * index that chains slots by map block. Slots 1 to 255 hold NPCs and slots from 256 up hold items;
 * a slot with shape 0 is free. The tests fill a cache and index through ObjectCacheWriter, then
 * read slots, store and free them, or walk the chains from the index heads through the link array.
 * Many of them cut a table just before or after the last byte that is needed, or fill it with a
 * marker to show that a refused write changes nothing.
 */
#include "tqdata/src/objcache.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/objcache_writer.hpp"

namespace {

using support::ObjectCacheWriter;

// Reads the low byte first and does not check the length, so both bytes must lie inside the
// buffer.
std::uint16_t objcache_word_at(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(NpcSlots, RecordNeedsAShapeAndAPositionOtherThanTheOrigin) {
  ObjectCacheWriter w;
  // Slot 7 has x 0 but y 9: one coordinate other than zero is enough to count as placed. Slot 5
  // has a shape but sits at (0, 0), and slot 6 has a position but no shape.
  w.world(5, 0, 0, 0, 40).world(6, 10, 0, 0, 0).world(7, 0, 9, 3, 41);
  EXPECT_FALSE(map::npc_record(w.cache(), {}, 5)) << "at (0, 0)";
  EXPECT_FALSE(map::npc_record(w.cache(), {}, 6)) << "shape 0";
  EXPECT_TRUE(map::npc_record(w.cache(), {}, 7));
  auto entry = map::npc_entry(w.cache(), 5);
  ASSERT_TRUE(entry) << "the entry reader keeps a slot at (0, 0)";
  EXPECT_EQ(entry->item.shape, 40u);
  EXPECT_FALSE(map::npc_entry(w.cache(), 6));
  // 256 is the first item slot, so the NPC reader refuses it whatever it holds.
  EXPECT_FALSE(map::npc_entry(w.cache(), 256));
}

TEST(NpcSlots, FrameTakesItsHighByteFromTheNpcTable) {
  ObjectCacheWriter w;
  support::RecordSpec spec{100, 200, 7, 33, 5, 0x2004, 9, 0x44, 3, 0x77};
  w.slot(2, spec);
  support::NpcDataWriter npcs(3);
  support::NpcSpec stats;
  // The full frame is 2 * 256 + 5 = 517. Without a table, or with one that stops before byte 7 of
  // the record, the low byte 5 is used alone and the record is still returned. npc_entry takes no
  // table and so reports 5.
  stats.frame_high = 2;
  npcs.npc(2, stats);
  auto record = map::npc_record(w.cache(), npcs.table(), 2);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->map, 3);
  StoredItem want{100, 200, 7, 33, 517, 0x2004, 9, 2, 0x77, 0x44, 3};
  EXPECT_EQ(record->item, want);
  EXPECT_EQ(map::npc_record(w.cache(), {}, 2)->item.frame, 5u) << "no NPC table";
  EXPECT_EQ(map::npc_record(w.cache(), ByteView(npcs.table()).first(2 * 49 + 7), 2)->item.frame, 5u)
      << "record too short to reach byte 7";
  EXPECT_EQ(map::npc_entry(w.cache(), 2)->item.frame, 5u);
}

TEST(NpcSlots, ShortCachesHaveNoRecords) {
  ObjectCacheWriter w;
  w.world(1, 10, 10, 0, 40);
  const ByteView cache(w.cache());
  // The avatar is slot 1, whose link occupies the third and fourth bytes of the link array. With
  // four bytes of that array the record can be read, with three it cannot.
  EXPECT_TRUE(map::avatar_record(cache.first(0x1F800 + 4), {}));
  EXPECT_FALSE(map::avatar_record(cache.first(0x1F800 + 3), {}));
  EXPECT_FALSE(map::avatar_record(cache.first(0x1F7FF), {}));
  EXPECT_FALSE(map::avatar_record({}, {}));
}

TEST(ItemSlots, FreeOnlyBetween256And9214) {
  ObjectCacheWriter w;
  w.world(300, 1, 1, 0, 5);
  const struct {
    std::size_t slot;
    // Slot 255 belongs to the NPCs and 9215 is kept as the end of the free list, so neither is
    // offered even though both are empty here. Slot 300 is taken, and 9216 lies past the table.
    bool free;
  } cases[] = {{255, false}, {256, true}, {300, false}, {9214, true}, {9215, false}, {9216, false}};
  for (const auto& c : cases) EXPECT_EQ(map::slot_is_free(w.cache(), c.slot), c.free) << c.slot;
  EXPECT_FALSE(map::slot_is_free(ByteView(w.cache()).first(0x1F7FF), 256));
}

TEST(ItemSlots, ContainedSlotsUnpackTheirPositionBytesAndParent) {
  ObjectCacheWriter w;
  // In the contained form the x array holds the parent slot, and both small coordinates share the
  // word in the y array. Slot 401 is in world form, so it has no parent to report.
  w.contained(400, 300, 0x12, 0x34, 55).world(401, 1, 1, 0, 56);
  auto c = map::contained_slot(w.cache(), 400);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->slot, 400);
  EXPECT_EQ(c->parent, 300);
  EXPECT_EQ(c->item.x, 0x12);
  EXPECT_EQ(c->item.y, 0x34);
  EXPECT_EQ(c->item.link, 400);
  EXPECT_FALSE(map::contained_slot(w.cache(), 401)) << "world form";
  const auto all = map::contained_items(w.cache());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], *c);
  // A cache cut inside the link array lists only the slots whose link is in.
  EXPECT_TRUE(map::contained_items(ByteView(w.cache()).first(0x1F800 + 2 * 400)).empty());
  // The link of slot 400 takes bytes 800 and 801 of the link array, so 802 bytes are the least
  // that include it.
  EXPECT_EQ(map::contained_items(ByteView(w.cache()).first(0x1F800 + 2 * 401)).size(), 1u);
}

// The three writers treat values that do not fit differently. An NPC's x and y are clamped, so -3
// becomes 0 and 70000 becomes 65535. An item's x wraps: 70000 - 65536 = 4464. Contained
// coordinates are clamped to one byte. A height of 400 is stored as 255 in the NPC and the
// contained form.
TEST(CacheWriters, ClampOrWrapPositionsAsEachFormNeeds) {
  ObjectCacheWriter w;
  Bytes& cache = w.cache();
  StoredItem item{-3, 70000, 400, 77, 0x1FF, 0x88, 5, 0, 0, 1, 2};
  ASSERT_TRUE(map::store_npc(cache, 4, item, 9));
  EXPECT_EQ(objcache_word_at(cache, 2 * 4), 0);
  EXPECT_EQ(objcache_word_at(cache, 0x4800 + 2 * 4), 65535);
  EXPECT_EQ(cache[0x9000 + 4], 255);
  EXPECT_EQ(cache[0xFC00 + 4], 0xFF);
  EXPECT_EQ(cache[0x1D400 + 4], 9) << "the map argument, not map_array";
  item.x = 70000;
  ASSERT_TRUE(map::store_item(cache, 500, item, 0x1234));
  EXPECT_EQ(objcache_word_at(cache, 2 * 500), 4464);
  EXPECT_EQ(objcache_word_at(cache, 0x1F800 + 2 * 500), 0x1234);
  item = StoredItem{300, -1, 400, 77, 1, 0x08, 0, 0, 0, 0, 0};
  w.link(501, 0x4321);
  ASSERT_TRUE(map::store_contained_item(cache, 501, 500, item));
  EXPECT_EQ(objcache_word_at(cache, 2 * 501), 500);
  // The low byte is x, 300 clamped to 255; the high byte is y, -1 clamped to 0.
  EXPECT_EQ(objcache_word_at(cache, 0x4800 + 2 * 501), 0x00FF);
  EXPECT_EQ(cache[0x9000 + 501], 255);
  // Storing contents leaves the link to the caller, unlike store_item, which takes it as an
  // argument.
  EXPECT_EQ(objcache_word_at(cache, 0x1F800 + 2 * 501), 0x4321) << "link untouched";
}

TEST(CacheWriters, FreeClearAndLinkTouchOnlyTheirArrays) {
  ObjectCacheWriter w;
  w.slot(600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Freeing zeroes the shape and the flags but leaves other fields, such as the 7 checked here, as
  // they were. clear_slot further down wipes the slot in every array, so the cache then equals a
  // new one with just the link of slot 9215 set.
  ASSERT_TRUE(map::free_item(w.cache(), 600));
  EXPECT_EQ(objcache_word_at(w.cache(), 0xB400 + 1200), 0);
  EXPECT_EQ(objcache_word_at(w.cache(), 0x12000 + 1200), 0);
  EXPECT_EQ(objcache_word_at(w.cache(), 0x16800 + 1200), 7);
  ASSERT_TRUE(map::set_link(w.cache(), 9215, 77));
  EXPECT_EQ(objcache_word_at(w.cache(), 0x1F800 + 2 * 9215), 77);
  ASSERT_TRUE(map::clear_slot(w.cache(), 600));
  ObjectCacheWriter want;
  want.link(9215, 77);
  EXPECT_EQ(w.cache(), want.cache());
}

TEST(CacheWriters, ReportTablesTooShortOrSlotsOutOfRangeAndChangeNothing) {
  StoredItem item{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  // The filler 0xAA is not a value these calls would write, so the comparison at the end catches a
  // write made before the check failed.
  const Bytes full(map::kCacheSize, 0xAA);
  struct Case {
    const char* name;
    std::size_t size;
    std::function<DataResult<Unit>(MutableByteView)> write;
    const char* message;
  };
  // The length each writer asks for differs. Storing or freeing a contained or single item can
  // depend on that slot's own link: slot 300 needs bytes 600 and 601 of the link array, and the
  // two cases stop after the first and before it. store_item, clear_slot and set_link want the
  // whole cache even for a low slot.
  const Case cases[] = {
      {"store_npc short", 0x1F7FF, [&](MutableByteView c) { return map::store_npc(c, 1, item, 0); },
       "object cache too short"},
      {"store_npc slot 256", map::kCacheSize,
       [&](MutableByteView c) { return map::store_npc(c, 256, item, 0); }, "npc slot out of range"},
      {"store_item short", map::kCacheSize - 1,
       [&](MutableByteView c) { return map::store_item(c, 256, item, 0); },
       "object cache too short"},
      {"store_item slot 255", map::kCacheSize,
       [&](MutableByteView c) { return map::store_item(c, 255, item, 0); },
       "item slot out of range"},
      {"store_item slot 9216", map::kCacheSize,
       [&](MutableByteView c) { return map::store_item(c, 9216, item, 0); },
       "item slot out of range"},
      {"contained link outside", 0x1F800 + 2 * 300 + 1,
       [&](MutableByteView c) { return map::store_contained_item(c, 300, 1, item); },
       "object cache too short"},
      {"free link outside", 0x1F800 + 2 * 300,
       [&](MutableByteView c) { return map::free_item(c, 300); }, "object cache too short"},
      {"clear short", map::kCacheSize - 2,
       [&](MutableByteView c) { return map::clear_slot(c, 300); }, "object cache too short"},
      {"link slot 9216", map::kCacheSize,
       [&](MutableByteView c) { return map::set_link(c, 9216, 1); }, "cache slot out of range"},
      {"link short", map::kCacheSize - 1, [&](MutableByteView c) { return map::set_link(c, 0, 1); },
       "object cache too short"},
  };
  for (const auto& c : cases) {
    // Every case gets a fresh copy cut to its size, so one case cannot affect the next.
    Bytes cache(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size));
    const Bytes before = cache;
    auto result = c.write(cache);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_EQ(cache, before) << c.name;
  }
}

std::vector<std::uint16_t> slots_of(const CachedItems& cached) {
  std::vector<std::uint16_t> out;
  for (const CachedItem& c : cached.items) out.push_back(c.slot);
  return out;
}

TEST(BlockChains, ListItemsInVisitingOrderPassingNpcsAndFreeSlots) {
  ObjectCacheWriter w;
  w.world(300, 700, 700, 1, 20, 0, 0x2001).world(302, 710, 710, 0, 21).world(5, 600, 600, 0, 2);
  // Each push puts its slot at the head of the block's chain, so the walk meets 302, 5, 301 and
  // 300 in that order. Slot 301 was never filled and counts as free; slot 5 is an NPC.
  w.push_block(1, 1, 300).push_block(1, 1, 301).push_block(1, 1, 5).push_block(1, 1, 302);
  w.world(400, 100, 40, 0, 22).push_block(0, 0, 400);
  // The first word of the index is the map number. Marks start at byte 8202, one word a block with
  // 64 blocks to a row, so mark 130 is 2 * 64 + 2, block (2, 2). It has no chain but counts as
  // cached all the same.
  w.index_word(0, 7).index_word(8202 + 2 * 130, 1);
  auto cached = map::cached_items(w.cache(), w.index());
  ASSERT_TRUE(cached);
  EXPECT_EQ(slots_of(*cached), (std::vector<std::uint16_t>{400, 302, 300}));
  EXPECT_EQ(cached->items[2].item.flags, 0x0001) << "fast-area mark cleared";
  EXPECT_EQ(cached->map, 7);
  EXPECT_TRUE(cached->block_cached(700, 700));
  EXPECT_TRUE(cached->block_cached(2 * 512, 2 * 512 + 5)) << "marked only";
  EXPECT_FALSE(cached->block_cached(512, 0));
  // collect_links passes over the NPC but keeps the free slot 301, which cached_items leaves out.
  EXPECT_EQ(map::collect_links(w.cache(), w.index()),
            (std::vector<std::uint16_t>{400, 302, 301, 300}));
}

// A slot is listed once however many chains reach it. Without a record of visited slots, the first
// chain here would never end.
TEST(BlockChains, EndAtALoopOrASlotAnEarlierChainVisited) {
  ObjectCacheWriter w;
  for (std::size_t n = 300; n < 304; ++n) w.world(n, 10, 10, 0, 9);
  // Byte 10 is the head of block 0 and each further block is two bytes on. Slot 302 is still
  // listed before its chain stops at 301, and slot 303 before its link leaves the table.
  w.index_word(10, 300).link(300, 301).link(301, 300);  // block 0 loops
  w.index_word(12, 302).link(302, 301);                 // block 1 meets 301
  w.index_word(14, 303).link(303, 9216);                // block 2 runs off the table
  auto cached = map::cached_items(w.cache(), w.index());
  ASSERT_TRUE(cached);
  EXPECT_EQ(slots_of(*cached), (std::vector<std::uint16_t>{300, 301, 302, 303}));
}

TEST(BlockChains, GiveNothingWithoutItemsOrWithShortTables) {
  ObjectCacheWriter w;
  w.world(1, 5, 5, 0, 2).push_block(0, 0, 1).push_block(0, 0, 300);
  // A chain with nothing but an NPC and a free slot gives no result at all, not an empty list.
  EXPECT_FALSE(map::cached_items(w.cache(), w.index())) << "an NPC and a free slot";
  w.world(300, 5, 5, 0, 3);
  // 8202 bytes hold all the heads, so the marks may be missing here. collect_links is stricter and
  // refuses an index one byte short of the full grid.
  EXPECT_TRUE(map::cached_items(w.cache(), ByteView(w.index()).first(8202)));
  EXPECT_FALSE(map::cached_items(w.cache(), ByteView(w.index()).first(8201)));
  EXPECT_FALSE(map::cached_items(ByteView(w.cache()).first(map::kCacheSize - 1), w.index()));
  EXPECT_TRUE(map::collect_links(w.cache(), ByteView(w.index()).first(16393)).empty());
}

TEST(FreeList, PurgeClearsEachSlotOnTheListOnce) {
  ObjectCacheWriter w;
  // The two slots link to each other, so the purge has to stop at a slot it has already cleared.
  // It goes by the list and not by what a slot holds: 501 has a shape and no flags, yet it is
  // wiped with its link. Slot 502 is not on the list and stays.
  w.slot(500, {1, 2, 3, 4, 5, 0x0880, 7, 8, 9, 501}).slot(501, {1, 2, 3, 4, 5, 0, 7, 8, 9, 500});
  w.world(502, 1, 1, 0, 3);
  w.index_word(map::kItemFreeHead, 500);
  ASSERT_TRUE(map::purge_free_items(w.cache(), w.index()));
  ObjectCacheWriter want;
  want.world(502, 1, 1, 0, 3);
  EXPECT_EQ(w.cache(), want.cache());
}

// A head outside the item slots means there is nothing to purge and still counts as success. Slot
// 255 is filled to show that an NPC is not cleared by a stray head. An index too short is an error
// instead.
TEST(FreeList, PurgeWithHeadOutsideTheItemSlotsChangesNothing) {
  for (std::uint16_t head : {0, 255, 9216}) {
    ObjectCacheWriter w;
    w.world(300, 1, 1, 0, 3).world(255, 1, 1, 0, 3);
    const Bytes before = w.cache();
    w.index_word(map::kItemFreeHead, head);
    ASSERT_TRUE(map::purge_free_items(w.cache(), w.index()));
    EXPECT_EQ(w.cache(), before) << head;
  }
  ObjectCacheWriter w;
  EXPECT_FALSE(map::purge_free_items(w.cache(), ByteView(w.index()).first(16405)));
}

TEST(Grid, InitWritesBoundsHeadsAndMarks) {
  Bytes index(map::kIndexGridEnd, 0xEE);
  // One head for each of the 64 * 64 blocks; the last check shows that a list of 4095 is refused.
  std::vector<std::uint16_t> heads(4096, 0);
  heads[0] = 300;
  heads[4095] = 9215;
  ASSERT_TRUE(map::init_grid(index, 4, 0, 3, heads));
  EXPECT_EQ(objcache_word_at(index, 0), 4);
  EXPECT_EQ(objcache_word_at(index, 2), 0xFFFC) << "(0 + 3) - 7 wraps";
  EXPECT_EQ(objcache_word_at(index, 4), 10);
  EXPECT_EQ(objcache_word_at(index, 6), 0xFFFA);
  EXPECT_EQ(objcache_word_at(index, 8), 0);
  EXPECT_EQ(objcache_word_at(index, 10), 300);
  // A mark is 1 where the block's head is not zero and 0 elsewhere. The last one, for block 4095,
  // is at 8202 + 2 * 4095 = 16392. The 0xEE filler shows that the zeros were really written.
  EXPECT_EQ(objcache_word_at(index, 8202), 1);
  EXPECT_EQ(objcache_word_at(index, 8204), 0);
  EXPECT_EQ(objcache_word_at(index, 16392), 1);
  EXPECT_FALSE(map::init_grid(MutableByteView(index).first(16393), 4, 0, 0, heads));
  heads.pop_back();
  EXPECT_FALSE(map::init_grid(index, 4, 0, 0, heads));
}

}  // namespace
