// The combat turns of NPCs: turning an eighth at a time, the attack's wait
// from dexterity, the blow at the reach frame, the choice of target, the
// records kept and dropped, the changelings' states and a small arena that
// plays out the same way twice.

#include "tqengine/src/combat/combat_turns.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tqengine/src/combat/changeling.hpp"
#include "tqengine/src/combat/fighting.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

// The changeling table further down writes this shape as a bare 1, both for the disguise a turn
// puts on and for the one it starts from, so a new value here has to be carried over there.
constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kFighterShape = 2;
constexpr std::uint32_t kChangeling = combat::kChangelingShape;
constexpr std::uint32_t kShooter = 411;
constexpr std::uint32_t kYoung = 413;
constexpr ItemNumber kFighter = 5;

// Attack entries of one direction, each with its reach.
std::vector<AnimFrame> entries(std::initializer_list<std::uint32_t> reaches) {
  // The reach sits in the frame flags from bit 2 upward: a reach of 1 is stored as 4, and a reach
  // of 0 leaves the flags clear.
  std::vector<AnimFrame> out;
  for (const std::uint32_t r : reaches) {
    out.push_back({.frame = 1, .frame_flags = static_cast<std::uint16_t>(r << 2)});
  }
  return out;
}

// Gives a shape one action with the same frames in every direction, so a test can turn its actor
// any way and still find the entries. Calls for one shape add up: giving action 0 after the attack
// keeps the attack.
void give_action(Game& g, std::uint32_t shape, std::uint64_t action,
                 const std::vector<AnimFrame>& frames) {
  // The table is indexed by the shape number itself, so shape 411 needs at least 412 slots.
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  auto& s = g.data->anim.shapes[shape];
  // The shape's animation is copied, changed and put back as a new object, so anything that still
  // holds the old pointer sees no change.
  auto grown = s ? std::make_shared<AnimShape>(*s) : std::make_shared<AnimShape>();
  auto a = std::make_shared<AnimAction>();
  for (auto& d : a->directions) d = frames;
  grown->actions[action] = a;
  s = grown;
}

// A game with the Avatar at 2000, 2000 as the usual enemy. Tests add actors with put, or a ready
// opponent with fighter, then drive the turns by hand and read the record and the animation back.
struct Arena {
  explicit Arena(std::uint16_t map = 3) {
    support::GameBuilder b(map);
    b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
        .shape(kFighterShape, {.x_size = 2, .y_size = 2, .z_size = 8})
        .shape(kChangeling, {.x_size = 2, .y_size = 2, .z_size = 8})
        .shape(kShooter, {.x_size = 2, .y_size = 2, .z_size = 8})
        .shape(kYoung, {.x_size = 1, .y_size = 1, .z_size = 2})
        .started({map});
    g = b.build();
    put(kAvatar, 2000, 2000, kAvatarShape);
    // This has to follow put, which sets 30 hit points for whoever it lays. The seeded arena at
    // the end compares against the 50.
    g.npc_stats[kAvatar].hit_points = 50;
    // Bit 0 is also what fighter sets as enemy_alignment, and that match makes the Avatar its
    // enemy.
    g.npc_stats[kAvatar].alignment = 0b0001;
  }
  // An NPC in the fast area, alive, with a few hit points.
  void put(ItemNumber n, std::int32_t x, std::int32_t y, std::uint32_t shape = kFighterShape) {
    StoredItem s = support::stored_at(shape, x, y);
    s.npc = n;
    support::lay(g, g.world, n, s);
    // The index is looked up by item number and used unchecked, so the item has to be laid before
    // this step.
    world::set_fast_area(g.world, *world::index_of(g.world, n), true);
    g.npc_stats[n].hit_points = 30;
  }
  // A fighter with a record facing `facing`, fighting the Avatar.
  void fighter(std::int32_t x, std::int32_t y, std::optional<std::uint64_t> facing,
               std::uint32_t shape = kFighterShape) {
    put(kFighter, x, y, shape);
    // Dexterity 10 gives an attack a wait of 3 * (25 - 10) = 45, the number the tests of the wait
    // count down from.
    g.npc_stats[kFighter].dexterity = 10;
    g.npc_stats[kFighter].enemy_alignment = 0b0001;
    // Naming a target also brings the fighter into combat, without a call of set_in_combat. An
    // actor that is not in combat loses its record at the next turn.
    combat::set_target(g.world, kFighter, kAvatar);
    CombatRecord r;
    r.facing = facing;
    g.combat_records[kFighter] = r;
  }
  // Uses at rather than the index operator, so a record that a turn has dropped raises an
  // exception instead of coming back as an empty one.
  CombatRecord& record(ItemNumber n = kFighter) { return g.combat_records.at(n); }
  // Finds the first animation that belongs to the actor, or null when it has none. The pointer
  // leads into the world's own list, so it has to be fetched again after a turn or after the list
  // is cleared.
  const ActorAnimation* animation(ItemNumber n = kFighter) const {
    for (const auto& a : g.world.animations) {
      if (a.actor == n) return &a;
    }
    return nullptr;
  }
  Game g;
};

