// Fireballs: steering and height homing, what each kind does when it waits,
// meets an actor, another fireball or an ordinary item, the burst and its
// fading items, the tick's pass, and the cap on fireballs that multiply.
#include "tqengine/src/fireball/fireballs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

constexpr std::uint32_t kBody = 2;
constexpr std::uint32_t kWall = 30;
constexpr ItemNumber kTarget = 5;
constexpr ItemNumber kBystander = 6;

Game arena() {
  support::GameBuilder b(3);
  b.shape(kBody, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kWall, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 8, .z_size = 8})
      .shape(fireball::kHeadShape,
             {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1})
      .shape(fireball::kBurstShape, {.x_size = 1, .y_size = 1, .z_size = 1})
      .started({3});
  Game g = b.build();
  // Every actor gets the same round numbers, so a test can tell an untouched actor (100) from a
  // hurt one and can bound the damage of one hit.
  for (NpcStats& s : g.npc_stats) {
    s.hit_points = 100;
    s.strength = 10;
    s.dexterity = 10;
  }
  return g;
}

// The number n serves as both the item number and the npc number, so the actor's hit points are
// found at g.npc_stats[n] and its place at record(g, n).
ItemNumber actor(Game& g, ItemNumber n, std::int32_t x, std::int32_t y, std::int32_t z = 0) {
  StoredItem s = support::stored_at(kBody, x, y, z);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

// A fireball of the kind at the point, taken out of the Game's list.
Fireball make(Game& g, std::uint32_t kind, WorldPoint p, ItemNumber target = kTarget,
              std::uint16_t flags = 0) {
  // spawn appends the new fireball at the back of the list. Popping it leaves only its items in
  // the world, so a test steps its own copy by hand, and anything found in the list later was made
  // by that step.
  EXPECT_TRUE(fireball::spawn(g, kind, flags, target, p));
  Fireball f = g.fireballs.list.back();
  g.fireballs.list.pop_back();
  return f;
}

// The lookup is dereferenced unchecked, so the item must still exist. Tests that expect an item to
// be gone call world::find themselves and compare with nullptr.
const StoredItem& record(const Game& g, ItemNumber n) { return world::find(g.world, n)->stored; }

// A true result means the fireball lives on, which includes one that is burning out; false means
// it is finished and its owner must drop it.
bool step(Game& g, Fireball& f, std::vector<ItemNumber>& met) { return fireball::step(f, g, met); }

// --- Steering ----------------------------------------------------------------

TEST(FireballFlight, SteersOneUnitTowardTheTargetInEightDirections) {
  struct Case {
    std::int32_t dx, dy;  // target relative to the head
    std::int32_t vx, vy;
  };
  // The last three rows lie off the eight directions and snap to the nearest one: for (500, 100)
  // the smaller y part is ignored and the velocity is (1, 0), not (1, 1).
  const Case cases[] = {
      {0, -500, 0, -1}, {500, 0, 1, 0},     {0, 500, 0, 1},      {-500, 0, -1, 0},
      {400, 400, 1, 1}, {400, -400, 1, -1}, {-400, 400, -1, 1},  {-400, -400, -1, -1},
      {500, 100, 1, 0}, {100, 500, 0, 1},   {-500, -100, -1, 0},
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kTarget, 3000 + c.dx, 3000 + c.dy);
    Fireball f = make(g, fireball::kHunting, {3000, 3000, 0});
    EXPECT_FALSE(fireball::fly(g, f).blocked);
    EXPECT_EQ(f.vx, c.vx) << c.dx << "," << c.dy;
    EXPECT_EQ(f.vy, c.vy) << c.dx << "," << c.dy;
    // The head has already moved by the new velocity, so fly steers first and moves second. A
    // fireball that starts at rest therefore covers one unit in its first flight.
    EXPECT_EQ(record(g, f.head).x, 3000 + c.vx);
    EXPECT_EQ(record(g, f.head).y, 3000 + c.vy);
  }
}

TEST(FireballFlight, SpeedIsHeldWithin25AndTurnsGradually) {
  Game g = arena();
  actor(g, kTarget, 8000, 3000);
  Fireball f = make(g, fireball::kHunting, {3000, 3000, 0});
  f.vx = -25;
  // Going from -25 to 25 at one unit a flight takes 50 flights; the other ten show that the speed
  // is then held and does not grow. The head drifts back about 300 units while it turns and ends
  // near 3275, well short of the target at 8000.
  for (int i = 0; i < 60; ++i) fireball::fly(g, f);
  EXPECT_EQ(f.vx, 25) << "turned from full speed away to full speed toward";
  EXPECT_EQ(f.vy, 0);
}

