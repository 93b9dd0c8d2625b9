/*
 * Checks persist::store_state, which turns the loaded game data, a list of Worlds, the NPC stats,
 * the globals and the clock into a new set of save entries. PersistGame supplies a valid base save
 * and two Worlds; a test changes the base entries, the Worlds or the stats, calls store, and
 * parses the returned entries again. The order of the Worlds matters: the first is the current
 * map, the one whose items go into the object cache. The base entries matter too, since several
 * outputs are derived from them or are missing without them.
 */
#include "tqengine/src/persist/state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/save_writer.hpp"
#include "tests/support/world_builder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/persist/cache.hpp"
#include "tqengine/src/world/trees.hpp"

namespace {

// Shape numbers used as indexes into data.shape_info; kShapes is one past the last of them and
// serves as the table's size.
constexpr std::uint32_t kThing = 1;
constexpr std::uint32_t kBag = 2;
constexpr std::uint32_t kPerson = 3;
constexpr std::uint32_t kShapes = 4;

ShapeInfo bag_info() {
  ShapeInfo info;
  info.family = family::kContainer;
  info.volume = 40;
  return info;
}

// Gives a copy of the entry, or empty bytes when there is none, so a comparison with Bytes{}
// cannot tell an absent entry from an empty one.
Bytes whole(const SaveFile& save, std::string_view name) {
  const auto e = save::get(save, name);
  return e ? Bytes(e->begin(), e->end()) : Bytes{};
}

// Unpacks entry n of the Flex archive stored under the name. An absent entry comes back as empty
// bytes, which is how the tests see that a map's items are gone.
Bytes entry_of(const SaveFile& save, std::string_view name, std::size_t n) {
  auto archive = flex::parse(whole(save, name));
  EXPECT_TRUE(archive);
  const auto e = flex::entry(*archive, n);
  return e ? Bytes(e->begin(), e->end()) : Bytes{};
}

std::size_t count_of(const SaveFile& save, std::string_view name) {
  auto archive = flex::parse(whole(save, name));
  return archive ? archive->count() : 0;
}

// Unlike whole, this gives an absent entry a text of its own, so it cannot pass for an empty one.
std::string text_of(const SaveFile& save, std::string_view name) {
  const auto e = save::get(save, name);
  return e ? std::string(e->begin(), e->end()) : std::string("(absent)");
}

// A game's data with a whole object cache and eight NPC records, and the
// Worlds to save from.
struct PersistGame {
  // The shapes are registered both with the two builders and in data.shape_info, because the
  // Worlds are built from the former and store_state is handed the latter. They have to agree that
  // kBag is a container.
  explicit PersistGame(std::uint16_t map = 0) : here(map) {
    for (support::WorldBuilder* b : {&here, &there}) {
      b->shape(kThing, {}).shape(kBag, bag_info()).shape(kPerson, {});
    }
    data.shape_info.resize(kShapes);
    data.shape_info[kBag] = bag_info();
    support::NpcDataWriter npcs(8);
    save::insert(data.save_entries, "ITEMCACH.DAT", support::ObjectCacheWriter().archive());
    save::insert(data.save_entries, "NPCDATA.DAT", npcs.archive());
    // One NpcStats for each of the eight NPC records, matched by index.
    stats.resize(8);
  }
  // Places the NPC under its own number and then marks its holder class as NPC. The number
  // matters: the tests look the NPC up in the saved cache by it.
  ItemNumber npc(support::WorldBuilder& b, ItemNumber n, std::int32_t x, std::int32_t y) {
    b.npc(n, kPerson, x, y);
    world::set_holder_class(b.world(), *world::index_of(b.world(), n), holderclass::kNpc);
    return n;
  }
  // Pass the current map's World first. Leaving out globals means that there are none, which is
  // not the same as passing an empty view.
  persist::StoredState store(std::vector<const World*> worlds, std::uint32_t clock = 0,
                             std::optional<ByteView> globals = std::nullopt) {
    return persist::store_state(data, worlds, stats, globals, clock);
  }
  // Entry 0 of ITEMCACH.DAT holds the item slots; entry 1 is the index with the block grid.
  Bytes cache(const persist::StoredState& s) const {
    return entry_of(s.entries, "ITEMCACH.DAT", 0);
  }

