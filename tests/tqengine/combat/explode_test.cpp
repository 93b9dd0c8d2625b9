// Explosions: the direction of the blow each victim takes, who is reached,
// the flame and its bang, the exploding item itself, chains of explosive
// items; and the effect of the item picked at the end of the aimed action.
#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/combat/blast.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace {

constexpr std::uint32_t kCrate = 3;  // light enough to be knocked away
constexpr std::uint32_t kBomb = 4;   // explosive
constexpr std::uint32_t kFlame = 578;
constexpr ItemNumber kBombItem = 300;

// Builds a world with a crate and an explosive that differ only in their type flags. Scripts are
// needed where a test looks at events, processes or requests.
Game blast_game(bool scripts = false) {
  support::GameBuilder b;
  b.shape(kCrate, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 5})
      .shape(kBomb, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 5});
  if (scripts) b.scripts();
  Game g = b.build();
  // The table is indexed by shape and ends at the bomb, so the flame, shape 578, has no entry and
  // does not explode here. Byte 5 with mask 0x20 is bit 5 * 8 + 5 = 45.
  g.data->type_flags.resize(kBomb + 1);
  g.data->type_flags[kBomb][5] = 0x20;  // bit 45 of the type word
  return g;
}

ItemNumber crate(Game& g, ItemNumber n, std::int32_t x, std::int32_t y, std::int32_t z = 0) {
  return support::lay(g, g.world, n, support::stored_at(kCrate, x, y, z));
}

// The velocity a knocked-away item took; none when it was not struck.
std::optional<WorldPoint> knock_of(const Game& g, ItemNumber n) {
  // Being in the list of moving items is how these tests tell that a blast struck something, so
  // the crates have to be light enough to be moved.
  for (const MovingItem& m : g.moving_items.list)
    if (m.item == n) return WorldPoint{m.vx, m.vy, m.vz};
  return std::nullopt;
}

// What a blow from the direction does to a crate.
WorldPoint knock_from(std::uint8_t direction) {
  // Direction 0 points to smaller y, and the numbers go round by eighths through larger x.
  // Direction 3 gives {16, 16, 16}: a diagonal blow has the full 16 on both axes, and each blow
  // also lifts by 16.
  static constexpr std::int32_t kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int32_t kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  return {16 * kDx[direction], 16 * kDy[direction], 16};
}