TEST(FireballFlight, HomingHeightStaysWithin0And240ReversingAtTheLimits) {
  Game g = arena();
  actor(g, kTarget, 9000, 3000, 200);
  Fireball f = make(g, 7, {3000, 3000, 100}, kTarget, fireball::kHoming);
  EXPECT_EQ(record(g, f.head).z, 135) << "homing fireballs start 35 higher";
  // The head is at 135, so a climb of about 30 a flight covers the 105 units to the ceiling early
  // in the 40 flights.
  f.vz = 30;
  // The check on vz runs only when the head stands exactly at 240. This flag makes the test fail
  // if that never happens, instead of passing without having checked the reversal.
  bool reversed = false;
  for (int i = 0; i < 40; ++i) {
    fireball::fly(g, f);
    const std::int32_t z = record(g, f.head).z;
    ASSERT_GE(z, 0);
    ASSERT_LE(z, 240);
    if (z == 240) {
      EXPECT_LT(f.vz, 0) << "vz reverses at the ceiling";
      reversed = true;
    }
  }
  EXPECT_TRUE(reversed);
}

TEST(FireballFlight, BlockedMovePutsTheHeadBackAndNamesTheBlocker) {
  Game g = arena();
  actor(g, kTarget, 4000, 3000);
  // The wall is laid without an npc number, so it counts as an ordinary item, and it stands
  // between the head and the target.
  const ItemNumber wall = support::lay(g, g.world, 400, support::stored_at(kWall, 3050, 3100));
  Fireball f = make(g, fireball::kHunting, {3000, 3000, 0});
  // Steering toward the target adds one before the move, so the head tries for 3025, meets the
  // wall and must be back at 3000 afterwards.
  f.vx = 24;
  const fireball::Flight flight = fireball::fly(g, f);
  EXPECT_TRUE(flight.blocked);
  EXPECT_EQ(flight.blocker, wall);
  EXPECT_EQ(record(g, f.head).x, 3000);
}

// --- Kinds -------------------------------------------------------------------

TEST(FireballKinds, AWaitingFireballStartsHuntingOnlyWhenTheDrawIsAMultipleOf600) {
  // Both outcomes are run, each from a seed chosen for it, so neither depends on luck.
  for (const bool hunts : {true, false}) {
    Game g = arena();
    actor(g, kTarget, 5000, 3000);
    Fireball f = make(g, fireball::kWaiting, {3000, 3000, 0});
    // The seed is set after make, so that draws made while building cannot shift the sequence. It
    // fixes only the first draw, so the test relies on the hunting draw being the first one the
    // step takes.
    g.world.rng.state =
        support::seed_where([&](XorShift32& r) { return (r.next() % 600 == 0) == hunts; });
    std::vector<ItemNumber> met;
    EXPECT_TRUE(step(g, f, met));
    // The kind is kept in the frame of the head item, not in the Fireball record, so a change of
    // kind is read from the world. set_kind takes the head's item number for the same reason.
    EXPECT_EQ(record(g, f.head).frame, hunts ? fireball::kHunting : fireball::kWaiting);
  }
}

TEST(FireballKinds, AHuntingFireballHurtsItsTargetEvenWhenItBumpsAnotherActor) {
  for (const std::uint32_t kind : {fireball::kHunting, fireball::kHuntingShort}) {
    Game g = arena();
    // The target stands 3000 units away along y while the bystander is right in the path along x.
    // Damage to the target can then only come from the fireball's own target number, not from whom
    // it touched.
    actor(g, kTarget, 3000, 6000);
    actor(g, kBystander, 3100, 3000);
    Fireball f = make(g, kind, {3030, 3000, 0});
    f.vx = 25;
    // A fixed seed makes the damage repeatable. The checks below still accept any loss from 1 to
    // 10 points, so they do not depend on the exact draw.
    g.world.rng.state = 12345;
    std::vector<ItemNumber> met;
    // The step still returns true after the hit: the fireball has begun to burst, and its items
    // need further steps to fade.
    EXPECT_TRUE(step(g, f, met));
    EXPECT_EQ(f.dying, 1) << kind;
    EXPECT_EQ(g.npc_stats[kBystander].hit_points, 100) << kind;
    EXPECT_LT(g.npc_stats[kTarget].hit_points, 100) << kind;
    EXPECT_GE(g.npc_stats[kTarget].hit_points, 100 - 10) << kind;
    EXPECT_EQ(record(g, f.head).shape, fireball::kBurstShape);
  }
}

