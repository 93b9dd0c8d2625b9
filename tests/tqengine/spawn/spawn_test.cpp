// New creatures: the free NPC numbers, making a creature, monster eggs,
// spawners and their bursting young, and fallen creatures coming back.
#include "tqengine/src/spawn/creatures.hpp"
#include "tqengine/src/spawn/hatch.hpp"
#include "tqengine/src/spawn/tick_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/world_builder.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

constexpr std::uint16_t kGhoul = 142;  // 35-50 hit points, dexterity 14-16
constexpr std::uint16_t kBare = 5;     // no creature type
constexpr std::uint16_t kWall = 6;
constexpr std::uint32_t kAvatarShape = 1;

// Pass scripts = true when a test reads g.scripts or queues a script request, since the script
// machine hangs off that pointer. kBare gets no shape entry here. The wall and the ghoul share
// flag 0x0002, which the spawner and the burster lack.
Game spawn_game(bool scripts = false) {
  support::GameBuilder b;
  b.shape(kWall, {.flags = 0x0002, .x_size = 4, .y_size = 4, .z_size = 4})
      .shape(kGhoul, {.flags = 0x0002, .x_size = 1, .y_size = 1, .z_size = 2})
      .shape(spawn::kSpawner, {.x_size = 1, .y_size = 1, .z_size = 2})
      .shape(spawn::kBurster, {.x_size = 1, .y_size = 1, .z_size = 1});
  if (scripts) b.scripts();
  Game g = b.build();
  // A fixed seed makes the random sequence repeatable, so a test can copy the generator and work
  // out the draws in advance.
  g.world.rng.state = 0x2468ACE;
  return g;
}

