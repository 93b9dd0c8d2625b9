/*
 * Checks how combat::restore_roster rebuilds the set of actors in combat and their combat records.
 * Given true it takes the fighters from the NPC stats; given false it keeps the members already
 * marked in the World. Membership lives in g.world and the records in g.combat_records, keyed by
 * item number, so the tests compare the two separately. The first three tests call restore_roster
 * on a bare Game, while the last reaches it through game::start_world with written map, cache and
 * NPC data.
 */
#include "tqengine/src/combat/roster.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/fixture_data.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace travel_fixture;

constexpr std::uint32_t kChangeling = 357;

// Touches the stats alone, so an actor marked here is in no roster until restore_roster(g, true)
// puts it there.
void fought(Game& g, ItemNumber n, bool dead = false) {
  g.npc_stats[n].flag_b3 = true;
  g.npc_stats[n].dead = dead;
}

TEST(RestoreRoster, FromTheStatsTheLivingFightersOnTheMapRejoin) {
  Game g = bare_game();
  npc(g, g.world, 1, 100);
  fought(g, 1);
  npc(g, g.world, 5, 200);
  fought(g, 5);
  npc(g, g.world, 6, 300);
  fought(g, 6, true);
  npc(g, g.world, 7, 400, 0, false);
  fought(g, 7);
  npc(g, g.world, 8, 500);
  fought(g, 9);  // not in the World
  combat::restore_roster(g, true);
  EXPECT_EQ(combat::actors_in_combat(g.world), (std::vector<ItemNumber>{1, 5}));
  // Two actors rejoin but one record is made: item 1, the Avatar, is a member without a record.
  ASSERT_EQ(g.combat_records.size(), 1u);
  EXPECT_EQ(g.combat_records.at(5), CombatRecord{});
}

// Actor 5 carries the fighting flag but no membership, and with false the flag is ignored.
TEST(RestoreRoster, WithoutTheStatsKeepsTheMembersAndRenewsTheirRecords) {
  Game g = bare_game();
  npc(g, g.world, 1, 100);
  npc(g, g.world, 4, 200);
  npc(g, g.world, 5, 300);
  fought(g, 5);
  combat::set_in_combat(g.world, 1, true);
  combat::set_in_combat(g.world, 4, true);
  game::combat_records::replace(g.combat_records, 4, {.cast_flag = 1, .cast_pid = 33, .wait = 60});
  game::combat_records::replace(g.combat_records, 1, {.wait = 5});
  combat::restore_roster(g, false);
  EXPECT_EQ(combat::actors_in_combat(g.world), (std::vector<ItemNumber>{1, 4}));
  EXPECT_EQ(g.combat_records.at(4), CombatRecord{});
  EXPECT_EQ(g.combat_records.at(1).wait, 5u);  // the Avatar's is not the roster's
}

// The facing is the direction of standing action 2 that holds the actor's frame. Frame 12 stands
// in directions 3 and 6, so the 0x20 mirror flag decides: mirrored actor 2 gets 6, unmirrored
// actor 4 gets 3. Frame 40 is in neither, which leaves the facing empty.
TEST(RestoreRoster, AFreshRecordFacesWhereTheFrameShowsAndMarksAChangeling) {
  Game g = bare_game();
  auto standing = std::make_shared<AnimAction>();
  standing->directions[3] = {{.frame = 12}};
  standing->directions[6] = {{.frame = 12, .frame_flags = 0x20},
                             {.frame = 20, .frame_flags = 0x20}};
  auto shape = std::make_shared<AnimShape>();
  shape->actions[2] = standing;
  g.data->anim.shapes.resize(kChangeling + 1);
  // Both numbers share one shape object, so the changeling mark can come from the shape number
  // alone.
  g.data->anim.shapes[kNpcShape] = shape;
  g.data->anim.shapes[kChangeling] = shape;
  const auto actor = [&](ItemNumber n, std::uint32_t shape_number, std::uint32_t frame,
                         bool mirrored) {
    StoredItem s = record(shape_number, 100 * n);
    s.npc = n;
    s.frame = frame;
    s.flags = mirrored ? 0x20 : 0;
    world::insert_item(g.world, *g.world_data, s, n, true);
    fought(g, n);
  };
  actor(2, kNpcShape, 12, true);
  actor(3, kNpcShape, 20, false);
  actor(4, kNpcShape, 12, false);
  actor(5, kNpcShape, 40, false);
  actor(6, kChangeling, 12, false);
  combat::restore_roster(g, true);
  EXPECT_EQ(g.combat_records.at(2).facing, 6u);
  EXPECT_EQ(g.combat_records.at(3).facing, 6u);  // the mirror is compared only first
  EXPECT_EQ(g.combat_records.at(4).facing, 3u);
  EXPECT_EQ(g.combat_records.at(5).facing, std::nullopt);
  EXPECT_EQ(g.combat_records.at(4).changeling, 0);
  EXPECT_EQ(g.combat_records.at(6).changeling, 1);
}

TEST(StartWorld, AnNpcStoredAsFightingThatIsAliveRejoinsTheCombatMap) {
  namespace s = support::fixture_shape;
  support::MapEntryWriter fixed;
  fixed.item(100, 100, 0, static_cast<std::uint16_t>(s::kFloor));
  support::ObjectCacheWriter cache;
  cache.slot(1, {600, 640, 0, static_cast<std::uint16_t>(s::kAvatar), 0, 0, 0, 0, 0, 0});
  cache.slot(5, {700, 640, 0, static_cast<std::uint16_t>(s::kNpc), 0, 0, 0, 0, 0, 0});
  cache.slot(6, {800, 640, 0, static_cast<std::uint16_t>(s::kNpc), 0, 0, 0, 0, 0, 0});
  support::NpcDataWriter npcs(256);
  npcs.npc(5, {.flags_b = 0x08});
  npcs.npc(6, {.flags_b = 0x18});  // fighting, but dead
  auto g = game::start_world(support::fixture_data_with(fixed, {}, &cache, npcs.table()),
                             std::nullopt, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  ASSERT_NE(world::find(g->world, 5), nullptr);
  // Actor 6 has to be on the map, or its absence from the roster would say nothing about the dead
  // bit: 0x18 is the fighting 0x08 plus 0x10.
  ASSERT_NE(world::find(g->world, 6), nullptr);
  EXPECT_EQ(combat::actors_in_combat(g->world), std::vector<ItemNumber>{5});
  EXPECT_TRUE(g->combat_records.contains(5));
  EXPECT_EQ(g->world.visited, 1);
}

}  // namespace