TEST(FireballKinds, ASplitOnContactFireballStopsDeadForNinetyTicksThenSplits) {
  Game g = arena();
  actor(g, kTarget, 3100, 3000);
  Fireball f = make(g, fireball::kSplitOnContact, {3030, 3000, 0});
  f.vx = 25;
  std::vector<ItemNumber> met;
  EXPECT_TRUE(step(g, f, met));
  EXPECT_EQ(record(g, f.head).frame, fireball::kSplitting);
  EXPECT_EQ(f.pause, 90u);
  EXPECT_EQ(f.vx, 0);
  EXPECT_EQ(f.vy, 0);
  EXPECT_EQ(g.npc_stats[kTarget].hit_points, 100) << "splitting does not hurt";
  // Each step takes one off the pause and does nothing else, so 90 steps bring it to 0 and the
  // split comes on the 91st. The list can serve as the check because make took this fireball out
  // of it.
  for (int i = 0; i < 90; ++i) step(g, f, met);
  EXPECT_TRUE(g.fireballs.list.empty()) << "nothing made while paused";
  EXPECT_EQ(f.pause, 0u);

  // The low bit of the draw picks the kind of the new fireball. An odd draw gives 2 - 1 = 1, which
  // is kHunting; an even one would give 2.
  const std::uint32_t seed = support::seed_where([](XorShift32& r) { return (r.next() & 1) == 1; });
  g.world.rng.state = seed;
  step(g, f, met);
  ASSERT_EQ(g.fireballs.list.size(), 1u);
  const Fireball& made = g.fireballs.list.front();
  // The new fireball goes for the Avatar and does not inherit the splitter's target, which was
  // kTarget.
  EXPECT_EQ(made.target, kAvatar);
  EXPECT_EQ(record(g, made.head).frame, fireball::kHunting) << "2 - (r & 1) with r odd";
  // A splitter falls back to waiting once it has split, so it makes one fireball and not one on
  // every step.
  EXPECT_EQ(record(g, f.head).frame, fireball::kWaiting);
}

TEST(FireballKinds, OtherKindsBounceOffActors) {
  Game g = arena();
  actor(g, kTarget, 3100, 3000);
  Fireball f = make(g, 7, {3030, 3000, 0});
  f.vx = 24;
  std::vector<ItemNumber> met;
  step(g, f, met);
  EXPECT_EQ(f.vx, -25) << "steered to 25, then reversed";
  EXPECT_EQ(f.dying, 0);
  EXPECT_EQ(g.npc_stats[kTarget].hit_points, 100);
}

TEST(FireballKinds, OrdinaryItemsBurstOneContactInTwenty) {
  for (const bool bursts : {true, false}) {
    Game g = arena();
    actor(g, kTarget, 6000, 3000);
    support::lay(g, g.world, 400, support::stored_at(kWall, 3050, 3100));
    Fireball f = make(g, fireball::kHunting, {3000, 3000, 0});
    f.vx = 24;
    // Steering and meeting the wall take no draw before this one, so the first draw decides: a
    // multiple of 20 bursts the fireball, anything else turns it back at full speed, from 25 to
    // -25.
    g.world.rng.state =
        support::seed_where([&](XorShift32& r) { return (r.next() % 20 == 0) == bursts; });
    std::vector<ItemNumber> met;
    step(g, f, met);
    EXPECT_EQ(f.dying, bursts ? 1 : 0);
    if (!bursts) EXPECT_EQ(f.vx, -25);
    // Meeting an ordinary item leaves nothing in met.
    EXPECT_TRUE(met.empty());
  }
}

// --- Meeting fireballs and the tick's pass --------------------------------

TEST(FireballTick, TwoFireballsThatMeetBothBurstWhenOneHunts) {
  struct Case {
    std::uint32_t mover, other;
    bool burst;
  };
  // One hunter is enough, whether it is the one that moves or the one that is run into. Two
  // fireballs of other kinds touch without bursting.
  const Case cases[] = {
      {fireball::kHunting, fireball::kWaiting, true},
      {fireball::kWaiting, fireball::kHuntingShort, true},
      {7, 8, false},
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kTarget, 6000, 3000);
    ASSERT_TRUE(fireball::spawn(g, c.mover, 0, kTarget, {3000, 3000, 0}));
    ASSERT_TRUE(fireball::spawn(g, c.other, 0, kTarget, {3045, 3000, 0}));
    // Steered to 25, the first fireball tries to go from 3000 to 3025 and runs into the one at
    // 3045. The pause on the second keeps it in place, so the meeting comes from the first one's
    // move.
    g.fireballs.list[0].vx = 24;
    g.fireballs.list[1].pause = 5;  // holds still
    // By the rule of 600, a multiple on the first draw would turn a waiting fireball into a
    // hunter, and the kinds that meet would no longer be those in the table.
    g.world.rng.state = support::seed_where([](XorShift32& r) { return r.next() % 600 != 0; });
    game::TickScratch scratch;
    fireball::step_fireballs(g, scratch);
    // Fireballs that burst stay in the list while they fade, so both entries can still be read
    // after the pass.
    ASSERT_EQ(g.fireballs.list.size(), 2u);
    EXPECT_EQ(g.fireballs.list[0].dying, c.burst ? 1 : 0) << c.mover << " " << c.other;
    EXPECT_EQ(g.fireballs.list[1].dying, c.burst ? 1 : 0) << c.mover << " " << c.other;
  }
}