// Lays the record under number n and writes the same n into its npc field, so the item is a
// creature and not a plain object. Flags let a test lay a discarded or temporary holder.
ItemNumber creature(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x, std::int32_t y,
                    std::int32_t z = 0, std::uint16_t flags = 0) {
  StoredItem s = support::stored_at(shape, x, y, z, flags);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

// Both ends are included: for 35 to 50 it takes next() % 16 and adds 35. It uses up exactly one
// draw and advances the generator passed in, so calls must follow the order in which the engine
// draws.
std::uint32_t draw_between(XorShift32& r, std::uint32_t low, std::uint32_t high) {
  return low + r.next() % (high - low + 1);
}

// Number 7 is the one under test. A holder blocks it unless bit 0x0800 is set as well as 0x0080,
// and one live holder in any loaded world is enough to block it, even if the current map's holder
// is discarded.
TEST(FreeNpcNumbers, AreThoseNoLoadedWorldStillUses) {
  struct Case {
    const char* what;
    std::uint16_t flags_here;   // 0xFFFF: not held here
    std::uint16_t flags_there;  // in a map left earlier; 0xFFFF: not held there
    bool free;
  };
  const Case cases[] = {
      {"held by nobody", 0xFFFF, 0xFFFF, true},
      {"live here", 0x0000, 0xFFFF, false},
      {"discarded here", 0x0880, 0xFFFF, true},
      {"temporary but not discarded", 0x0080, 0xFFFF, false},
      {"discarded here, live on another map", 0x0880, 0x0000, false},
      {"discarded everywhere", 0x0880, 0x0880, true},
  };
  for (const Case& c : cases) {
    Game g = spawn_game();
    World& there = support::left_map(g, 9);
    if (c.flags_here != 0xFFFF) creature(g, 7, kBare, 100, 100, 0, c.flags_here);
    if (c.flags_there != 0xFFFF)
      support::lay(g, there, 7, support::stored_at(kBare, 100, 100, 0, c.flags_there));
    const std::vector<std::uint16_t> numbers = spawn::free_npc_numbers(g);
    EXPECT_EQ(std::ranges::find(numbers, 7) != numbers.end(), c.free) << c.what;
    // Nothing but 7 is ever held in these cases, so 2 and 254 are free each time and mark the two
    // ends of the range.
    EXPECT_EQ(numbers.front(), 2) << c.what;
    EXPECT_EQ(numbers.back(), 254) << c.what << ": 1 and 255 are never handed out";
    EXPECT_TRUE(std::ranges::is_sorted(numbers)) << c.what;
  }
}

// With no world holding number 7, the object cache decides. A record on a map that is not loaded
// keeps the number, because that creature may still be met there. A loaded map would show its
// creature, so a cached record with a position and no live holder frees the number.
TEST(FreeNpcNumbers, ANumberNoWorldHoldsFollowsItsCachedRecord) {
  struct Case {
    const char* what;
    std::uint16_t at;  // both words of the position
    std::uint8_t map;
    std::uint16_t flags;
    bool free;
  };
  const Case cases[] = {
      {"cached on a map not loaded", 100, 9, 0, false},
      {"cached on the current map with a position", 100, 3, 0, true},
      {"cached on the current map without a position", 0, 3, 0, false},
      {"cached on a map left earlier", 100, 8, 0, true},
      {"cached as discarded", 100, 9, 0x0880, true},
  };
  for (const Case& c : cases) {
    Game g = spawn_game();
    // Map 8 counts as loaded from here on and map 9 does not. That is the sole difference between
    // the first case and the fourth.
    support::left_map(g, 8);
    support::ObjectCacheWriter cache;
    // Both position words get the same value, so 0 stands for a record without a position.
    cache.slot(
        7, {.first = c.at, .second = c.at, .shape = kBare, .flags = c.flags, .map_array = c.map});
    g.data->object_cache = cache.cache();
    const std::vector<std::uint16_t> numbers = spawn::free_npc_numbers(g);
    EXPECT_EQ(std::ranges::find(numbers, 7) != numbers.end(), c.free) << c.what;
  }
}

// Number 2 is occupied, so the new creature must get 3. The expected stats come from a copy of the
// generator, drawn in the engine's order: direction, hit points, dexterity.
TEST(CreateCreature, TakesTheFirstFreeNumberAndDrawsItsStatsFromItsType) {
  Game g = spawn_game();
  creature(g, 2, kBare, 50, 50);
  // This is a copy, so drawing from it leaves the game's own generator where it was.
  XorShift32 draws = g.world.rng;
  // The direction itself is not compared, but its draw has to be taken first. Without it the hit
  // points would be predicted from the wrong random number.
  const std::uint32_t dir = draws.next() & 7;
  const std::uint32_t hp = draw_between(draws, 35, 50);
  const std::uint32_t dex = draw_between(draws, 14, 16);

  const spawn::Made made = spawn::create_creature(g, kGhoul, {300, 400, 8});
  ASSERT_EQ(made, (spawn::Made{true, 3}));
  const Item* it = world::find(g.world, 3);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->off_map, 0);
  // Flags 0x00C2 include 0x0080, the temporary bit of the free-number cases, but not 0x0800, so
  // the new creature holds its number.
  EXPECT_EQ(it->stored, (StoredItem{.x = 300,
                                    .y = 400,
                                    .z = 8,
                                    .shape = kGhoul,
                                    .frame = 0,
                                    .flags = 0x00C2,
                                    .quality = 0,
                                    .npc = 3,
                                    .link = 0,
                                    .npc_array = 3,
                                    .map_array = 3}));
  const NpcStats& s = g.npc_stats[3];
  EXPECT_EQ(s.hit_points, static_cast<std::int16_t>(hp));
  EXPECT_EQ(s.dexterity, dex);
  EXPECT_FALSE(s.dead);
  // Equal states after the call show that the engine took as many draws as the copy, no more and
  // no fewer.
  EXPECT_EQ(g.world.rng.state, draws.state) << "direction, hit points, dexterity: three draws";
  (void)dir;
}

// The fourth argument fixes the direction, which saves that draw, and a shape without a type has
// no ranges to draw from. The stats then fall back to 1 hit point and dexterity 10, and what an
// earlier holder left is wiped.
TEST(CreateCreature, WithoutATypeOrWithAGivenDirectionDrawsLess) {
  Game g = spawn_game();
  g.npc_stats[2].mana = 40;  // left from an earlier holder of the number
  const std::uint32_t before = g.world.rng.state;
  ASSERT_TRUE(spawn::create_creature(g, kBare, {10, 10, 0}, 3).made);
  EXPECT_EQ(g.world.rng.state, before) << "no direction draw, no type";
  EXPECT_EQ(g.npc_stats[2].hit_points, 1);
  EXPECT_EQ(g.npc_stats[2].dexterity, 10);
  EXPECT_EQ(g.npc_stats[2].mana, 0);
}

