#include "tqengine/src/persist/surroundings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/save_check.hpp"
#include "tests/support/world_builder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqengine/src/persist/state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqengine/src/world/trees.hpp"

namespace {

constexpr std::uint16_t kSurroundingsThing = 1;
constexpr std::uint16_t kSurroundingsBag = 2;
constexpr std::uint16_t kSurroundingsPerson = 3;
constexpr std::uint16_t kRock = 4;  // not a container

constexpr std::uint16_t block(std::uint16_t bx, std::uint16_t by) { return bx * 64 + by; }

Bytes surroundings_whole(const SaveFile& save, std::string_view name) {
  const auto e = save::get(save, name);
  return e ? Bytes(e->begin(), e->end()) : Bytes{};
}

Bytes surroundings_entry_of(const SaveFile& save, std::string_view name, std::size_t n) {
  auto archive = flex::parse(surroundings_whole(save, name));
  if (!archive) return {};
  const auto e = flex::entry(*archive, n);
  return e ? Bytes(e->begin(), e->end()) : Bytes{};
}

// A game on map 0 as the game loads it: FIXED.DAT items, a surroundings_whole object
// cache with the Avatar at (1000, 1000) in block (1, 1), NPC records. Its
// World is saved with persist::store_state and loaded back from the entries.
class MapGame {
 public:
  explicit MapGame(const support::MapEntryWriter& fixed = {},
                   support::ObjectCacheWriter cache = {}) {
    data_.shape_info.resize(8);
    data_.shape_info[kSurroundingsBag].family = family::kContainer;
    support::FlexWriter archive;
    archive.add(fixed.bytes());
    data_.fixed = *flex::parse(archive.build());
    cache.slot(kAvatar, {1000, 1000, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0});
    support::NpcDataWriter npcs(8);
    save::insert(data_.save_entries, "ITEMCACH.DAT", cache.archive());
    save::insert(data_.save_entries, "NPCDATA.DAT", npcs.archive());
    data_.object_cache = cache.cache();
    data_.cache_index = cache.index();
    data_.npcs = npcs.table();
    stats_.resize(8);
    w_ = load(data_);
  }

  World& world() { return w_; }
  const WorldData& view() const { return *view_; }

  persist::StoredState save(std::vector<const World*> also = {}) {
    also.insert(also.begin(), &w_);
    return persist::store_state(data_, also, stats_, std::nullopt, 0);
  }
  // The World a load of the entries gives.
  World reload(const persist::StoredState& s) {
    GameData back = data_;
    back.save_entries = s.entries;
    back.object_cache = surroundings_entry_of(s.entries, "ITEMCACH.DAT", 0);
    back.cache_index = surroundings_entry_of(s.entries, "ITEMCACH.DAT", 1);
    back.npcs = surroundings_entry_of(s.entries, "NPCDATA.DAT", 0);
    back.nonfixed = flex::parse(surroundings_whole(s.entries, "NONFIXED.DAT")).value();
    reloaded_ = std::make_unique<GameData>(std::move(back));
    return load(*reloaded_);
  }
  // Saves the reloaded World again.
  persist::StoredState save_again(const World& w) {
    return persist::store_state(*reloaded_, std::vector<const World*>{&w}, stats_, std::nullopt, 0);
  }
  ItemNumber lying(std::uint16_t shape, std::int32_t x, std::int32_t y, std::int32_t z = 0) {
    return *world::add_item(w_, *view_, support::stored_at(shape, x, y, z), true);
  }
  ItemNumber put(ItemNumber holder, std::uint16_t shape, std::int32_t x = 1, std::int32_t y = 1) {
    return *world::create_item(w_, *view_, support::stored_at(shape, x, y), holder);
  }
  ItemNumber first_of(std::uint16_t shape) const {
    for (std::uint32_t i = 0; i < w_.items().size(); ++i) {
      if (!w_.item(i).removed && w_.item(i).stored.shape == shape) return w_.numbers()[i];
    }
    return 0;
  }

 private:
  World load(const GameData& data) {
    view_ = std::make_unique<WorldData>(data);
    return *world::load_map(data, *view_, 0);
  }