struct Offset {
  std::int32_t dx;
  std::int32_t dy;
};
// One step in each direction: a blow of reach 1 that way meets an actor
// laid there.
constexpr Offset kNextTo[8] = {{0, -32}, {32, -32}, {32, 0},  {32, 32},
                               {0, 32},  {-32, 32}, {-32, 0}, {-32, -32}};

TEST(CombatTurns, TurnByOneEighthPerDecisionTheShorterWayRoundThenAttack) {
  struct Case {
    std::uint64_t target_direction;
    std::vector<std::uint64_t> facings;
  };
  // Every case starts at facing 0. Direction 5 is five steps upward but only three downward, hence
  // 7, 6, 5. Direction 4 is four steps either way and the tie goes upward. Direction 0 needs no
  // turning, so the first decision is already the attack.
  const Case cases[] = {{4, {1, 2, 3, 4}}, {5, {7, 6, 5}}, {1, {1}}, {0, {}}};
  for (const Case& c : cases) {
    Arena a;
    give_action(a.g, kFighterShape, combat::kAttackAction, entries({0, 1, 0}));
    // The offset is subtracted because the Avatar stays put and the fighter moves around it. For
    // direction 4, which is 0, 32, the fighter stands at 2000, 1968 and has the Avatar one step to
    // the south.
    const Offset o = kNextTo[c.target_direction];
    a.fighter(2000 - o.dx, 2000 - o.dy, 0);
    for (const std::uint64_t f : c.facings) {
      combat::take_turns(a.g);
      EXPECT_EQ(a.record().facing, f) << c.target_direction;
      EXPECT_EQ(a.animation(), nullptr) << "no ready stance to show";
    }
    // Reaching the right facing uses up that turn's decision, so the attack needs one more turn.
    combat::take_turns(a.g);
    ASSERT_NE(a.animation(), nullptr) << c.target_direction;
    EXPECT_EQ(a.animation()->action, combat::kAttackAction);
    EXPECT_EQ(a.animation()->direction, c.target_direction);
  }
}

TEST(CombatTurns, AnActorWithoutFacingFirstTakesTheTargetsDirection) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  a.fighter(2000, 2000 - 32, std::nullopt);
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().facing, 4u);
  // The direction is taken over whole, not by eighths, but it still costs the decision: no attack
  // starts although the Avatar is within reach.
  EXPECT_EQ(a.animation(), nullptr);
}