  GameData data;
  std::vector<NpcStats> stats;
  support::WorldBuilder here;
  support::WorldBuilder there{12};
};

TEST(StoreState, EachWorldReplacesItsMapsNonfixedEntryAndTheBaseKeepsTheRest) {
  PersistGame p(40);
  support::FlexWriter base;
  for (int i = 0; i < 256; ++i) base.add_absent();
  base.set(5, Bytes(16, 5));
  base.set(12, Bytes(16, 12));
  save::insert(p.data.save_entries, "NONFIXED.DAT", base.build());
  p.here.add(kThing, 100, 100);
  p.there.add(kThing, 200, 200, 0, false);  // off the map: not saved, so entry 12 goes
  const auto s = p.store({&p.here.world(), &p.there.world()});
  EXPECT_EQ(count_of(s.entries, "NONFIXED.DAT"), 256u);
  EXPECT_EQ(entry_of(s.entries, "NONFIXED.DAT", 5), Bytes(16, 5));
  // The World of map 12 has nothing to save, and its empty result still replaces the 16 base
  // bytes. Map 5 has no World here, so its entry is kept.
  EXPECT_EQ(entry_of(s.entries, "NONFIXED.DAT", 12), Bytes{});
  EXPECT_EQ(entry_of(s.entries, "NONFIXED.DAT", 40), world::save_records(p.here.world()));
}

// The archive has at least 256 entries and grows to the highest map number plus one: map 300 needs
// 301, map 3 stays at 256.
TEST(StoreState, WithoutABaseNonfixedHoldsEveryMapUpToTheHighest) {
  PersistGame p(300);
  p.here.add(kThing, 100, 100);
  EXPECT_EQ(count_of(p.store({&p.here.world()}).entries, "NONFIXED.DAT"), 301u);
  PersistGame q(3);
  EXPECT_EQ(count_of(q.store({&q.here.world()}).entries, "NONFIXED.DAT"), 256u);
}

TEST(StoreState, VmgateHoldsExactlyVersionClockAndMap) {
  PersistGame p(40);
  // Old values that must not survive: the extra key is dropped and the other two are rewritten.
  save::write_vmgate(p.data.save_entries, {{"map", "1"}, {"extra", "x"}, {"version", "1"}});
  EXPECT_EQ(text_of(p.store({&p.here.world()}, 123).entries, "VMGATE.DAT"),
            "version=2\nclock=123\nmap=40\n");
  // With no World to take a map number from, the map is written as 0.
  EXPECT_EQ(text_of(p.store({}, 7).entries, "VMGATE.DAT"), "version=2\nclock=7\nmap=0\n");
}

TEST(StoreState, FlagsAreTheGlobalsNoLongerThanTheBaseEntry) {
  struct Case {
    std::optional<std::size_t> base;
    std::optional<std::size_t> globals;
    std::optional<std::size_t> written;
  };
  // The size written is the smaller of the two when both exist, and that of the one that exists
  // otherwise. With neither, no entry is made.
  const Case cases[] = {
      {512, 1024, 512},
      {2048, 1024, 1024},
      {std::nullopt, 1024, 1024},
      {512, std::nullopt, 512},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    PersistGame p;
    if (c.base) save::insert(p.data.save_entries, "FLAG.DAT", Bytes(*c.base, 1));
    const Bytes globals(c.globals.value_or(0), 2);
    const auto s = p.store({}, 0, c.globals ? std::optional<ByteView>(globals) : std::nullopt);
    const auto flags = save::get(s.entries, "FLAG.DAT");
    ASSERT_EQ(flags.has_value(), c.written.has_value());
    if (flags) {
      EXPECT_EQ(flags->size(), *c.written);
    }
  }
}

TEST(StoreState, KernelTakesTheClockItsHourAndTwiceTheTimePassed) {
  struct Case {
    std::uint32_t old_clock;
    std::uint32_t clock;
    std::uint32_t counter;
  };
  // The counter grows by twice the clock's advance: 1500 - 1000 = 500 adds 1000 to 5000. A clock
  // that went back or stood still adds nothing, so the unsigned difference must not wrap.
  const Case cases[] = {{1000, 1500, 5000 + 1000}, {1500, 1000, 5000}, {1000, 1000, 5000}};
  for (const Case& c : cases) {
    PersistGame p;
    save::insert(p.data.save_entries, "KERNEL.DAT",
                 support::kernel_dat({.clock = c.old_clock, .counter = 5000}));
    const auto s = p.store({}, c.clock);
    const auto kernel = *save::get(s.entries, "KERNEL.DAT");
    const auto pos = save::kernel_clock_pos(kernel);
    ASSERT_TRUE(pos && pos->valid);
    EXPECT_EQ(bytes::u32_at(kernel, pos->pos), c.clock);
    // The word after the clock is the clock divided by 27000, rounded down; for these small clocks
    // it is 0.
    EXPECT_EQ(bytes::u32_at(kernel, pos->pos + 4), c.clock / 27000);
    EXPECT_EQ(save::entry1_word(kernel), c.counter) << c.old_clock << " -> " << c.clock;
  }
  PersistGame p;
  EXPECT_FALSE(save::get(p.store({}, 5).entries, "KERNEL.DAT")) << "no base, no kernel";
}

TEST(StoreState, StatsAreClampedIntoTheNpcRecords) {
  PersistGame p;
  // A hit point value is held to 0 to 255, so 300 becomes 255 and the -1 below becomes 0 instead
  // of wrapping to 255.
  p.stats[2].hit_points = 300;
  p.stats[2].mana = -4;
  p.stats[3].hit_points = -1;
  p.stats[0].strength = 77;  // record 0 is never written
  const Bytes npcs = entry_of(p.store({}).entries, "NPCDATA.DAT", 0);
  EXPECT_EQ(map::npc_attributes(npcs, 2)->hit_points, 255);
  EXPECT_EQ(map::npc_attributes(npcs, 2)->mana, 0);
  EXPECT_EQ(map::npc_attributes(npcs, 3)->hit_points, 0);
  EXPECT_EQ(map::npc_attributes(npcs, 0)->strength, 0);
}

TEST(StoreState, StatsPastTheLastRecordLeaveTheOthersWritten) {
  PersistGame p;
  // Far more stats than the eight records. The table must neither grow past 8 * 49 = 392 bytes nor
  // be skipped as a whole.
  p.stats.resize(256);
  p.stats[2].strength = 9;
  const Bytes npcs = entry_of(p.store({}).entries, "NPCDATA.DAT", 0);
  EXPECT_EQ(npcs.size(), 8u * 49);
  EXPECT_EQ(map::npc_attributes(npcs, 2)->strength, 9);
}

TEST(StoreState, NpcsNearTheAvatarCarryTheFastAreaFlag) {
  PersistGame p;
  p.npc(p.here, kAvatar, 1000, 1000);
  // Squares are 512 units wide: the Avatar is in square 1000 / 512 = 1, this NPC in 2536 / 512 = 4
  // and the next one in 3048 / 512 = 5.
  p.npc(p.here, 2, 1000 + 3 * 512, 1000);  // three squares along x: inside
  p.npc(p.here, 3, 1000 + 4 * 512, 1000);  // four: outside along x - y
  p.npc(p.there, 4, 1000, 1000);           // the same square on another map
  const auto s = p.store({&p.here.world(), &p.there.world()});
  const Bytes cache = p.cache(s);
  EXPECT_NE(map::npc_entry(cache, 2)->item.flags & map::kFastAreaFlag, 0);
  EXPECT_EQ(map::npc_entry(cache, 3)->item.flags & map::kFastAreaFlag, 0);
  EXPECT_EQ(map::npc_entry(cache, 4)->item.flags & map::kFastAreaFlag, 0);
  EXPECT_EQ(map::npc_entry(cache, 4)->map, 12);
}

// NPC 2 stands in both Worlds but has a single cache entry; the first World in the list decides
// its place and map.
TEST(StoreState, AnNpcInTwoWorldsIsWrittenFromTheCurrentOne) {
  PersistGame p;
  p.npc(p.here, 2, 600, 700);
  p.npc(p.there, 2, 900, 900);
  const Bytes cache = p.cache(p.store({&p.here.world(), &p.there.world()}));
  EXPECT_EQ(map::npc_entry(cache, 2)->item.x, 600);
  EXPECT_EQ(map::npc_entry(cache, 2)->map, 0);
}

TEST(StoreState, WhatAnNpcCarriesGoesInContainedFormUnderItsHolder) {
  PersistGame p;
  p.npc(p.here, 2, 600, 700);
  const ItemNumber bag = p.here.put(2, kBag);
  StoredItem keeps = support::stored_at(kThing, 3, 4);
  // The link asks for a particular cache slot. As 4000 is free the item gets it, while the items
  // without one take the lowest free slots, 256 and 257.
  keeps.link = 4000;  // its slot in the save it came from, free now
  p.here.put(bag, keeps);
  p.here.put(bag, kThing);
  const Bytes cache = p.cache(p.store({&p.here.world()}));
  const auto bag_slot = map::contained_slot(cache, 256);
  ASSERT_TRUE(bag_slot);
  EXPECT_EQ(bag_slot->parent, 2);
  EXPECT_EQ(bag_slot->item.shape, kBag);
  const auto kept = map::contained_slot(cache, 4000);
  ASSERT_TRUE(kept);
  // The parent is the bag's cache slot, not its item number in the World; for the bag itself the
  // parent is the NPC's number, 2.
  EXPECT_EQ(kept->parent, 256);
  EXPECT_EQ(kept->item.x, 3);
  const auto other = map::contained_slot(cache, 257);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->parent, 256);
}

