// Bringing an NPC that lives elsewhere onto the current map: from a World of
// a map left earlier with what it carries and its last action, or from the
// object cache with the contents the cache links to it.
#include "tqengine/src/travel/bring_here.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

using namespace travel_fixture;

constexpr ItemNumber kNpc = 20;
constexpr WorldPoint kHere{640, 480, 8};
constexpr std::uint16_t kContained = 0x0008;

WorldPoint position(const Item& it) { return {it.stored.x, it.stored.y, it.stored.z}; }

// The shapes inside the item, depth first.
std::vector<std::uint32_t> carried_shapes(const World& w, ItemNumber n) {
  // Each shape goes in before the shapes inside it, so an NPC with a bag that holds a coin gives
  // {kBag, kCoin}. Comparing shapes rather than numbers matters because carried items may be
  // numbered anew in the World they reach.
  std::vector<std::uint32_t> shapes;
  for (const ItemNumber c : contents::children(w, n)) {
    shapes.push_back(world::find(w, c)->stored.shape);
    for (const std::uint32_t inner : carried_shapes(w, c)) shapes.push_back(inner);
  }
  return shapes;
}

TEST(BringHere, TakesTheNpcOutOfAMapLeftWithItsContentsAndLastAction) {
  Game g = bare_game();
  World& seven = stored_map(g, 7, 1);
  npc(g, seven, kNpc, 2000, 7);
  const ItemNumber bag = put(g, seven, kNpc, kBag);
  const ItemNumber coin = put(g, seven, bag, kCoin);
  world::change_actor(seven, kNpc, [](ActorState& s) { s.last_action = 9; });
  // This coin holds an item number in the current World before the NPC arrives, so the bag has to
  // be given a different one.
  const ItemNumber busy = put(g, g.world, npc(g, g.world, 5, 300), kCoin);  // numbers taken here

  travel::bring_here(g, kNpc, kHere);

  const Item* brought = world::find(g.world, kNpc);
  ASSERT_NE(brought, nullptr);
  EXPECT_EQ(position(*brought), kHere);
  EXPECT_EQ(brought->off_map, 0);
  EXPECT_EQ(brought->stored.shape, kNpcShape);
  // The record was laid with map byte 7; on arrival it must name the current map, 3.
  EXPECT_EQ(brought->stored.map_array, 3);
  EXPECT_EQ(carried_shapes(g.world, kNpc), (std::vector<std::uint32_t>{kBag, kCoin}));
  EXPECT_NE(contents::children(g.world, kNpc).front(), busy);
  EXPECT_EQ(actors::last_action(g.world, kNpc), 9u);
  // The other World must lose the NPC and its whole inventory, or the same NPC would exist on two
  // maps at once.
  for (const ItemNumber gone : {kNpc, bag, coin}) EXPECT_EQ(world::find(seven, gone), nullptr);
}

TEST(BringHere, AnNpcWithoutALastActionOnTheOtherMapArrivesWithTheDefault) {
  Game g = bare_game();
  npc(g, stored_map(g, 7, 1), kNpc, 2000, 7);
  // Records are 49 bytes, so 20 * 49 + 7 = 987 bytes just cover the last action of NPC 20 at 985
  // and 986. Read from here it would be 0x1111 instead of the expected 2.
  g.data->npcs = Bytes(kNpc * 49 + 7, 0x11);  // the table's value loses to the other map's
  travel::bring_here(g, kNpc, kHere);
  EXPECT_EQ(actors::last_action(g.world, kNpc), 2u);
  // The default is stored as a value of its own, not merely what the query answers for an empty
  // field.
  EXPECT_TRUE(world::find_actor(g.world, kNpc)->last_action.has_value());
}

// A cache holding NPC 20 on map 5 with a bag holding a coin, and the NPC
// table's record of NPC 20 with last action 0x0B0A.
void cache_npc_on_map_5(Game& g, bool with_table = true) {
  Bytes cache(map::kCacheSize, 0);
  StoredItem s = record(kNpcShape, 3000, 3000);
  s.npc = kNpc;
  // A failed ASSERT in this void helper returns from the helper only; the calling test would go on
  // with no cache set.
  ASSERT_TRUE(map::store_npc(cache, kNpc, s, 5));
  StoredItem coin = record(kCoin, 2, 2);
  coin.flags = kContained;
  StoredItem bag = record(kBag, 1, 1);
  bag.flags = kContained;
  // Contents are linked by container number: 300 lies in NPC 20 and 301 lies in 300. Finding the
  // coin therefore takes a second step, through the bag.
  ASSERT_TRUE(map::store_contained_item(cache, 300, kNpc, bag));
  ASSERT_TRUE(map::store_contained_item(cache, 301, 300, coin));
  ASSERT_TRUE(map::store_contained_item(cache, 302, 77, coin));  // someone else's
  g.data->object_cache = std::move(cache);
  if (with_table) {
    Bytes table(kNpc * 49 + 7, 0);
    // The record of NPC 20 starts at byte 980. Bytes 985 and 986 hold 0x0A and 0x0B, low byte
    // first, which read as 0x0B0A.
    table[kNpc * 49 + 5] = 0x0A;
    table[kNpc * 49 + 6] = 0x0B;
    g.data->npcs = std::move(table);
  }
}