// A discarded holder frees its number but its record is still there, in two worlds here. Creating
// the new holder must remove both, or number 2 would name two creatures once the other map is in
// use again.
TEST(CreateCreature, ClearsADiscardedHolderOfTheNumberEverywhere) {
  Game g = spawn_game();
  World& there = support::left_map(g, 9);
  support::lay(g, there, 2, support::stored_at(kBare, 60, 60, 0, 0x0880));
  const ItemNumber pack = support::put(g, there, 2, support::stored_at(kBare, 0, 0));
  creature(g, 2, kBare, 70, 70, 0, 0x0880);
  ASSERT_TRUE(spawn::create_creature(g, kBare, {10, 10, 0}, 0).made);
  EXPECT_EQ(world::find(there, 2), nullptr);
  EXPECT_EQ(world::find(there, pack), nullptr) << "its contents go with it";
  ASSERT_NE(world::find(g.world, 2), nullptr);
  // The old holder stood at x 70, so 10 proves that this is the new record.
  EXPECT_EQ(world::find(g.world, 2)->stored.x, 10);
}

// Numbers 2 to 254 make 253 creatures, set 32 units apart. The failed call must leave the random
// state alone too, so that a full table does not shift later draws.
TEST(CreateCreature, MakesNothingWhenEveryNumberIsTaken) {
  Game g = spawn_game();
  for (ItemNumber n = 2; n <= 254; ++n) creature(g, n, kBare, 32 * n, 100);
  const std::uint32_t before = g.world.rng.state;
  EXPECT_EQ(spawn::create_creature(g, kGhoul, {10, 10, 0}), spawn::Made{});
  EXPECT_EQ(g.world.rng.state, before);
}

// Builds an egg record without laying it in a world. The shape to hatch sits in the low bits of
// quality and the activity in the low bits of map_array. Both get extra bits that the reader must
// mask off: for the ghoul, 142 is 0x8E and quality becomes 0x188E; activity 1 becomes 0x09.
StoredItem egg(std::uint16_t shape, std::uint8_t activity, std::int32_t x = 500,
               std::int32_t y = 500) {
  StoredItem e = support::stored_at(kBare, x, y);
  e.quality = static_cast<std::uint16_t>(shape | 0x1800);  // high bits are not the shape
  e.map_array = static_cast<std::uint8_t>(activity | 0x08);
  return e;
}

// Activity 0 sets the creature wandering, 1 puts it in combat, and 2 leaves it doing neither.
TEST(HatchMonster, TheEggsActivityDecidesWhatTheCreatureDoes) {
  struct Case {
    std::uint8_t activity;
    bool wanders, fights;
  };
  for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
    Game g = spawn_game(true);
    const spawn::Made made = spawn::hatch_monster(g, egg(kGhoul, c.activity));
    ASSERT_TRUE(made.made);
    EXPECT_EQ(world::find(g.world, made.number)->stored.shape, kGhoul);
    EXPECT_EQ(g.wanderers.contains(made.number), c.wanders) << int{c.activity};
    EXPECT_EQ(combat::in_combat(g.world, made.number), c.fights) << int{c.activity};
  }
}

TEST(HatchMonster, MakesNothingForShapeZeroOrASolidShapeBlockedAtTheEgg) {
  Game g = spawn_game();
  // Quality is 0x1800 here, not 0, so this also checks that the high bits are dropped before the
  // test for shape zero.
  EXPECT_EQ(spawn::hatch_monster(g, egg(0, 1)), spawn::Made{});
  support::lay(g, g.world, 400, support::stored_at(kWall, 500, 500));
  EXPECT_EQ(spawn::hatch_monster(g, egg(kGhoul, 1)), spawn::Made{});
  EXPECT_TRUE(spawn::hatch_monster(g, egg(kGhoul, 1, 2000, 2000)).made) << "free ground";
  // The creature got number 2, the first free one, so the two failed hatches left no record
  // behind.
  EXPECT_EQ(world::find(g.world, 2)->stored.x, 2000);
}

// Covers the route from a script: the request waits in the machine's queue until
// carry_out_requests takes it up and hatches the egg it carries.
TEST(HatchMonster, AScriptsRequestMakesItsCreature) {
  Game g = spawn_game(true);
  requests::append(g.scripts->machine.requests, ScriptRequest::Hatch{egg(kGhoul, 1)});
  game::TickScratch scratch;
  game::carry_out_requests(g, scratch);
  ASSERT_NE(world::find(g.world, 2), nullptr);
  EXPECT_TRUE(combat::in_combat(g.world, 2));
}