TEST(BlastDirection, FollowsTheEightSectorsAndTheirBoundaries) {
  struct Case {
    std::int32_t dx, dy;
    std::uint8_t direction;
  };
  // A diagonal is chosen when the smaller offset is at least half the larger, with the half
  // rounded down. So (100, 50) is diagonal and (100, 49) is not. For -101 the half is 50, which an
  // offset of 50 still meets; for -102 it is 51, which it does not. The last two cases use the
  // extremes of 32 bits, where negating the lowest value would overflow.
  const Case cases[] = {
      {100, 0, 2},
      {-100, 0, 6},
      {0, 100, 4},
      {0, -100, 0},
      {100, 100, 3},
      {100, -100, 1},
      {-100, -100, 7},
      {-100, 100, 5},
      {0, 0, 1},
      {-1, 0, 1},
      {1, 0, 1},  // at |dx| = 1 the halving leaves no room for the east sector
      {2, 0, 2},
      {-2, 0, 6},
      {100, 50, 3},
      {100, 49, 2},
      {50, 100, 3},
      {49, 100, 4},
      {-100, 50, 5},
      {-101, 50, 5},
      {-102, 50, 6},
      {-50, -100, 7},
      {-49, -100, 0},
      {2147483647, -2147483647 - 1, 1},
      {-2147483647 - 1, 0, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(combat::blast_direction(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
}

// The crates lie on different sides of the blast and at its height limits. The direction is taken
// from the blast to the victim, so a crate at larger x is pushed further that way, and one on the
// same spot gets direction 1.
TEST(Explode, StrikesEachItemAroundFromTheBlastsDirection) {
  Game g = blast_game();
  support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
  crate(g, 301, 1100, 1000);
  crate(g, 302, 1000, 900);
  crate(g, 303, 1100, 1100);
  crate(g, 304, 1000, 1000);
  crate(g, 305, 1000, 1000, 161);
  // The height limit is inclusive on both sides: 160 above and 160 below are struck, 161 is not.
  crate(g, 306, 1000, 1000, 160);
  crate(g, 307, 1000, 1000, -160);
  crate(g, 308, 1200, 1000);  // beyond the square's reach
  // Read after everything is laid, so the count of draws at the end covers the explosion alone.
  const std::uint32_t seed = g.world.rng.state;
  combat::explode(g, kBombItem, false);
  EXPECT_EQ(knock_of(g, 301), knock_from(2));
  EXPECT_EQ(knock_of(g, 302), knock_from(0));
  EXPECT_EQ(knock_of(g, 303), knock_from(3));
  EXPECT_EQ(knock_of(g, 304), knock_from(1));
  EXPECT_EQ(knock_of(g, 305), std::nullopt) << "161 above the blast";
  EXPECT_EQ(knock_of(g, 306), knock_from(1));
  EXPECT_EQ(knock_of(g, 307), knock_from(1));
  EXPECT_EQ(knock_of(g, 308), std::nullopt);
  EXPECT_EQ(knock_of(g, kBombItem), std::nullopt) << "the exploding item is left out";
  EXPECT_EQ(g.world.rng.state, support::state_after(seed, 1 + 7))
      << "one draw for the bang, one for each victim: the six crates and the new flame";
}

TEST(Explode, LeavesAFlameWithATimerWhereTheItemStood) {
  Game g = blast_game();
  support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000, 24));
  combat::explode(g, kBombItem, false);
  ASSERT_EQ(g.timers.item_timers.size(), 1u);
  const ItemTimer& t = g.timers.item_timers[0];
  // The flame's number is not known beforehand, so it is copied into the expected timer. The
  // lookup that follows is what checks that it names a real item at the blast's place and height.
  EXPECT_EQ(t, (ItemTimer{20, 34, 20, 1, 1, 0, 0, t.item}));
  const Item* flame = world::find(g.world, t.item);
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->stored, (StoredItem{.x = 1000,
                                       .y = 1000,
                                       .z = 24,
                                       .shape = kFlame,
                                       .frame = 20,
                                       .flags = itemflag::kTemporary}));
  EXPECT_NE(world::find(g.world, kBombItem), nullptr) << "kept without the destroy flag";
}

TEST(Explode, WithScriptsBangsWithOneOfTwoSoundsAndGivesTheFlameAProcess) {
  for (const std::uint16_t sound : {31, 158}) {
    Game g = blast_game(true);
    // The bang takes the first draw of the explosion, and its lowest bit picks the sound: 0 gives
    // 31 and 1 gives 158. The search finds a seed for the sound wanted in this round.
    g.world.rng.state =
        support::seed_where([&](XorShift32& r) { return (r.next() & 1) == (sound == 158); });
    support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
    combat::explode(g, kBombItem, false);
    const std::vector<GameEvent> events = game::take_events(g);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (GameEvent{GameEvent::Sound{.sound = sound}}))
        << "no item: heard everywhere";
    ASSERT_EQ(g.timers.item_timers.size(), 1u);
    // The timer holds the pid of the flame's process, and the process must still be running when
    // the explosion returns.
    const Process* p = vm::find(g.scripts->machine, g.timers.item_timers[0].pid);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->finished);
  }
}

// Destroying the bomb lets its contents fall to the ground. If the blast looked for victims before
// that, the crate would still be inside and would not be struck.
TEST(Explode, WithDestroyRemovesTheItemFirstSoItsContentsAreStruckToo) {
  Game g = blast_game();
  support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
  const ItemNumber inside = support::put(g, g.world, kBombItem, support::stored_at(kCrate, 5, 5));
  combat::explode(g, kBombItem, true);
  EXPECT_EQ(world::find(g.world, kBombItem), nullptr);
  ASSERT_NE(world::find(g.world, inside), nullptr);
  EXPECT_TRUE(knock_of(g, inside).has_value()) << "it fell to the ground before the blast struck";
}

// Goes through the request queue instead of calling explode. The flag decides only whether the
// bomb survives; the blow and the flame are the same for both values.
TEST(Explode, IsWhatAnExplodeRequestDoesWithItsFlagAsTheDestroyFlag) {
  for (const std::uint8_t flag : {0, 1}) {
    Game g = blast_game(true);
    support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
    crate(g, 301, 1100, 1000);
    requests::append(g.scripts->machine.requests, ScriptRequest::Explode{flag, kBombItem});
    game::TickScratch scratch;
    ASSERT_TRUE(game::carry_out_requests(g, scratch));
    EXPECT_EQ(world::find(g.world, kBombItem) == nullptr, flag == 1);
    EXPECT_EQ(knock_of(g, 301), knock_from(2));
    EXPECT_EQ(g.timers.item_timers.size(), 1u);
  }
}