  GameData data_;
  std::unique_ptr<GameData> reloaded_;
  std::unique_ptr<WorldData> view_;
  std::vector<NpcStats> stats_;
  World w_;
};

// A base cache with every item slot in use but the first `free` ones.
support::ObjectCacheWriter cache_with_free(std::size_t free) {
  support::ObjectCacheWriter w;
  for (std::size_t n = 256 + free; n < 9215; ++n)
    w.world(n, 1, 1, 0, kSurroundingsThing);  // unchained
  return w;
}

std::size_t records_in(const persist::StoredState& s) {
  return surroundings_entry_of(s.entries, "NONFIXED.DAT", 0).size() / map::kRecordSize;
}

TEST(Surroundings, BlocksNearestTheAvatarFillTheCacheAndOneThatDoesNotFitIsLeftOutWhole) {
  support::ObjectCacheWriter cache = cache_with_free(4);
  // Standing on the block left out: as a chain's head it would make the
  // load take that block from the cache.
  cache.slot(2, {1150, 600, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0});
  MapGame g({}, cache);
  g.lying(kSurroundingsThing, 1010, 1010);  // the Avatar's block (1, 1): two items
  g.lying(kSurroundingsThing, 1020, 1020);
  g.lying(kSurroundingsThing, 1100, 600);  // block (2, 1): three items, one slot too many
  const ItemNumber bag = g.lying(kSurroundingsBag, 1110, 600);
  g.put(bag, kSurroundingsThing);
  g.lying(kSurroundingsThing, 4700, 4700);  // block (9, 9): one item, fits the last slot
  const auto s = g.save();
  EXPECT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.unplaced, 0u);
  EXPECT_EQ(s.left_out_blocks.map, 0);
  EXPECT_EQ(s.left_out_blocks.blocks, (std::vector<std::uint16_t>{block(2, 1)}));
  const Bytes side = surroundings_entry_of(s.entries, "ITEMCACH.DAT", 1);
  for (const std::uint16_t b : {block(1, 1), block(9, 9)})
    EXPECT_NE(bytes::load_u16(side.data() + map::kIndexHeads + 2 * b), 0) << b;
  EXPECT_EQ(bytes::load_u16(side.data() + map::kIndexHeads + 2 * block(2, 1)), 0);
  EXPECT_EQ(bytes::load_u16(side.data() + map::kIndexMarks + 2 * block(2, 1)), 0);
  EXPECT_EQ(records_in(s), 3u) << "NONFIXED.DAT holds the block left out, and only it";
  EXPECT_EQ(support::inventory(g.reload(s)), support::inventory(g.world()));
}

TEST(Surroundings, ItemsOnlyTheCacheCarriesTakeSlotsFirstAndAreCountedWhenNoneIsLeft) {
  for (const std::size_t free : {3u, 1u}) {
    MapGame g({}, cache_with_free(free));
    g.lying(kSurroundingsThing, 1010, 1010);
    g.lying(kSurroundingsThing, 1020, 1020);
    // Far away, a rock holding a thing: no map file carries what it holds.
    g.put(g.lying(kRock, 4700, 4700), kSurroundingsThing);
    const auto s = g.save();
    if (free == 1) {
      EXPECT_EQ(s.unplaced, 1u) << "the thing the rock holds";
      continue;
    }
    EXPECT_EQ(s.unplaced, 0u);
    EXPECT_EQ(s.left_out_blocks.blocks, (std::vector<std::uint16_t>{block(1, 1)}));
    EXPECT_EQ(support::inventory(g.reload(s)), support::inventory(g.world()));
  }
}

TEST(Surroundings, ABlockEmptiedByThePlayerStaysCachedAndEmpty) {
  support::MapEntryWriter fixed;
  fixed.item(1700, 1700, 0, kSurroundingsThing);  // alone in block (3, 3)
  fixed.item(1010, 1010, 0, kRock);
  MapGame g(fixed);
  contents::put_into(g.world(), g.view(), g.first_of(kSurroundingsThing), kAvatar, 2, 2);
  const auto s = g.save();
  const Bytes side = surroundings_entry_of(s.entries, "ITEMCACH.DAT", 1);
  EXPECT_EQ(bytes::load_u16(side.data() + map::kIndexHeads + 2 * block(3, 3)), 0);
  EXPECT_EQ(bytes::load_u16(side.data() + map::kIndexMarks + 2 * block(3, 3)), 1);
  EXPECT_TRUE(s.left_out_blocks.blocks.empty());
  const World back = g.reload(s);
  EXPECT_EQ(support::inventory(back), support::inventory(g.world()))
      << "the thing is carried, and no longer lies in its block";
}