// A spawner at (2000, 2000) in combat with the Avatar, which stands far off.
struct Spawning : ::testing::Test {
  Game g = spawn_game();
  static constexpr ItemNumber kSpawnerNpc = 20;
  void SetUp() override {
    creature(g, 1, kAvatarShape, 9000, 9000);
    creature(g, kSpawnerNpc, spawn::kSpawner, 2000, 2000);
    combat::set_target(g.world, kSpawnerNpc, 1);
  }
  // Queues one special step for the actor and runs the handler straight away, without the rest of
  // a tick.
  void trigger(ItemNumber actor, std::uint64_t action) {
    g.world.special_steps.push_back({actor, action});
    game::TickScratch scratch;
    spawn::handle_frame_triggers(g, scratch);
  }
  // Counts by shape alone, so dead and distant young are included. Tests must add those to the
  // number they expect.
  std::size_t young() const {
    std::size_t n = 0;
    for (ItemNumber i = 2; i < 256; ++i) {
      const Item* it = world::find(g.world, i);
      n += it != nullptr && it->stored.shape == spawn::kBurster;
    }
    return n;
  }
};

TEST_F(Spawning, FiveYoungNearbyMakeASixthAndSixMakeNone) {
  // The five stand at x 2000 to 3200, y 1000. The last is 1200 and 1000 units off, about 1562 in a
  // straight line, and still counts, while the one at 1537 along a single axis does not. Reach is
  // therefore not straight-line distance.
  for (ItemNumber n = 30; n < 35; ++n) creature(g, n, spawn::kBurster, 2000 + 300 * (n - 30), 1000);
  creature(g, 40, spawn::kBurster, 2000 + 1537, 2000);  // out of reach
  creature(g, 41, spawn::kBurster, 2100, 2000);
  g.npc_stats[41].dead = true;  // dead ones do not count
  trigger(kSpawnerNpc, 7);
  // Five in reach, one out of reach, one dead and the new one.
  ASSERT_EQ(young(), 8u);
  // The Avatar holds 1 and the others start at 20, so the first free number is 2.
  const ItemNumber made = 2;
  const Item* it = world::find(g.world, made);
  ASSERT_NE(it, nullptr);
  // Offsets by facing: 0 points to lower y, 2 to higher x. A spawner facing 2 puts its young at
  // (2032, 2000), and at z 32 whatever the facing.
  const std::int32_t dx[] = {0, 1, 1, 1, 0, -1, -1, -1};
  const std::int32_t dy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const std::uint64_t dir = actors::facing(g.world, g.data->anim, kSpawnerNpc).value_or(0);
  EXPECT_EQ(it->stored.x, 2000 + 32 * dx[dir]);
  EXPECT_EQ(it->stored.y, 2000 + 32 * dy[dir]);
  EXPECT_EQ(it->stored.z, 32);
  EXPECT_EQ(combat::targets(g.world, made).current, 1) << "it fights the spawner's target";

  trigger(kSpawnerNpc, 7);
  EXPECT_EQ(young(), 8u) << "six live young nearby: no more";
}

// The two conditions are tried one at a time: first a live spawner with another action, then the
// right action from a dead one.
TEST_F(Spawning, OnlyTheSpawnActionOfALiveSpawnerSpawns) {
  trigger(kSpawnerNpc, 6);
  EXPECT_EQ(young(), 0u);
  g.npc_stats[kSpawnerNpc].dead = true;
  trigger(kSpawnerNpc, 7);
  EXPECT_EQ(young(), 0u);
}

// The young is 10 and 20 units off in x and y, so dz decides. At dz 96 the straight line is about
// 98.6 units, yet it bursts: the limit holds for each axis, in both directions.
TEST_F(Spawning, YoungBurstWithin96UnitsOfTheAvatar) {
  struct Case {
    std::int32_t dz;
    bool bursts;
  };
  for (const Case c : {Case{96, true}, Case{97, false}, Case{-96, true}}) {
    Game& game = g;
    const ItemNumber n = 50;
    creature(game, n, spawn::kBurster, 9000 + 10, 9000 - 20, c.dz);
    // Timers from earlier cases stay in the list, so the check compares with the count before the
    // trigger.
    const std::size_t timers = game.timers.item_timers.size();
    trigger(n, 3);
    EXPECT_EQ(game.npc_stats[n].dead, c.bursts) << c.dz;
    EXPECT_EQ(game.timers.item_timers.size(), timers + (c.bursts ? 1 : 0)) << "the flame";
    // Number 50 is used again in the next case, so its dead mark and its record must go first.
    game.npc_stats[n] = {};
    world::remove_item(game.world, n);
  }
}