TEST(StoreState, TheOldSurroundingsLeaveTheCacheEvenThroughALoopOfHolders) {
  PersistGame p;
  support::ObjectCacheWriter old;
  old.world(300, 100, 100, 0, kBag).contained(301, 300, 1, 1, kThing);
  // Slots 302 and 303 name each other as parent, so following holders upwards never reaches a top.
  // The search for what belongs to the grid has to stop all the same.
  old.contained(302, 303, 1, 1, kThing).contained(303, 302, 1, 1, kThing);  // a loop
  // Makes slot 300 the head of block (0, 0), which ties it, and 301 inside it, to the old
  // surroundings.
  old.push_block(0, 0, 300);
  save::insert(p.data.save_entries, "ITEMCACH.DAT", old.archive());
  const Bytes cache = p.cache(p.store({&p.here.world()}));
  EXPECT_TRUE(map::slot_is_free(cache, 300));
  EXPECT_TRUE(map::slot_is_free(cache, 301));
  EXPECT_FALSE(map::slot_is_free(cache, 302)) << "held by nothing in the grid: kept";
}

TEST(StoreState, WornItemsFillTheNpcsEquipmentWords) {
  PersistGame p;
  ShapeInfo sword;
  sword.body_slot = 1;
  p.data.shape_info[kThing] = sword;
  p.npc(p.here, 2, 600, 700);
  StoredItem worn = support::stored_at(kThing, 0, 0, 0, itemflag::kWorn);
  p.here.put(2, worn);
  StoredItem pack = support::stored_at(kBag, 0, 0, 0, itemflag::kWorn);
  p.here.put(2, pack);
  p.here.put(2, kThing);  // carried, not worn
  const Bytes npcs = entry_of(p.store({&p.here.world()}).entries, "NPCDATA.DAT", 0);
  // The words hold cache slot numbers. The sword, with body slot 1, fills the first word with 256;
  // the worn bag, which sets no body slot, fills the last with 257. The unworn item appears
  // nowhere.
  EXPECT_EQ(map::npc_equipment(npcs, 2), (NpcEquipment{256, 0, 0, 0, 0, 0, 257}));
}