TEST(Surroundings, ARemovedNpcLeavesTheCacheAndDoesNotComeBackWithWhatItCarried) {
  support::ObjectCacheWriter cache;
  cache.slot(5, {1200, 1200, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0})
      .contained(300, 5, 1, 1, kSurroundingsBag);
  cache.contained(301, 300, 2, 2, kSurroundingsThing);
  cache.slot(6, {1300, 1300, 0, kSurroundingsPerson, 0, 0, 0, 0, 7, 0});  // on map 7: no World
  cache.slot(7, {0, 0, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0});  // kept out of map 0's load
  MapGame g({}, cache);
  ASSERT_TRUE(world::index_of(g.world(), 5));
  ASSERT_EQ(contents::children(g.world(), 5).size(), 1u);
  world::take_item_tree(g.world(), 5);
  world::remove_item(g.world(), 5);
  const auto s = g.save();
  const Bytes saved = surroundings_entry_of(s.entries, "ITEMCACH.DAT", 0);
  EXPECT_FALSE(map::npc_entry(saved, 5));
  EXPECT_FALSE(map::contained_slot(saved, 300));
  EXPECT_FALSE(map::contained_slot(saved, 301));
  EXPECT_TRUE(map::npc_entry(saved, 6)) << "an NPC of a map without a World stays";
  EXPECT_TRUE(map::npc_entry(saved, 7)) << "an NPC at (0, 0) was never in the World";
  const World back = g.reload(s);
  EXPECT_FALSE(world::index_of(back, 5));
  EXPECT_EQ(support::inventory(back), support::inventory(g.world()));
}

// The NPC free list takes slot 255 and every reusable NPC slot, and rewrites
// their links when the save ends: standing on a cached block, such an NPC
// must not cut off the items chained behind it.
TEST(Surroundings, NpcsWhoseSlotsTheFreeListTakesEndTheirBlocksChains) {
  const std::uint16_t reusable = itemflag::kOffMapNpc | 0x0080;
  for (const std::uint16_t npc : {255, 6}) {
    support::ObjectCacheWriter cache;
    cache.slot(npc, {1200, 1100, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0});
    cache.slot(5, {1210, 1110, 0, kSurroundingsPerson, 0, 0, 0, 0, 0, 0});
    MapGame g({}, cache);
    if (npc != 255) {
      // Reusable flags on an NPC standing on the map, as a script may set.
      StoredItem s = world::find(g.world(), npc)->stored;
      s.flags = reusable;
      world::replace_record(g.world(), g.view(), *world::index_of(g.world(), npc), s);
    }
    for (std::int32_t k = 0; k < 3; ++k) g.lying(kSurroundingsThing, 1050 + 40 * k, 1050);
    const auto s = g.save();
    ASSERT_FALSE(s.error) << *s.error;
    EXPECT_TRUE(s.left_out_blocks.blocks.empty());
    EXPECT_EQ(records_in(s), 0u) << "the cache holds the Avatar's block";
    // The reusable NPC's flags take it off the map on a load; its items stay.
    const auto items = [](const World& w) {
      std::vector<std::string> lines = support::inventory(w);
      std::erase_if(lines, [](const std::string& l) { return l.starts_with("npc "); });
      return lines;
    };
    EXPECT_EQ(items(g.reload(s)), items(g.world())) << npc;
    EXPECT_EQ(items(g.world()).size(), 3u);
  }
}