TEST(BringHere, TakesAnNpcOnAnUnloadedMapFromTheObjectCache) {
  Game g = bare_game();
  cache_npc_on_map_5(g);
  travel::bring_here(g, kNpc, kHere);
  const Item* brought = world::find(g.world, kNpc);
  ASSERT_NE(brought, nullptr);
  EXPECT_EQ(position(*brought), kHere);
  EXPECT_EQ(brought->off_map, 0);
  EXPECT_EQ(brought->stored.npc, kNpc);
  EXPECT_EQ(carried_shapes(g.world, kNpc), (std::vector<std::uint32_t>{kBag, kCoin}));
  EXPECT_EQ(actors::last_action(g.world, kNpc), 0x0B0Au);
}

TEST(BringHere, ACachedNpcWithoutATableRecordHasNoLastAction) {
  Game g = bare_game();
  cache_npc_on_map_5(g, false);
  // The table ends after byte 985, so only half of the two-byte value is there. It must count as
  // no record, not as a value made from one byte.
  g.data->npcs = Bytes(kNpc * 49 + 6, 0x11);  // one byte short of the value
  travel::bring_here(g, kNpc, kHere);
  ASSERT_NE(world::find(g.world, kNpc), nullptr);
  // Unlike an NPC taken from another World, this one gets no actor state at all, not even the
  // default last action.
  EXPECT_EQ(world::find_actor(g.world, kNpc), nullptr);
}

TEST(BringHere, RevivesTheNpcsRemovedRecordHere) {
  Game g = bare_game();
  cache_npc_on_map_5(g);
  npc(g, g.world, kNpc, 900);
  // Removal leaves number 20 without a live item in this World, so the NPC does not count as
  // already here and the cache is used.
  world::remove_item(g.world, kNpc);
  travel::bring_here(g, kNpc, kHere);
  const Item* brought = world::find(g.world, kNpc);
  ASSERT_NE(brought, nullptr);
  EXPECT_EQ(position(*brought), kHere);
}

TEST(BringHere, LeavesEverythingAsItIsWhenThereIsNothingToBring) {
  struct Case {
    const char* what;
    ItemNumber n;
    std::uint16_t cached_map;  // 0: no cache
    bool already_here;
  };
  const Case cases[] = {
      {"no cache", kNpc, 0, false},
      {"cached on the current map", kNpc, 3, false},
      {"held by the current World", kNpc, 5, true},
      {"the Avatar", kAvatar, 5, false},
      {"an item number", 300, 5, false},
  };
  for (const Case& c : cases) {
    Game g = bare_game();
    if (c.cached_map != 0) {
      Bytes cache(map::kCacheSize, 0);
      StoredItem s = record(kNpcShape, 3000, 3000);
      // Only numbers below 256 can be NPCs in the cache. For 300 the cache stays empty, and the
      // call must turn the number down.
      s.npc = c.n < 256 ? c.n : 0;
      if (c.n < 256) ASSERT_TRUE(map::store_npc(cache, c.n, s, c.cached_map));
      g.data->object_cache = std::move(cache);
    }
    // Laid off the map at x 900, so that a wrong move to kHere would show in both the position and
    // off_map.
    if (c.already_here) npc(g, g.world, c.n, 900, 0, false);
    // An unchanged record count shows that nothing was added. It would not show an existing record
    // being moved, hence the further checks for the NPC already here.
    const std::size_t records = g.world.items().size();
    travel::bring_here(g, c.n, kHere);
    EXPECT_EQ(g.world.items().size(), records) << c.what;
    if (c.already_here) {
      EXPECT_EQ(world::find(g.world, c.n)->stored.x, 900) << c.what;
      EXPECT_EQ(world::find(g.world, c.n)->off_map, 1) << c.what;
    }
  }
}

TEST(BringHere, TheRequestsProcessIsGatheredEvenWhenNothingCame) {
  Game g = bare_game(true);
  npc(g, stored_map(g, 7, 1), kNpc, 2000, 7);
  requests::append(g.scripts->machine.requests, ScriptRequest::BringHere{kNpc, 12, kHere});
  // NPC 21 is on no map and in no cache. Process 13 must still be gathered, after 12, in the order
  // of the requests.
  requests::append(g.scripts->machine.requests, ScriptRequest::BringHere{kNpc + 1, 13, kHere});
  game::TickScratch scratch;
  ASSERT_TRUE(game::carry_out_requests(g, scratch));
  EXPECT_EQ(scratch.finish, (std::vector<std::uint16_t>{12, 13}));
  EXPECT_NE(world::find(g.world, kNpc), nullptr);
}

}  // namespace