TEST(CombatTurns, AnAttackWaitsThreeTimesTwentyFiveLessDexterity) {
  struct Case {
    std::uint8_t dexterity;
    std::uint32_t wait;
  };
  // Worked out, dexterity 24 gives 3 * 1 = 3 and 25 gives 0. At 40 the difference would be
  // negative, and the wait stays at 0 instead of wrapping round to a huge unsigned number.
  for (const Case c : {Case{10, 45}, Case{24, 3}, Case{25, 0}, Case{40, 0}}) {
    Arena a;
    give_action(a.g, kFighterShape, combat::kAttackAction, entries({0, 0, 1, 0}));
    a.fighter(2000, 2000 - 32, 4);
    a.g.npc_stats[kFighter].dexterity = c.dexterity;
    combat::take_turns(a.g);
    ASSERT_NE(a.animation(), nullptr);
    const CombatRecord& r = a.record();
    EXPECT_EQ(r.wait, c.wait) << int{c.dexterity};
    // Three marks of a fresh attack: strike says one is under way, struck that its blow has not
    // landed yet, and wait_through that the wait may count down while the actor is still
    // animating.
    EXPECT_EQ(r.strike, 1);
    EXPECT_EQ(r.struck, 0);
    EXPECT_EQ(r.wait_through, 1);
  }
}

TEST(CombatTurns, TheWaitRunsThroughTheAttackAndBlocksTheNextDecision) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({0, 0, 1, 0}));
  a.fighter(2000, 2000 - 32, 4);
  combat::take_turns(a.g);
  // The first turn sets the wait to 45, so these 44 turns leave 44 down to 1. In the first of them
  // the attack is still playing, and the wait drops all the same because wait_through is set.
  for (std::uint32_t left = 44; left > 0; --left) {
    combat::take_turns(a.g);
    EXPECT_EQ(a.record().wait, left);
    a.g.world.animations.clear();  // the attack is over
  }
  // The end of the animation does not clear wait_through; it goes together with the last tick of
  // the wait, in the turn below.
  EXPECT_EQ(a.record().wait_through, 1);
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().wait, 0u);
  EXPECT_EQ(a.record().wait_through, 0);
  EXPECT_EQ(a.animation(), nullptr) << "the last tick of the wait decides nothing";
  combat::take_turns(a.g);
  EXPECT_NE(a.animation(), nullptr) << "the next attack";
}

TEST(CombatTurns, AWaitWithoutWaitThroughHoldsWhileTheActorAnimates) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  a.fighter(2000, 2000 - 32, 4);
  combat::take_turns(a.g);
  // Clearing this by hand turns the attack's wait into an ordinary one, which counts down only in
  // turns that find the actor without an animation: 5 stays 5 until the list is cleared, then
  // becomes 4.
  a.record().wait_through = 0;
  a.record().wait = 5;
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().wait, 5u);
  a.g.world.animations.clear();
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().wait, 4u);
}

// The blow lands at the step whose entry carries a reach, or at the middle
// entry when none does; a miss leaves the struck flag clear.
TEST(CombatTurns, TheBlowLandsAtTheReachFrame) {
  struct Case {
    std::vector<AnimFrame> frames;
    std::uint64_t position;
    std::uint8_t struck;
  };
  // Without a reach the blow falls at index size / 2, counted from 0: 3 / 2 = 1 for three entries
  // and 4 / 2 = 2 for four. Each list is tried at the step of the blow and at the one before it.
  const Case cases[] = {
      {entries({0, 0, 1, 0}), 2, 1}, {entries({0, 0, 1, 0}), 1, 0}, {entries({0, 0, 0}), 1, 1},
      {entries({0, 0, 0}), 0, 0},    {entries({0, 0, 0, 0}), 2, 1}, {entries({0, 0, 0, 0}), 1, 0},
  };
  for (const Case& c : cases) {
    Arena a;
    give_action(a.g, kFighterShape, combat::kAttackAction, c.frames);
    a.fighter(2000, 2000 - 32, 4);
    combat::take_turns(a.g);
    ASSERT_FALSE(a.g.world.animations.empty());
    auto& anim = a.g.world.animations.front();
    ASSERT_LT(c.position, anim.steps.size());
    // The animation is moved to the wanted step by hand instead of being played, so the next turn
    // judges exactly this position. The check above keeps it within the steps the attack has.
    anim.position = c.position;
    const auto before = a.g.npc_stats[kAvatar].hit_points;
    combat::take_turns(a.g);
    EXPECT_EQ(a.record().struck, c.struck) << c.frames.size() << " " << c.position;
    // Hit points are compared only where no blow falls. What a landed blow takes off depends on
    // draws that this test leaves open.
    if (c.struck == 0) EXPECT_EQ(a.g.npc_stats[kAvatar].hit_points, before);
  }
}