// Number 999 was never laid. The explosion must stop before its first draw, since even a bang
// without a place would change the generator's state.
TEST(Explode, OfAnItemNotInTheWorldDoesNothing) {
  Game g = blast_game();
  crate(g, 301, 1100, 1000);
  const std::uint32_t seed = g.world.rng.state;
  combat::explode(g, 999, true);
  EXPECT_TRUE(g.moving_items.list.empty());
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_EQ(g.world.rng.state, seed);
}

TEST(Explode, SetsOffTheExplosiveItemsItReaches) {
  Game g = blast_game();
  support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
  support::lay(g, g.world, 301, support::stored_at(kBomb, 1100, 1000));
  // The crate is 250 from the first bomb and 150 from the second. A crate 200 away was out of
  // reach in the earlier test, so this one can only be moved by the second bomb going off.
  crate(g, 302, 1250, 1000);  // reached only by the second blast
  combat::explode(g, kBombItem, true);
  EXPECT_EQ(world::find(g.world, 301), nullptr);
  EXPECT_EQ(knock_of(g, 302), knock_from(2));
  EXPECT_EQ(g.timers.item_timers.size(), 2u);
}

// Runs the work on a thread of its own with a stack of 1 MiB, far less
// than a chain of thousands of nested blasts would need.
void on_small_stack(void (*work)(Game&), Game& g) {
  // Carries the function and the game through the single pointer a thread can be given. It lives
  // on the caller's stack, which is sound because the caller waits in pthread_join before
  // returning. The waiting also means that the game is never used by two threads at once.
  struct Call {
    void (*work)(Game&);
    Game* g;
  } call{work, &g};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  auto* c = static_cast<Call*>(p);
                  c->work(*c->g);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Each bomb is 100 from the next, so one blast sets off the following one down the whole row. The
// chain must put part of the work in a queue instead of nesting without limit. The 3000 timers
// expected also mean that the cap on timers may not be lower than that.
TEST(Explode, ALongRowOfExplosivesGoesOffWithoutExhaustingTheStack) {
  Game g = blast_game();
  constexpr int kRow = 3000;
  for (int i = 0; i < kRow; ++i)
    support::lay(g, g.world, static_cast<ItemNumber>(kBombItem + i),
                 support::stored_at(kBomb, 1000 + 100 * i, 1000));
  on_small_stack([](Game& game) { combat::explode(game, kBombItem, true); }, g);
  for (int i = 0; i < kRow; ++i)
    ASSERT_EQ(world::find(g.world, static_cast<ItemNumber>(kBombItem + i)), nullptr) << i;
  EXPECT_EQ(g.timers.item_timers.size(), static_cast<std::size_t>(kRow));
}

TEST(Explode, AHeapOfExplosivesQueuesEachWaitingOneOnce) {
  // Every blast reaches every bomb of the heap, so each bomb past the
  // nesting limit is struck by many blasts before its own turn comes.
  Game g = blast_game();
  constexpr int kHeap = 120;
  // The bombs form a grid of 10 by 12 with a spacing of 1; number 37, for instance, lies at (1007,
  // 1003). The whole heap therefore fits inside the reach of any one blast.
  for (int i = 0; i < kHeap; ++i)
    support::lay(g, g.world, static_cast<ItemNumber>(kBombItem + i),
                 support::stored_at(kBomb, 1000 + i % 10, 1000 + i / 10));
  combat::explode(g, kBombItem, true);
  for (int i = 0; i < kHeap; ++i)
    ASSERT_EQ(world::find(g.world, static_cast<ItemNumber>(kBombItem + i)), nullptr) << i;
  // A bomb struck by many blasts must still explode once. A second explosion would leave an extra
  // flame, and a second place in the queue would push the count past the number of bombs.
  EXPECT_EQ(g.timers.item_timers.size(), static_cast<std::size_t>(kHeap)) << "one flame each";
  EXPECT_LE(combat::last_chain_queued(), static_cast<std::size_t>(kHeap));
}

TEST(Explode, AFlameThatIsItselfExplosiveEndsItsChainAtTheMostTimers) {
  // Each blast's flame is struck by that blast and blows up in turn, leaving
  // a new flame: only the cap on running timers ends the chain.
  Game g = blast_game();
  // The flame's shape lies beyond the end of the table made by blast_game, so the table has to
  // grow before the flag can be set.
  g.data->type_flags.resize(kFlame + 1);
  g.data->type_flags[kFlame][5] = 0x20;
  support::lay(g, g.world, kBombItem, support::stored_at(kBomb, 1000, 1000));
  combat::explode(g, kBombItem, true);
  // The chain stops exactly at the cap. The last timer stays in the list although its flame is
  // gone, so a timer's item cannot be assumed to exist.
  EXPECT_EQ(g.timers.item_timers.size(), game::timers::kMaxItemTimers);
  EXPECT_EQ(world::find(g.world, g.timers.item_timers.back().item), nullptr)
      << "the last flame went off too";
}

// --- The targeted effect -----------------------------------------------------

constexpr std::uint32_t kExplodePeasant = 707;
constexpr std::uint32_t kExplodeSkeleton = 119;  // undead
constexpr std::uint32_t kExplodeGhost = 411;     // undead
constexpr std::uint32_t kCharm = 289;

// Lays the Avatar at (1000, 1000), because the effect needs one in the world and measures its
// reach from there. The positions in the tests below are chosen as distances from that point.
Game pick_game(bool scripts = false) {
  support::GameBuilder b;
  b.shape(1, {.x_size = 2, .y_size = 2, .z_size = 8});
  if (scripts) b.scripts();
  Game g = b.build();
  support::lay(g, g.world, kAvatar, [] {
    StoredItem s = support::stored_at(1, 1000, 1000);
    s.npc = kAvatar;
    return s;
  }());
  return g;
}

// The number n must be a valid index into npc_stats, and the stats are set after the actor is
// laid. Hit points matter twice: they are what the actor can lose and, for the picked one, the
// strength of the strike.
ItemNumber explode_actor(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x, std::int32_t y,
                         std::int16_t hit_points) {
  StoredItem s = support::stored_at(shape, x, y);
  s.npc = n;
  support::lay(g, g.world, n, s);
  g.npc_stats[n].hit_points = hit_points;
  g.npc_stats[n].strength = 10;
  return n;
}

// One draw decides, and a remainder of 0 by 10 is the lucky one. The damage equals the pick's own
// hit points, 12 - 12 = 0, so a strike kills. A miss ends there without drawing for a flash.
TEST(TargetedEffect, StrikesALivingPickOnceInTenWithItsOwnHitPoints) {
  for (const bool lucky : {true, false}) {
    Game g = pick_game();
    g.world.rng.state =
        support::seed_where([&](XorShift32& r) { return (r.next() % 10 == 0) == lucky; });
    const std::uint32_t seed = g.world.rng.state;
    explode_actor(g, 10, kExplodePeasant, 1100, 1000, 12);
    combat::targeted_effect(g, 10);
    EXPECT_EQ(g.npc_stats[10].dead, lucky);
    if (!lucky) {
      EXPECT_EQ(g.npc_stats[10].hit_points, 12);
      EXPECT_EQ(g.world.rng.state, support::state_after(seed, 1)) << "one draw, no flash";
    }
  }
}

TEST(TargetedEffect, PassesOverPicksItCannotHurt) {
  struct Case {
    const char* what;
    void (*prepare)(Game&);
    ItemNumber pick;
  };
  const Case cases[] = {
      {"dead", [](Game& g) { g.npc_stats[10].dead = true; }, 10},
      {"immortal", [](Game& g) { g.npc_stats[10].immortal = true; }, 10},
      {"unhurt", [](Game& g) { g.npc_stats[10].flag_a0 = true; }, 10},
      {"the Avatar", [](Game&) {}, kAvatar},
      {"no such item", [](Game&) {}, 11},
      {"not an actor", [](Game& g) { support::lay(g, g.world, 300, support::stored_at(2, 0, 0)); },
       300},
      {"no Avatar", [](Game& g) { world::remove_item(g.world, kAvatar); }, 10},
      {"beyond the stats", [](Game& g) { g.npc_stats.resize(10); }, 10},
  };
  for (const Case& c : cases) {
    Game g = pick_game();
    // The seed is one that would strike, so a pick that wrongly passed the checks would lose its
    // hit points and also change the generator's state.
    g.world.rng.state = support::seed_where([](XorShift32& r) { return r.next() % 10 == 0; });
    explode_actor(g, 10, kExplodePeasant, 1100, 1000, 12);
    // Read before the case is prepared, so the preparation itself must not draw either.
    const std::uint32_t seed = g.world.rng.state;
    c.prepare(g);
    combat::targeted_effect(g, c.pick);
    EXPECT_EQ(g.world.rng.state, seed) << c.what << ": no draw";
    // One case cuts the table to ten entries, leaving no index 10 to look at.
    if (g.npc_stats.size() > 10) EXPECT_EQ(g.npc_stats[10].hit_points, 12) << c.what;
  }
}

// Picking an undead spreads the strike to the living undead within 768 of the Avatar, each losing
// the 30 hit points of the pick. So 100 becomes 70 and 90 becomes 60. The actor at x 1700 is 700
// away and is struck; the one at 1800 is 800 away and is not.
TEST(TargetedEffect, AnUndeadPickStrikesEveryLivingUndeadAroundTheAvatar) {
  Game g = pick_game(true);
  explode_actor(g, 20, kExplodeSkeleton, 1200, 1000, 30);
  explode_actor(g, 21, kExplodeSkeleton, 1700, 1000, 100);
  explode_actor(g, 22, kExplodeGhost, 1000, 1600, 90);
  explode_actor(g, 23, kExplodeSkeleton, 1800, 1000, 100);  // beyond 768
  explode_actor(g, 24, kExplodePeasant, 1100, 1100, 50);    // not undead
  explode_actor(g, 25, kExplodeSkeleton, 1100, 900, 40);
  g.npc_stats[25].dead = true;
  // The charm lies 1300 from the ghost and 1900 from the Avatar, and still counts as near. Its
  // frame going from 0 to 1 shows that it reacted.
  support::lay(g, g.world, 300, support::stored_at(kCharm, 1000, 2900));
  combat::targeted_effect(g, 20);
  EXPECT_TRUE(g.npc_stats[20].dead) << "struck with its own hit points";
  EXPECT_EQ(g.npc_stats[21].hit_points, 70);
  EXPECT_EQ(g.npc_stats[22].hit_points, 60);
  EXPECT_EQ(g.npc_stats[23].hit_points, 100);
  EXPECT_EQ(g.npc_stats[24].hit_points, 50);
  EXPECT_EQ(g.npc_stats[25].hit_points, 40);
  EXPECT_EQ(world::find(g.world, 300)->stored.frame, 1u) << "a ghost was struck near the charm";
  ASSERT_FALSE(g.timers.item_timers.empty());
  // The spark's timer is the newest one, so it is read from the back of the list. Its item lies
  // where the ghost stands, not at the charm or the Avatar.
  const ItemTimer& spark = g.timers.item_timers.back();
  EXPECT_EQ(spark, (ItemTimer{0, 9, 0, 1, 1, 0, 0, spark.item}));
  const Item* at = world::find(g.world, spark.item);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->stored.shape, 480u);
  EXPECT_EQ((WorldPoint{at->stored.x, at->stored.y}), (WorldPoint{1000, 1600}));
  const std::vector<GameEvent> events = game::take_events(g);
  ASSERT_FALSE(events.empty());
  // The thunder must be the last event and be tied to the Avatar. Which of its three sounds is
  // played is left open, as no seed is fixed here.
  const auto* thunder = std::get_if<GameEvent::Sound>(&events.back().body);
  ASSERT_NE(thunder, nullptr) << "the flash ends with thunder";
  EXPECT_EQ(thunder->item, kAvatar);
  EXPECT_TRUE(thunder->sound == 91 || thunder->sound == 94 || thunder->sound == 96);
}