TEST(FireballTick, FireballsMadeDuringTheStepGoBehindAndWaitForTheNextTick) {
  Game g = arena();
  actor(g, kTarget, 6000, 6000);
  // This one is spawned as a splitter with no pause set, so it splits in the very first pass. It
  // takes index 0, the plain one index 1, and the one made by the split lands behind them at index
  // 2.
  ASSERT_TRUE(fireball::spawn(g, fireball::kSplitting, 0, kTarget, {3000, 3000, 0}));
  ASSERT_TRUE(fireball::spawn(g, 7, 0, kTarget, {4000, 4000, 0}));
  game::TickScratch scratch;
  fireball::step_fireballs(g, scratch);
  ASSERT_EQ(g.fireballs.list.size(), 3u);
  const ItemNumber made = g.fireballs.list[2].head;
  EXPECT_EQ(g.fireballs.list[2].target, kAvatar);
  // The splitter's head holds the point, so the split takes the first
  // offered place, 100 units back on both axes.
  EXPECT_EQ(record(g, made).x, 2900);
  EXPECT_EQ(record(g, made).y, 2900);
  EXPECT_EQ(g.fireballs.list[2].vx, 0) << "not stepped in the tick it was made";
  EXPECT_EQ(g.fireballs.list[2].vy, 0);
  EXPECT_EQ(g.fireballs.stepping, 0u);
}

// --- The cap on fireballs that multiply ---------------------------------------

TEST(FireballCap, NoFireballIsMadeWhileTheCapLives) {
  Game g = arena();
  // The heads stand 40 units apart, so each has a place of its own and only the count can stop the
  // next spawn.
  for (std::size_t i = 0; i < fireball::kMaxFireballs; ++i)
    ASSERT_TRUE(
        fireball::spawn(g, 7, 0, kTarget, {1000 + 40 * static_cast<std::int32_t>(i), 200, 0}));
  const std::size_t items = g.world.items().size();
  // A trail is asked for too, so the unchanged item count below covers both the head and the
  // trail: the refusal must leave the world as it was.
  EXPECT_FALSE(fireball::spawn(g, fireball::kHunting, fireball::kTrail, kTarget, {3000, 3000, 0}));
  EXPECT_EQ(g.world.items().size(), items) << "no head or trail item left behind";
}

TEST(FireballCap, SplittingFireballsStopMultiplyingAtTheCapAcrossTicks) {
  Game g = arena();
  ASSERT_TRUE(fireball::spawn(g, fireball::kSplitting, fireball::kTrail, kTarget, {3000, 3000, 0}));
  // Every fireball made by a split is turned back into a splitter, as a
  // hostile script could do; the list still never passes the cap.
  game::TickScratch scratch;
  for (int tick = 0; tick < 200; ++tick) {
    fireball::step_fireballs(g, scratch);
    // A splitter turns to waiting after its split, so it has to be set back each tick to keep
    // multiplying. The list can then at most double in a tick, as 1, 2, 4, 8, until the cap stops
    // it.
    for (const Fireball& f : g.fireballs.list) fireball::set_kind(g, f.head, fireball::kSplitting);
    ASSERT_LE(g.fireballs.list.size(), fireball::kMaxFireballs);
  }
  // The bound inside the loop would also hold if nothing ever split. Ending exactly at the cap
  // proves that the growth took place and was stopped there.
  EXPECT_EQ(g.fireballs.list.size(), fireball::kMaxFireballs);
}

// --- The burst ---------------------------------------------------------------