TEST(CombatTurns, TheEndOfAnAttackClearsTheStrike) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  a.fighter(2000, 2000 - 32, 4);
  combat::take_turns(a.g);
  // An attack counts as over once its actor has no animation. The wait of 45 is still running at
  // that point, so the next turn clears the strike without starting a new attack.
  a.g.world.animations.clear();
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().strike, 0);
}

TEST(CombatTurns, WithNoTargetTheActorWaitsThirtyTicks) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  a.fighter(3000, 3000, 0);
  // A dead Avatar cannot be a target, and the arena holds no other enemy for the fighter to turn
  // to.
  a.g.npc_stats[kAvatar].dead = true;
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().wait, combat::kNoTargetWait);
  // The target given up moves to the second place of the pair, and 0 in the first means that there
  // is no current one.
  EXPECT_EQ(combat::targets(a.g.world, kFighter), (CombatTargets{0, kAvatar}));
}

TEST(CombatTurns, TheNearestEnemyIsChosenTheSmallerNumberOnEqualDistances) {
  Arena a;
  // Without an alignment the Avatar is no enemy, which leaves the choice to the actors laid below.
  a.g.npc_stats[kAvatar].alignment = 0;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  a.fighter(1000, 1000, 0);
  // The fighter starts out aimed at the Avatar; emptying both places makes the turn choose afresh.
  combat::restore_targets(a.g.world, kFighter, {0, 0});
  // Distance is the larger of the two axis differences. Actor 6 is 300 away on both axes and still
  // ties with 7 and 9, which are 300 away on one, so the smallest number wins. It is laid last, so
  // the order of laying does not decide. Actor 8 is only 100 away but has the wrong alignment.
  for (const auto& [n, x, y] : std::vector<std::tuple<ItemNumber, std::int32_t, std::int32_t>>{
           {9, 1300, 1000}, {7, 1000, 1300}, {8, 1100, 1000}, {6, 1300, 700}}) {
    a.put(n, x, y);
    a.g.npc_stats[n].alignment = n == 8 ? 0b0010 : 0b0001;  // 8 is no enemy
  }
  combat::take_turns(a.g);
  EXPECT_EQ(combat::targets(a.g.world, kFighter).current, 6);
}

TEST(CombatTurns, RecordsOfActorsOutOfTheCombatMapGoEvenWithoutTheAvatar) {
  Arena a;
  a.fighter(1000, 1000, 3);
  a.put(6, 1200, 1200);
  // The index operator creates the record for an actor that never joined combat, which is the kind
  // the turn has to drop.
  a.g.combat_records[6].wait = 7;
  // Without the Avatar nobody takes a turn, yet stale records are still cleared, so the dropping
  // must not depend on finding it.
  world::remove_item(a.g.world, kAvatar);
  combat::take_turns(a.g);
  EXPECT_FALSE(a.g.combat_records.contains(6));
  // The whole record is compared, so a change to any field would show, not only one to the facing.
  EXPECT_EQ(a.record(), CombatRecord{.facing = 3}) << "no turn without the Avatar";
}