// The pick stands 900 from the Avatar and so is itself out of reach. With nobody to strike, the
// charm keeps its frame and there is neither an event nor a draw.
TEST(TargetedEffect, AnUndeadPickWithNoUndeadInReachDoesNothing) {
  Game g = pick_game(true);
  explode_actor(g, 20, kExplodeSkeleton, 1900, 1000, 30);
  support::lay(g, g.world, 300, support::stored_at(kCharm, 1000, 1200));
  const std::uint32_t seed = g.world.rng.state;
  combat::targeted_effect(g, 20);
  EXPECT_EQ(g.npc_stats[20].hit_points, 30);
  EXPECT_EQ(world::find(g.world, 300)->stored.frame, 0u);
  EXPECT_TRUE(game::take_events(g).empty()) << "no flash";
  EXPECT_EQ(g.world.rng.state, seed);
}

// The same ghost as before, 600 from the Avatar, dies from its own 90 hit points. With no charm
// laid, shape 480 must not appear, so the spark depends on the charm and not on the ghost's death
// alone.
TEST(TargetedEffect, AGhostStruckWithNoCharmNearLeavesNoSpark) {
  Game g = pick_game();
  explode_actor(g, 22, kExplodeGhost, 1000, 1600, 90);
  combat::targeted_effect(g, 22);
  EXPECT_TRUE(g.npc_stats[22].dead);
  for (const ItemTimer& t : g.timers.item_timers)
    EXPECT_NE(world::find(g.world, t.item)->stored.shape, 480u);
}

}  // namespace
