/*
 * Checks who may attack whom, and what happens to items and creatures that leave the fast area.
 * Arena supplies a small World of NPCs, and the tests change one condition at a time, such as
 * death or a missing stats record. For the leaving tests an item is placed far off at 60000 but
 * marked as inside, so the next run of the events finds it gone from the area.
 */
#include "tqengine/src/game/fast_area.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

constexpr std::uint32_t kPerson = 1;
constexpr std::uint32_t kGhoulShape = 96;

// NPC n stands at x = 100 + n * 10, so 1 is at 110 and 5 at 150. NPC 7 is the one left outside the
// fast area, and 6 the one with shape 96.
struct Arena {
  Arena()
      : g(support::GameBuilder(0)
              .shape(kPerson, {.x_size = 1, .y_size = 1, .z_size = 5})
              .shape(kGhoulShape, {.x_size = 1, .y_size = 1, .z_size = 5})
              .build()) {
    npc(1, kPerson, true);
    npc(5, kPerson, true);
    npc(6, kGhoulShape, true);
    npc(7, kPerson, false);
  }
  void npc(ItemNumber n, std::uint32_t shape, bool fast) {
    StoredItem s;
    s.shape = shape;
    s.x = 100 + n * 10;
    s.y = 100;
    s.npc = n;
    const std::uint32_t i = world::insert_item(g.world, *g.world_data, s, n, true);
    // set_fast_area takes the index that insert_item returned, not the item number.
    world::set_fast_area(g.world, i, fast);
  }
  Game g;
};

TEST(ItemEventCheck, TellsWhoMayAttackWhom) {
  Arena a;
  EXPECT_TRUE(world::item_event_check(a.g, 1, 5));
  EXPECT_TRUE(world::item_event_check(a.g, 6, 5));
  EXPECT_FALSE(world::item_event_check(a.g, 5, 5)) << "nobody attacks itself";
  EXPECT_FALSE(world::item_event_check(a.g, 1, 7)) << "outside the fast area";
  EXPECT_FALSE(world::item_event_check(a.g, 1, 300)) << "not in the World";
  a.g.npc_stats[5].dead = true;
  EXPECT_FALSE(world::item_event_check(a.g, 1, 5)) << "dead";
}

TEST(ItemEventCheck, AFeignedDeathFoolsOnlyShapeNinetySix) {
  Arena a;
  // The same target gives two answers, so the check depends on the attacker's shape as well as on
  // the target.
  a.g.npc_stats[5].feign_death = 900;
  EXPECT_TRUE(world::item_event_check(a.g, 1, 5));
  EXPECT_FALSE(world::item_event_check(a.g, 6, 5));
}

TEST(ItemEventCheck, ANumberPastTheStatsTableHasNoRecordAndCannotBeAttacked) {
  Arena a;
  // Five records cover numbers 0 to 4, so 5 is the first without one, although its item is still
  // in the World.
  a.g.npc_stats.resize(5);
  EXPECT_FALSE(world::item_event_check(a.g, 1, 5));
}

}  // namespace

namespace {

TEST(FastAreaEvents, ATemporaryItemLeavingTheFastAreaIsRemoved) {
  Arena a;
  StoredItem s;
  s.shape = kPerson;
  s.x = 60000;
  s.y = 60000;
  s.flags = 0x0080;
  const std::uint32_t temp = world::insert_item(a.g.world, *a.g.world_data, s, 300, true);
  world::set_fast_area(a.g.world, temp, true);
  // The record is reused, so the flag must be cleared here or 301 would be temporary too.
  s.flags = 0;
  const std::uint32_t kept = world::insert_item(a.g.world, *a.g.world_data, s, 301, true);
  world::set_fast_area(a.g.world, kept, true);
  world::fast_area_events(a.g, combat::actor_down);
  EXPECT_EQ(world::find(a.g.world, 300), nullptr);
  EXPECT_NE(world::find(a.g.world, 301), nullptr);
}

// Creatures made for a while end when they walk out of the fast area, as
// the events run on their own or in the tick: out of play for good and out
// of combat. An ordinary NPC walking out stays where it is.
TEST(FastAreaEvents, ATemporaryCreatureLeavingTheFastAreaIsStruckDown) {
  for (const bool in_tick : {false, true}) {
    Arena a;
    // The two creatures differ in flag 0x0080; both start in combat, so leaving combat can be seen
    // on 8.
    for (const auto& [n, flags] : {std::pair<ItemNumber, std::uint16_t>{8, 0x0080}, {9, 0}}) {
      StoredItem s;
      s.shape = kPerson;
      s.x = 60000;
      s.y = 60000 + n * 10;
      s.npc = n;
      s.flags = flags;
      const std::uint32_t i = world::insert_item(a.g.world, *a.g.world_data, s, n, true);
      world::set_fast_area(a.g.world, i, true);
      combat::set_in_combat(a.g.world, n, true);
    }
    if (in_tick) {
      // The refresh flag makes the tick run the events itself, with no callback passed from here.
      a.g.flags.fast_area_refresh = 1;
      game::tick(a.g);
    } else {
      world::fast_area_events(a.g, combat::actor_down);
    }
    const Item* gone = world::find(a.g.world, 8);
    // Unlike the temporary item 300 above, a struck creature can still be found: its record stays,
    // off the map.
    ASSERT_NE(gone, nullptr) << in_tick;
    EXPECT_NE(gone->off_map, 0) << in_tick;
    // 0x0880 is the 0x0080 it was made with plus 0x0800, added when it is struck down.
    EXPECT_EQ(gone->stored.flags, 0x0880) << in_tick;
    EXPECT_FALSE(combat::in_combat(a.g.world, 8)) << in_tick;
    const Item* kept = world::find(a.g.world, 9);
    ASSERT_NE(kept, nullptr) << in_tick;
    EXPECT_EQ(kept->off_map, 0) << in_tick;
    EXPECT_EQ(kept->stored.flags, 0) << in_tick;
    EXPECT_EQ(kept->fast_area, 0) << in_tick;
  }
}

}  // namespace