TEST(CombatTurns, ADeadActorKeepsItsRecordUntouched) {
  Arena a;
  a.fighter(2000, 2000 - 32, 0);
  // A living actor without an animation would count this down to 8 in the same turn.
  a.record().wait = 9;
  a.g.npc_stats[kFighter].dead = true;
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().wait, 9u);
}

TEST(CombatTurns, AnActorJoiningCombatGetsARecordOfItsShapeAtThatTime) {
  Arena a;
  a.put(kFighter, 1000, 1000, kChangeling);
  combat::set_in_combat(a.g.world, kFighter, true);
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().changeling, 1);
  Arena b;
  b.put(kFighter, 1000, 1000);
  combat::set_in_combat(b.g.world, kFighter, true);
  combat::take_turns(b.g);
  // This is a copy of the stored record. The new shape takes effect only when it is written back
  // below, and by then the first turn has already made the combat record with changeling at 0.
  auto s = *world::stored_record(b.g.world, kFighter);
  s.shape = kChangeling;
  world::set_record_of(b.g.world, *b.g.world_data, kFighter, s);
  combat::take_turns(b.g);
  EXPECT_EQ(b.record().changeling, 0) << "never a changeling later";
}

// Changelings: the state a turn leaves from the state it found.
struct ChangelingCase {
  const char* name;
  // The numbers form a cycle. From 0 or 6 the changeling gives up and goes to 1, or from 0 to 4
  // when the Avatar is far away. 1 takes the disguise and becomes 2, and 2 becomes 3 when the
  // disguise runs out. 4 becomes 5, and 5 becomes 6 when the hiding ends.
  std::uint8_t kind;
  std::uint32_t shape;
  std::int32_t x;  // the Avatar stands at 2000
  std::uint32_t disguise;
  std::uint32_t hiding;
  bool dead;
  std::uint16_t map;
  // Expected:
  std::uint8_t kind_after;
  std::uint32_t shape_after;
  std::optional<std::uint64_t> action;
  bool dead_after;
};

TEST(CombatTurns, ChangelingsMoveThroughTheirStates) {
  // At 1500 the Avatar is 500 away and counts as near; at 4100 it is 2,100 away and counts as far,
  // except on map 43, where the same distance is treated as near. A disguise at 0 is over, while a
  // hiding of 1 runs out during the turn itself.
  const ChangelingCase cases[] = {
      {"taking the disguise", 1, kChangeling, 1500, 300, 0, false, 3, 2, 1, std::nullopt, false},
      {"disguise over: reveal", 2, 1, 1500, 0, 0, false, 3, 3, kChangeling, 23, false},
      {"still disguised", 2, 1, 1500, 9, 0, false, 3, 2, 1, std::nullopt, false},
      {"gives up near", 0, kChangeling, 1500, 0, 0, false, 3, 1, kChangeling, 22, false},
      {"gives up far", 0, kChangeling, 4100, 0, 0, false, 3, 4, kChangeling, 20, true},
      {"far on map 43", 0, kChangeling, 4100, 0, 0, false, 43, 1, kChangeling, 22, false},
      {"hiding", 4, kChangeling, 4100, 0, 500, true, 3, 5, kChangeling, std::nullopt, true},
      {"hiding over", 5, kChangeling, 4100, 0, 1, true, 3, 6, kChangeling, 21, false},
      {"risen gives up", 6, kChangeling, 1500, 0, 0, false, 3, 1, kChangeling, 22, false},
  };
  for (const ChangelingCase& c : cases) {
    Arena a(c.map);
    // All four actions are supplied in every case, so the number found afterwards shows which one
    // the turn picked, and no animation means that it asked for none.
    for (const std::uint64_t act : {20, 21, 22, 23})
      give_action(a.g, kChangeling, act, entries({0}));
    a.put(kFighter, c.x, 2000, c.shape);
    a.g.npc_stats[kFighter].dead = c.dead;
    combat::set_in_combat(a.g.world, kFighter, true);
    CombatRecord r;
    r.changeling = 1;
    r.changeling_kind = c.kind;
    r.disguise = c.disguise;
    r.hiding = c.hiding;
    // A facing other than 0 makes the reset visible that comes with a change of state.
    r.facing = 5;
    a.g.combat_records[kFighter] = r;
    combat::take_turns(a.g);
    const CombatRecord& after = a.record();
    EXPECT_EQ(after.changeling_kind, c.kind_after) << c.name;
    EXPECT_EQ(world::stored_record(a.g.world, kFighter)->shape, c.shape_after) << c.name;
    const ActorAnimation* anim = a.animation();
    EXPECT_EQ(anim ? std::optional(anim->action) : std::nullopt, c.action) << c.name;
    EXPECT_EQ(a.g.npc_stats[kFighter].dead, c.dead_after) << c.name;
    // The length of the disguise is drawn, so only its range and its step can be checked: a
    // multiple of 30 from 5 * 30 = 150 to 25 * 30 = 750.
    if (c.kind_after == 1) {
      EXPECT_GE(after.disguise, 150u) << c.name;
      EXPECT_LE(after.disguise, 750u) << c.name;
      EXPECT_EQ(after.disguise % 30, 0u) << c.name;
    }
    // Drawn in the same way but longer, from 25 * 30 = 750 to 45 * 30 = 1,350.
    if (c.kind_after == 4) {
      EXPECT_GE(after.hiding, 750u) << c.name;
      EXPECT_LE(after.hiding, 1350u) << c.name;
      EXPECT_EQ(after.hiding % 30, 0u) << c.name;
    }
    // A change of state sets the facing back to 0. The step from 4 to 5 is left out here, as are
    // cases that keep their state.
    if (c.kind_after != c.kind && c.kind_after != 5) EXPECT_EQ(after.facing, 0u) << c.name;
  }
}