TEST(FireballBurst, HeadAndTrailFadeThroughSixFramesAndAreGoneOnTheSeventhStep) {
  struct Case {
    std::uint32_t kind;
    std::uint32_t first;  // the burst frame
    std::size_t trail;
  };
  // Kinds 0 to 3 start at 10 * kind + 5, so kind 2 starts at 25. Kind 4 shares the frames of kind
  // 1 and has a trail of three, and kind 9 shares those of kind 3.
  const Case cases[] = {{0, 5, 5}, {1, 15, 5}, {2, 25, 5}, {3, 35, 5}, {4, 15, 3}, {9, 35, 5}};
  for (const Case& c : cases) {
    Game g = arena();
    Fireball f = make(g, c.kind, {3000, 3000, 0}, kTarget, fireball::kTrail);
    ASSERT_EQ(f.trail.size(), c.trail) << c.kind;
    fireball::burst(g, f);
    fireball::burst(g, f);  // once only
    for (const ItemNumber n : f.trail) {
      EXPECT_EQ(record(g, n).shape, fireball::kBurstShape);
      EXPECT_EQ(record(g, n).frame, c.first) << c.kind;
      EXPECT_EQ(record(g, n).quality, 1);
    }
    std::vector<std::uint32_t> frames;
    std::vector<ItemNumber> met;
    int steps = 0;
    // burst shows the first frame and each step advances it by one: for kind 1 the steps show 16
    // to 21, and the seventh returns false. record is safe to call in the body only because the
    // head still exists whenever step returned true.
    while (step(g, f, met)) {
      ++steps;
      frames.push_back(record(g, f.head).frame);
      // Bounds the loop, so a burst that never ended would fail the test and not hang it.
      ASSERT_LT(steps, 20);
    }
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{c.first + 1, c.first + 2, c.first + 3,
                                                  c.first + 4, c.first + 5, c.first + 6}))
        << c.kind;
    // The last step removes the items itself; the caller only has to drop the Fireball record.
    EXPECT_EQ(world::find(g.world, f.head), nullptr);
    for (const ItemNumber n : f.trail) EXPECT_EQ(world::find(g.world, n), nullptr);
  }
}

TEST(FireballBurst, AFireballWhoseHeadIsGoneIsDropped) {
  Game g = arena();
  Fireball f = make(g, fireball::kHunting, {3000, 3000, 0});
  // Scripts or other game code can remove the head item while the record lives on. The step must
  // notice this and return false before it reads the missing item.
  world::remove_item(g.world, f.head);
  std::vector<ItemNumber> met;
  EXPECT_FALSE(step(g, f, met));
}

TEST(FireballTrail, TheTrailFollowsTheHeadOnePlaceBehind) {
  Game g = arena();
  actor(g, kTarget, 9000, 3000);
  Fireball f = make(g, 7, {3000, 3000, 0}, kTarget, fireball::kTrail);
  // With the target ahead the speed grows by one each step, so the head stands at 3000, 3010,
  // 3021, 3033, 3046 and 3060 before the six steps. As the gaps all differ, a trail item in the
  // wrong place cannot pass by chance.
  f.vx = 9;
  std::vector<ItemNumber> met;
  std::vector<std::int32_t> heads;
  for (int i = 0; i < 6; ++i) {
    // The place is noted before the step, so the last entry is where the head stood one step ago:
    // trail item 0 belongs at 3060 and item 1 at 3046.
    heads.push_back(record(g, f.head).x);
    step(g, f, met);
  }
  // After six steps trail item i stands where the head was i + 1 steps ago.
  for (std::size_t i = 0; i < f.trail.size(); ++i)
    EXPECT_EQ(record(g, f.trail[i]).x, heads[heads.size() - 1 - i]) << i;
}

// A trail is made where its head is and looks like it: not the run of
// shape-261 items 64 units along x, numbered 1, 2, 3, that scripts make.
TEST(FireballTrail, IsMadeAtTheHeadsPlaceInTheHeadsShapeAndFrame) {
  struct Case {
    std::uint32_t kind;
    std::size_t count;
  };
  for (const Case c : {Case{fireball::kHuntingShort, 3}, Case{1, 5}}) {
    Game g = arena();
    const Fireball f = make(g, c.kind, {3000, 3000, 0}, kTarget, fireball::kTrail);
    const StoredItem& head = record(g, f.head);
    ASSERT_EQ(f.trail.size(), c.count) << c.kind;
    for (const ItemNumber n : f.trail) {
      const StoredItem& it = record(g, n);
      // The whole stored record is compared, so the trail item must match the head in its other
      // stored fields as well as in place, shape and frame.
      EXPECT_EQ(it, head) << c.kind << " item " << n;
      EXPECT_EQ(world::find(g.world, n)->off_map, 0);
    }
    EXPECT_EQ(head.shape, fireball::kHeadShape);
    EXPECT_EQ(head.frame, c.kind);
  }
}

}  // namespace