// Each change comes back from a save and its load, and the loaded game's
// save equals the first.
TEST(Surroundings, ChangedItemsComeBackAndTheLoadedGameSavesTheSameEntries) {
  support::MapEntryWriter fixed;
  fixed.item(1010, 1010, 0, kSurroundingsThing).item(1030, 1010, 0, kSurroundingsThing, 1);
  fixed.item(1200, 1200, 0, kSurroundingsBag).item(1200, 1200, 0, kSurroundingsBag);  // twins
  fixed.item(2600, 2600, 0, kSurroundingsBag).inside(1, 3, 3, kSurroundingsThing);
  struct Case {
    const char* name;
    std::function<void(MapGame&)> change;
  };
  const auto nth = [](MapGame& g, std::uint16_t shape, int skip) {
    for (std::uint32_t i = 0; i < g.world().items().size(); ++i) {
      const Item& it = g.world().item(i);
      if (!it.removed && it.stored.shape == shape && it.holder.kind == holder::kWorld &&
          skip-- == 0)
        return g.world().numbers()[i];
    }
    return ItemNumber{0};
  };
  const Case cases[] = {
      {"nothing", [](MapGame&) {}},
      {"a rock holding a thing",
       [](MapGame& g) { g.put(g.lying(kRock, 1500, 900), kSurroundingsThing); }},
      {"an item of shape 0", [](MapGame& g) { g.lying(0, 1100, 1100); }},
      {"a fixed item moved in its block",
       [&](MapGame& g) {
         world::place_in_world(g.world(), g.view(), nth(g, kSurroundingsThing, 0), 1050, 1050, 0);
       }},
      {"a fixed item moved to another block",
       [&](MapGame& g) {
         world::place_in_world(g.world(), g.view(), nth(g, kSurroundingsThing, 1), 3000, 700, 0);
       }},
      {"a fixed item put into a fixed bag",
       [&](MapGame& g) {
         contents::put_into(g.world(), g.view(), nth(g, kSurroundingsThing, 0),
                            nth(g, kSurroundingsBag, 2), 5, 5);
       }},
      {"twin bags holding different things",
       [&](MapGame& g) {
         g.put(nth(g, kSurroundingsBag, 0), kSurroundingsThing, 1, 1);
         g.put(nth(g, kSurroundingsBag, 1), kRock, 2, 2);
       }},
      {"a non-fixed item on a fixed item's place",
       [&](MapGame& g) {
         contents::put_into(g.world(), g.view(), nth(g, kSurroundingsThing, 0), kAvatar, 1, 1);
         g.lying(kSurroundingsThing, 1010, 1010);
       }},
  };
  for (const Case& c : cases) {
    MapGame g(fixed);
    c.change(g);
    const auto s = g.save();
    ASSERT_FALSE(s.error) << c.name << ": " << *s.error;
    const World back = g.reload(s);
    EXPECT_EQ(support::inventory(back), support::inventory(g.world())) << c.name;
    const auto again = g.save_again(back);
    for (const char* name : {"ITEMCACH.DAT", "NONFIXED.DAT", "NPCDATA.DAT"})
      EXPECT_EQ(surroundings_whole(again.entries, name), surroundings_whole(s.entries, name))
          << c.name << " " << name;
  }
}

// Twins (one place, shape and frame) that differ in another field: a load
// gives the cached ones the last of their FIXED.DAT records, the first of
// them to the twin lowest in record order. With the first twin taken the
// cache brings the second back; with the second taken, the first cannot
// come back from the cache as it is, and its block is left to the map files.
TEST(Surroundings, OfTwinsThatDifferTheCacheHoldsOnlyWhatTheLoadGivesBackAsItIs) {
  support::MapEntryWriter fixed;
  fixed.item(1400, 1000, 0, kSurroundingsThing, 0, 1).item(1400, 1000, 0, kSurroundingsThing, 0, 2);
  for (const std::uint16_t taken : {1, 2}) {
    MapGame g(fixed);
    for (std::uint32_t i = 0; i < g.world().items().size(); ++i) {
      if (g.world().item(i).stored.quality == taken)
        world::remove_item(g.world(), g.world().numbers()[i]);
    }
    const auto s = g.save();
    if (taken == 2) {
      EXPECT_EQ(s.left_out_blocks.blocks, (std::vector<std::uint16_t>{block(2, 1)}));
      continue;
    }
    EXPECT_TRUE(s.left_out_blocks.blocks.empty());
    EXPECT_EQ(support::inventory(g.reload(s)), support::inventory(g.world()));
  }
}