TEST(CombatTurns, AHidingChangelingRisesWhenAnEnemyComesClose) {
  Arena a;
  for (const std::uint64_t act : {20, 21}) give_action(a.g, kChangeling, act, entries({0}));
  a.put(kFighter, 2000, 2100, kChangeling);
  a.g.npc_stats[kFighter].dead = true;
  // The match with the Avatar's alignment makes it the enemy that comes close, 100 units away.
  // With 400 of the hiding still left, it is the enemy and not the time that makes the changeling
  // rise.
  a.g.npc_stats[kFighter].enemy_alignment = 0b0001;
  combat::set_in_combat(a.g.world, kFighter, true);
  CombatRecord r;
  r.changeling = 1;
  r.changeling_kind = 5;
  r.hiding = 400;
  a.g.combat_records[kFighter] = r;
  combat::take_turns(a.g);
  EXPECT_EQ(a.record().changeling_kind, 6);
  EXPECT_FALSE(a.g.npc_stats[kFighter].dead);
  EXPECT_EQ(combat::targets(a.g.world, kFighter).current, kAvatar);
}

// A shooter far from its target attacks anyway on one draw in ten while
// fewer than three of its live young lie on the map within 1,024 units of
// it on every axis; otherwise it walks toward the target.
TEST(CombatTurns, AShooterOutOfReachStrikesAnywayWhileFewOfItsYoungAreNear) {
  struct Young {
    std::int32_t dx, dy, dz;
    bool dead = false;
    bool on_map = true;
  };
  struct Case {
    const char* what;
    bool draw_hits;
    std::vector<Young> young;
    bool attacks;
  };
  // The second one lies exactly 1,024 away on both axes, so the limit itself still counts as near.
  const Young near1{300, 0, 0}, near2{-1024, 1024, 0};
  // The last four cases each spoil one condition for the third young. Only two then count, and the
  // lucky draw leads to an attack again.
  const Case cases[] = {
      {"none near, the draw hits", true, {}, true},
      {"none near, the draw misses", false, {}, false},
      {"two near", true, {near1, near2}, true},
      {"three near", true, {near1, near2, {0, 1024, -1024}}, false},
      {"three near, the draw misses", false, {near1, near2, {0, 50, 0}}, false},
      {"the third dead", true, {near1, near2, {0, 50, 0, true}}, true},
      {"the third off the map", true, {near1, near2, {0, 50, 0, false, false}}, true},
      {"the third 1,025 across", true, {near1, near2, {1025, 0, 0}}, true},
      {"the third 1,025 above", true, {near1, near2, {0, 0, 1025}}, true},
  };
  // The predicate mirrors the turn's first draw. A further draw placed before it in the turn would
  // make both seeds meaningless.
  const std::uint32_t hits = support::seed_where([](XorShift32& r) { return r.next() % 10 == 0; });
  const std::uint32_t misses =
      support::seed_where([](XorShift32& r) { return r.next() % 10 != 0; });
  for (const Case& c : cases) {
    Arena a;
    give_action(a.g, kShooter, combat::kAttackAction, entries({0, 1, 0}));
    a.fighter(2000, 2600, 0, kShooter);  // 600 south of the Avatar, facing it
    // Numbers from 40 up keep the young clear of the fighter's 5.
    ItemNumber n = 40;
    for (const Young& y : c.young) {
      StoredItem s = support::stored_at(kYoung, 2000 + y.dx, 2600 + y.dy, 0);
      s.z = y.dz;
      s.npc = n;
      support::lay(a.g, a.g.world, n, s, y.on_map);
      a.g.npc_stats[n].dead = y.dead;
      ++n;
    }
    // The seed is set last, so nothing done while laying the actors can use up the draw it was
    // picked for.
    a.g.world.rng.state = c.draw_hits ? hits : misses;
    combat::take_turns(a.g);
    const ActorAnimation* anim = a.animation();
    const bool attacking = anim != nullptr && anim->action == combat::kAttackAction;
    EXPECT_EQ(attacking, c.attacks) << c.what;
    EXPECT_EQ(a.record().strike, c.attacks ? 1 : 0) << c.what;
    // Walking can show in two ways, as a follower kept in the record or as the wait that ends a
    // walk, and either one is accepted.
    EXPECT_EQ(a.record().follower.has_value() || a.record().wait == combat::kWalkEndWait,
              !c.attacks)
        << c.what << ": walks instead";
  }
}