// A ghoul fallen in combat, waiting to come back.
struct ComingBack : ::testing::Test {
  Game g = spawn_game(true);
  static constexpr ItemNumber kFallen = 12;
  void SetUp() override {
    // Flag 0x0100 marks the creature's window as open, which coming back has to clear.
    creature(g, kFallen, kGhoul, 800, 800, 0, 0x0100);
    g.npc_stats[kFallen].dead = true;
    g.npc_stats[kFallen].hit_points = -3;
    // A countdown of 2 comes due on the second step.
    g.timers.revivals.push_back({kFallen, 2});
  }
  void step() {
    game::TickScratch scratch;
    spawn::revive_due(g, scratch);
  }
};

TEST_F(ComingBack, ComesDueAndRisesWithFreshStats) {
  step();
  EXPECT_TRUE(g.npc_stats[kFallen].dead) << "one tick left";
  // Copied after the first step, just before the one that draws. Reviving draws hit points and
  // then dexterity, with no direction draw as in creating.
  XorShift32 draws = g.world.rng;
  const std::uint32_t hp = draw_between(draws, 35, 50);
  const std::uint32_t dex = draw_between(draws, 14, 16);
  step();
  const NpcStats& s = g.npc_stats[kFallen];
  EXPECT_FALSE(s.dead);
  EXPECT_EQ(s.hit_points, static_cast<std::int16_t>(hp));
  EXPECT_EQ(s.dexterity, dex);
  EXPECT_TRUE(combat::in_combat(g.world, kFallen));
  EXPECT_TRUE(g.timers.revivals.empty());
  EXPECT_EQ(world::find(g.world, kFallen)->stored.flags & 0x0100, 0) << "its window closes";
  ASSERT_FALSE(g.scripts->machine.events.empty());
  EXPECT_EQ(g.scripts->machine.events.back(), (GameEvent{GameEvent::CloseGump{kFallen}}));
}

// The countdown runs out in both halves and its entry is dropped, but nothing is revived: first
// because the creature is alive again, then because its item is gone.
TEST_F(ComingBack, LeavesACreatureThatIsNoLongerDeadOrGone) {
  g.npc_stats[kFallen].dead = false;
  g.npc_stats[kFallen].hit_points = 7;
  step();
  step();
  EXPECT_EQ(g.npc_stats[kFallen].hit_points, 7);
  EXPECT_FALSE(combat::in_combat(g.world, kFallen));
  EXPECT_TRUE(g.timers.revivals.empty());

  g.npc_stats[kFallen].dead = true;
  g.timers.revivals.push_back({kFallen, 1});
  world::remove_item(g.world, kFallen);
  step();
  EXPECT_TRUE(g.npc_stats[kFallen].dead);
}

TEST(RefillFreeNpcNumbers, RefillsAnEmptyListAtOnceAndAnyListEveryThirtyTicks) {
  Game g = spawn_game(true);
  game::TickScratch scratch;
  // 31 is not a multiple of 30, so it is the empty list that causes this refill. Numbers 2 to 254
  // give 253 entries.
  g.clock.ticks = 31;
  spawn::refill_free_npc_numbers(g, scratch);
  ASSERT_EQ(g.scripts->machine.free_npc_numbers.size(), 253u);
  // The list is a snapshot: taking number 2 does not remove it until the refill at tick 60.
  creature(g, 2, kBare, 10, 10);
  spawn::refill_free_npc_numbers(g, scratch);
  EXPECT_EQ(g.scripts->machine.free_npc_numbers.front(), 2) << "not yet: the list is full";
  g.clock.ticks = 60;
  spawn::refill_free_npc_numbers(g, scratch);
  EXPECT_EQ(g.scripts->machine.free_npc_numbers.front(), 3);
}

}  // namespace