TEST(SaveRefusal, NamesTheItemThatNoRecordCanHold) {
  struct Case {
    const char* name;
    std::function<void(MapGame&, World&)> change;  // the World of map 12 beside
    std::string expected;                          // empty: saved
  };
  const auto edit = [](MapGame& g, World& w, ItemNumber n, auto&& change) {
    StoredItem s = world::find(w, n)->stored;
    change(s);
    world::set_record_of(w, g.view(), n, s);
  };
  const auto lying = [&](MapGame& g, std::int32_t x, auto&& change) {
    edit(g, g.world(), g.lying(kSurroundingsThing, x, 1010), change);
  };
  const Case cases[] = {
      {"frame 300",
       [&](MapGame& g, World&) { lying(g, 1010, [](StoredItem& s) { s.frame = 300; }); },
       "(shape 1 at 1010, 1010, 0): frame 300 does not fit a saved record (0 to 255)"},
      {"z 300 on a block left out",
       [&](MapGame& g, World&) {
         g.lying(0, 9010, 1010);  // shape 0 keeps the block out of the cache
         lying(g, 9000, [](StoredItem& s) { s.z = 300; });
       },
       "(shape 1 at 9000, 1010, 300): z 300 does not fit a saved record (0 to 255)"},
      {"z -8", [&](MapGame& g, World&) { lying(g, 1010, [](StoredItem& s) { s.z = -8; }); },
       "(shape 1 at 1010, 1010, -8): z -8 does not fit a saved record (0 to 255)"},
      {"x 70000", [&](MapGame& g, World&) { lying(g, 1010, [](StoredItem& s) { s.x = 70000; }); },
       "(shape 1 at 70000, 1010, 0): x 70000 does not fit a saved record (0 to 65535)"},
      {"x 300 in a bag",
       [&](MapGame& g, World&) {
         const ItemNumber thing = g.put(g.lying(kSurroundingsBag, 1010, 1010), kSurroundingsThing);
         edit(g, g.world(), thing, [](StoredItem& s) { s.x = 300; });
       },
       "(shape 1 at 300, 1, 0): x 300 does not fit a saved record (0 to 255)"},
      {"shape 0 carried", [&](MapGame& g, World&) { g.put(kAvatar, 0); },
       "(shape 0 at 1, 1, 0): shape 0 marks a free slot in the object cache"},
      {"an NPC's frame 300, kept by its record",
       [&](MapGame& g, World&) {
         edit(g, g.world(), kAvatar, [](StoredItem& s) { s.frame = 300; });
       },
       ""},
      {"an NPC's frame 70000",
       [&](MapGame& g, World&) {
         edit(g, g.world(), kAvatar, [](StoredItem& s) { s.frame = 70000; });
       },
       "item 1 (shape 3 at 1000, 1000, 0): frame 70000 does not fit a saved record (0 to 65535)"},
      {"a rock holding a thing on a map left earlier, left to the side file",
       [&](MapGame& g, World& left) {
         const ItemNumber rock =
             *world::add_item(left, g.view(), support::stored_at(kRock, 100, 100), true);
         (void)world::create_item(left, g.view(), support::stored_at(kSurroundingsThing, 1, 1),
                                  rock);
       },
       ""},
      {"a rock holding a thing at x 300 on a map left earlier",
       [&](MapGame& g, World& left) {
         const ItemNumber rock =
             *world::add_item(left, g.view(), support::stored_at(kRock, 100, 100), true);
         (void)world::create_item(left, g.view(), support::stored_at(kSurroundingsThing, 300, 1),
                                  rock);
       },
       "(shape 1 at 300, 1, 0): x 300 does not fit a saved record (0 to 255)"},
  };
  for (const Case& c : cases) {
    MapGame g;
    World left = world::empty_world(12);
    c.change(g, left);
    const auto s = g.save({&left});
    if (c.expected.empty()) {
      EXPECT_FALSE(s.error) << c.name << ": " << *s.error;
      continue;
    }
    ASSERT_TRUE(s.error) << c.name;
    EXPECT_TRUE(s.error->starts_with("item ")) << *s.error;
    EXPECT_NE(s.error->find(c.expected), std::string::npos) << c.name << ": " << *s.error;
  }
}

// NONFIXED.DAT cannot nest anything under an item other than a container:
// on maps other than the current one such an item is left out of the map's
// entry surroundings_whole and listed for the side file, the other items stay.
TEST(SaveOfAnotherMap, LeavesItemsHeldByANonContainerToTheSideFile) {
  MapGame g;
  World left = world::empty_world(12);
  const auto add = [&](std::uint16_t shape, std::int32_t x) {
    return *world::add_item(left, g.view(), support::stored_at(shape, x, 100), true);
  };
  const auto put = [&](ItemNumber holder, std::uint16_t shape) {
    return *world::create_item(left, g.view(), support::stored_at(shape, 1, 1), holder);
  };
  const ItemNumber bag = add(kSurroundingsBag, 100);
  const ItemNumber rock_in_bag = put(bag, kRock);
  put(rock_in_bag, kSurroundingsThing);
  put(add(kSurroundingsBag, 200), kSurroundingsThing);
  const ItemNumber rock = add(kRock, 300);
  put(rock, kSurroundingsThing);
  add(kRock, 400);
  // The current map's object cache carries such contents itself.
  g.put(g.lying(kRock, 1010, 1010), kSurroundingsThing);
  const auto s = g.save({&left});
  ASSERT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.loose, (std::map<std::uint16_t, std::vector<ItemNumber>>{{12, {bag, rock}}}));
  const Bytes entry = surroundings_entry_of(s.entries, "NONFIXED.DAT", 12);
  std::vector<std::uint32_t> shapes;
  for (std::size_t at = 0; at + map::kRecordSize <= entry.size(); at += map::kRecordSize)
    shapes.push_back(map::unpack_item_record(entry.data() + at).shape);
  EXPECT_EQ(shapes, (std::vector<std::uint32_t>{kSurroundingsBag, kSurroundingsThing, kRock}));
}

}  // namespace