// The follower toward the target is made anew on the fifteenth approach
// turn after it was made, so a target that moved meanwhile is followed to
// where it went.
TEST(CombatTurns, TheFollowerIsRebuiltOnTheFifteenthApproachTurn) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  std::vector<AnimFrame> walk(4, AnimFrame{.frame = 1, .advance = 2});
  give_action(a.g, kFighterShape, 0, walk);
  // The fighter stands 800 south of the Avatar and already faces north, so no turn is spent on
  // turning and the first one is an approach.
  a.fighter(2000, 2800, 0);
  const auto approach_turn = [&a] {
    a.g.world.animations.clear();  // each walking step is over at once
    combat::take_turns(a.g);
    ASSERT_TRUE(a.record().follower.has_value());
  };
  approach_turn();
  EXPECT_EQ(a.record().follower_age, 0u);
  EXPECT_EQ(a.record().follower->target_y, 2000);
  StoredItem moved = *world::stored_record(a.g.world, kAvatar);
  moved.y = 2100;
  world::set_record_of(a.g.world, *a.g.world_data, kAvatar, moved);
  // Ages 1 up to kFollowerTurns still lead to the old point at y 2000. Only the turn after that
  // makes a new follower, with age 0 and the Avatar's present place at y 2100.
  for (std::uint32_t age = 1; age <= combat::kFollowerTurns; ++age) {
    approach_turn();
    EXPECT_EQ(a.record().follower_age, age);
    EXPECT_EQ(a.record().follower->target_y, 2000) << "still the old point at " << age;
  }
  approach_turn();
  EXPECT_EQ(a.record().follower_age, 0u);
  EXPECT_EQ(a.record().follower->target_y, 2100);
}