TEST(StoreState, ItemsThatFindNoSlotAreCounted) {
  PersistGame p;
  support::ObjectCacheWriter full;
  // Fills slots 256 to 9211 and leaves 9212, 9213 and 9214 free. Being in no block's chain, these
  // items are not cleared out with the old surroundings, so the cache stays full.
  for (std::size_t n = 256; n < 9215 - 3; ++n) full.world(n, 1, 1, 0, kThing);  // unchained
  save::insert(p.data.save_entries, "ITEMCACH.DAT", full.archive());
  p.npc(p.here, kAvatar, 1000, 1000);
  const ItemNumber bag = p.here.add(kBag, 1010, 1010);
  p.here.put(bag, kThing);
  p.here.put(bag, kThing);
  p.npc(p.here, 2, 1100, 1100);
  for (int k = 0; k < 4; ++k) p.here.put(2, kThing);
  // Three free slots: three of the NPC's four items take them, the last
  // finds none. The bag's block no longer fits and is left out of the
  // cache: NONFIXED.DAT carries it, so it counts for nothing.
  const auto s = p.store({&p.here.world()});
  EXPECT_EQ(s.unplaced, 1u);
  // Position 1010 / 512 gives 1 on both axes, hence block 1 * 64 + 1 = 65.
  EXPECT_EQ(s.left_out_blocks.blocks, (std::vector<std::uint16_t>{1 * 64 + 1}));
  p.here.add(kThing, 1020, 1020);
  // One more item in the block left out does not raise the count.
  EXPECT_EQ(p.store({&p.here.world()}).unplaced, 1u);
}