// The approaches' path searches count toward the tick's: once they are
// spent, a fighter that would plan waits with its follower as it was, and
// plans on the next turn with room.
TEST(CombatTurns, AnApproachThatWouldSearchWaitsOnceTheTicksSearchesAreSpent) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({1}));
  give_action(a.g, kFighterShape, 0,
              std::vector<AnimFrame>(4, AnimFrame{.frame = 1, .advance = 2}));
  a.fighter(2000, 2800, 0);
  const WorldPoint start{2000, 2800, 0};
  // Starting the count at the tick's limit leaves no room for even one search.
  std::uint64_t spent = path::kSearchWorkPerTick;
  path::SearchWork none{spent};
  combat::take_turns(a.g, &none);
  ASSERT_TRUE(a.record().follower.has_value());
  EXPECT_FALSE(a.record().follower->path.has_value()) << "no plan yet";
  // A search that is put off must not be charged either, so the count stays where it was.
  EXPECT_EQ(spent, path::kSearchWorkPerTick);
  EXPECT_EQ(a.animation(), nullptr);
  const StoredItem at = *world::stored_record(a.g.world, kFighter);
  EXPECT_EQ((WorldPoint{at.x, at.y, at.z}), start);

  // SearchWork adds to this variable, so reading it after the turn shows what the search cost,
  // which is at least the price of starting one.
  std::uint64_t used = 0;
  path::SearchWork room{used};
  combat::take_turns(a.g, &room);
  ASSERT_TRUE(a.record().follower.has_value());
  EXPECT_TRUE(a.record().follower->path.has_value()) << "planned";
  EXPECT_GE(used, path::kSearchStartWork);
}

// Two fighters close in on the Avatar and on each other under the whole
// tick; the same seed plays the same fight.
struct ArenaRun {
  std::vector<StoredItem> records;
  CombatRecords combat;
  std::vector<NpcStats> stats;
  // Compares all three members, so a single differing field in any record, combat record or set of
  // stats breaks the repeat.
  bool operator==(const ArenaRun&) const = default;
};

ArenaRun run_arena(std::uint32_t seed) {
  Arena a;
  give_action(a.g, kFighterShape, combat::kAttackAction, entries({0, 1, 0}));
  give_action(a.g, kFighterShape, 15, entries({0}));
  a.put(6, 2032, 2000);
  a.put(7, 1968, 2032);
  for (const ItemNumber n : {6, 7}) {
    // Dexterity 18 and 19 give waits of 3 * 7 = 21 and 3 * 6 = 18, so the two fighters fall out of
    // step with each other.
    a.g.npc_stats[n].dexterity = static_cast<std::uint8_t>(12 + n);
    a.g.npc_stats[n].enemy_alignment = 0b0001;
    // Only the membership in combat is set here; records and targets have to come from the turns
    // themselves.
    combat::set_in_combat(a.g.world, n, true);
  }
  // Set after the laying, so the fight depends on the given seed alone and not on draws made
  // before it.
  a.g.world.rng.state = seed;
  for (int t = 0; t < 200; ++t) game::tick(a.g);
  ArenaRun out;
  for (const ItemNumber n : {1, 6, 7}) out.records.push_back(*world::stored_record(a.g.world, n));
  out.combat = a.g.combat_records;
  out.stats.assign(a.g.npc_stats.begin(), a.g.npc_stats.begin() + 8);
  return out;
}

TEST(CombatTurns, ASeededArenaRepeatsExactly) {
  const ArenaRun first = run_arena(12345);
  EXPECT_EQ(run_arena(12345), first);
  EXPECT_EQ(first.combat.size(), 2u);
  EXPECT_LT(first.stats[kAvatar].hit_points, 50) << "the fighters struck";
}

}  // namespace