TEST(StoreState, OtherEntriesPassThroughUnchanged) {
  PersistGame p;
  save::insert(p.data.save_entries, "AVATAR.DAT", Bytes{1, 2, 3});
  const auto s = p.store({&p.here.world()});
  EXPECT_EQ(whole(s.entries, "AVATAR.DAT"), (Bytes{1, 2, 3}));
  EXPECT_EQ(s.unplaced, 0u);
  EXPECT_FALSE(s.error);
}

}  // namespace

namespace {

TEST(StoreState, WithoutTheAvatarTheGridIsEmptied) {
  PersistGame p;
  support::ObjectCacheWriter old;
  old.world(300, 100, 100, 0, kThing).push_block(0, 0, 300);
  save::insert(p.data.save_entries, "ITEMCACH.DAT", old.archive());
  p.here.add(kThing, 100, 100);
  const auto s = p.store({&p.here.world()});
  // Without an Avatar there is no centre to fill the cache around, so the thing's block, 0, is
  // left out.
  EXPECT_EQ(s.left_out_blocks.blocks, std::vector<std::uint16_t>{0}) << "every block with items";
  const Bytes side = entry_of(s.entries, "ITEMCACH.DAT", 1);
  // The scan below needs the whole grid to be there, so a shorter index ends the test here.
  ASSERT_GE(side.size(), map::kIndexGridEnd);
  EXPECT_TRUE(std::all_of(side.begin() + map::kIndexHeads, side.begin() + map::kIndexGridEnd,
                          [](std::uint8_t b) { return b == 0; }));
}

// Covers a missing cache and one of 40 bytes that is no archive. NPC records refer to cache slots
// through their equipment words, so the two entries are left unchanged together, even though
// stats[2] differs from its record.
TEST(StoreState, ABrokenObjectCacheLeavesTheCacheAndTheNpcRecordsAsTheyWere) {
  for (const bool present : {false, true}) {
    PersistGame p;
    p.data.save_entries.erase("ITEMCACH.DAT");
    if (present) save::insert(p.data.save_entries, "ITEMCACH.DAT", Bytes(40, 7));
    const Bytes npcs_before = whole(p.data.save_entries, "NPCDATA.DAT");
    p.stats[2].strength = 50;
    p.npc(p.here, kAvatar, 1000, 1000);
    const auto s = p.store({&p.here.world()});
    EXPECT_EQ(whole(s.entries, "ITEMCACH.DAT"), present ? Bytes(40, 7) : Bytes{});
    EXPECT_EQ(whole(s.entries, "NPCDATA.DAT"), npcs_before);
    // Nothing was placed in the cache, and that is not reported as items without a slot.
    EXPECT_EQ(s.unplaced, 0u);
  }
}

}  // namespace
