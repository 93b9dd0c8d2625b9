// The small operations of combat turns: the start of an actor's turns (its
// walks, wandering and scripts stopped, its cast event started), picking a
// new enemy, the direction between two actors' footprints, the ready stance
// and the draw between attacking and waiting.

#include "tqengine/src/combat/turns.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/game_builder.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kPerson = 2;  // 2 by 2 cells
constexpr std::uint32_t kGiant = 5;   // 4 by 4 cells
constexpr std::uint32_t kDummy = 6;   // no animations at all
constexpr ItemNumber kFighter = 5;

// Scripts are added on request: the BeginTurns tests need a machine to hold their processes, and
// the last of them needs a Game that has none.
Game game(bool scripts = false) {
  support::GameBuilder b(3);
  b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kPerson, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kGiant, {.x_size = 4, .y_size = 4, .z_size = 8})
      .shape(kDummy, {.x_size = 2, .y_size = 2, .z_size = 8})
      .started({3});
  if (scripts) b.scripts();
  return b.build();
}

// Uses n both as the item number and as the NPC number, so stats, records and World entries of an
// actor share one key.
ItemNumber npc(Game& g, ItemNumber n, std::int32_t x, std::int32_t y,
               std::uint32_t shape = kPerson) {
  StoredItem s = support::stored_at(shape, x, y);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

// Actions of one frame in every direction, for the shape.
void turns_give_actions(Game& g, std::uint32_t shape,
                        std::initializer_list<std::uint64_t> actions) {
  // The shape's whole action set is replaced, so a later call with fewer actions takes the others
  // away; the ready stance test relies on this. One action object serves all the listed numbers,
  // and the shape table grows but does not shrink.
  auto action = std::make_shared<AnimAction>();
  for (auto& d : action->directions) d = {{.frame = 1}};
  auto s = std::make_shared<AnimShape>();
  for (const std::uint64_t a : actions) s->actions[a] = action;
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  g.data->anim.shapes[shape] = s;
}

// Directions run clockwise in eighths from 0 at -y, with 2 at +x. A diagonal begins where the
// smaller offset is half the larger: (100, 49) is still 2, while (100, 50) is 3. Both actors have
// the same footprint, so dx and dy are also the offsets between centres. Two actors on the same
// spot give 1.
TEST(DirectionTo, GoesFromFootprintCentreToFootprintCentre) {
  struct Case {
    std::int32_t dx;
    std::int32_t dy;
    std::uint64_t direction;
  };
  const Case cases[] = {
      {0, 0, 1},     {0, -100, 0},   {0, 100, 4},     {100, 0, 2},    {-100, 0, 6},
      {100, 100, 3}, {100, -100, 1}, {-100, -100, 7}, {-100, 100, 5}, {100, 49, 2},
      {100, 50, 3},  {50, 100, 3},   {49, 100, 4},    {-100, 49, 6},  {-49, -100, 0},
  };
  for (const Case& k : cases) {
    Game g = game();
    npc(g, kFighter, 1000, 1000);
    npc(g, 6, 1000 + k.dx, 1000 + k.dy);
    EXPECT_EQ(combat::direction_to(g, kFighter, 6), k.direction) << k.dx << " " << k.dy;
  }
}

TEST(DirectionTo, UsesTheCentresOfFootprintsOfDifferentSizes) {
  Game g = game();
  npc(g, kFighter, 1000, 1000);
  npc(g, 6, 1000, 1000, kGiant);  // same corner, centre 32 further back on both axes
  // The giant is two cells wider, so its centre lies one cell of 32 units further back than the
  // fighter's. The offset (-32, -32) gives 7, and the way back (32, 32) gives 3.
  EXPECT_EQ(combat::direction_to(g, kFighter, 6), 7u);
  EXPECT_EQ(combat::direction_to(g, 6, kFighter), 3u);
  // An absent actor on either side gives 0, which is also the direction toward -y, so the result
  // alone does not tell the two apart.
  EXPECT_EQ(combat::direction_to(g, kFighter, 40), 0u) << "not in the World";
  EXPECT_EQ(combat::direction_to(g, 40, kFighter), 0u);
}

// A fighter at x 1000 whose enemies are the actors with alignment bit 0b0100. Candidates stand on
// the same y, so their x alone sets the distance. The Game is a default-initialised member and
// therefore exists before the constructor's body fills it.
struct TargetGame {
  TargetGame() {
    npc(g, kAvatar, 3000, 3000, kAvatarShape);
    npc(g, kFighter, 1000, 1000);
    g.npc_stats[kFighter].enemy_alignment = 0b0100;
  }
  // A candidate with the alignment, in the fast area unless told otherwise.
  void candidate(ItemNumber n, std::int32_t x, std::uint8_t alignment, bool fast = true) {
    npc(g, n, x, 1000);
    g.npc_stats[n].alignment = alignment;
    // The index exists only once the actor is laid in the World, so this has to follow npc().
    world::set_fast_area(g.world, *world::index_of(g.world, n), fast);
  }
  Game g = game();
};

// Candidate 7 fails because 0b0011 and 0b0100 share no bit, while 0b1100 lets 9 through. Candidate
// 10 is 540 away and within the radius of 600, so it loses to 9 by search order alone.
TEST(FindTarget, TakesTheFirstNearbyEnemyThatIsNotTheFirstTarget) {
  TargetGame t;
  t.candidate(6, 1100, 0b0110);         // the first target
  t.candidate(7, 1120, 0b0011);         // shares no bit
  t.candidate(8, 1140, 0b0100, false);  // may not be attacked out of the fast area
  t.candidate(9, 1160, 0b1100);
  t.candidate(10, 1540, 0b0100);  // in the next block along x: searched later
  combat::set_target(t.g.world, kFighter, 6);
  // set_target fills both places with 6; change_target then empties the current one and leaves the
  // first. The search has to pass over 6 by the first target, and its find goes into the current
  // place: {9, 6}.
  combat::change_target(t.g.world, kFighter, 0);
  EXPECT_TRUE(combat::find_target(t.g, kFighter, 600));
  EXPECT_EQ(combat::targets(t.g.world, kFighter), (CombatTargets{9, 6}));
}

// Each candidate is turned down for a different reason: 6 is already the first target, 7 shares no
// bit, and 8 is 700 away. A failed search has to leave both targets standing.
TEST(FindTarget, LeavesEverythingAsItWasWhenNobodyQualifies) {
  TargetGame t;
  t.candidate(6, 1100, 0b0100);
  t.candidate(7, 1120, 0b1011);
  t.candidate(8, 1700, 0b0100);         // beyond the radius
  t.g.npc_stats[9].alignment = 0b0100;  // not in the World
  combat::set_target(t.g.world, kFighter, 6);
  EXPECT_FALSE(combat::find_target(t.g, kFighter, 600));
  EXPECT_EQ(combat::targets(t.g.world, kFighter), (CombatTargets{6, 6}));
  EXPECT_FALSE(combat::find_target(t.g, 40, 600)) << "not in the World";
  // Five entries hold indices 0 to 4, so the fighter, number 5, loses its record while it stays in
  // the World.
  t.g.npc_stats.resize(kFighter);
  EXPECT_FALSE(combat::find_target(t.g, kFighter, 2000)) << "no stats record";
}

// Nobody was set as target before, so the find fills both places, unlike a change of target, which
// keeps the first.
TEST(FindTarget, AnActorOutOfCombatJoinsItWithItsNewTarget) {
  TargetGame t;
  t.candidate(6, 1100, 0b0100);
  EXPECT_TRUE(combat::find_target(t.g, kFighter, 600));
  EXPECT_EQ(combat::targets(t.g.world, kFighter), (CombatTargets{6, 6}));
}

struct Decision {
  bool attacks;
  std::uint64_t action;  // when it attacks
  std::uint32_t wait;    // when it waits
};

// What the next draws of the World's generator make attack_or_wait do.
Decision predicted(XorShift32 rng, bool first, bool second) {
  const auto wait = [&] { return (rng.next() & 1) != 0 ? 90u : 60u; };
  if (!first && !second) return {false, 0, wait()};
  if ((rng.next() & 1) == 0) return {false, 0, wait()};
  if (!first) return {true, 48, 0};
  if (!second) return {true, 47, 0};
  return {true, (rng.next() & 1) != 0 ? 48u : 47u, 0};
}

// first stands for action 47 and second for 48; the two flags repeat what the list of actions
// holds.
struct AttackCase {
  std::initializer_list<std::uint64_t> actions;
  bool first;
  bool second;
};

TEST(AttackOrWait, AttacksWithTheShapesAttackActionsOrWaitsAsTheDrawsSay) {
  const AttackCase cases[] = {
      {{2, 15}, false, false}, {{47}, true, false}, {{48}, false, true}, {{47, 48}, true, true}};
  for (const AttackCase& k : cases) {
    Game g = game();
    npc(g, kFighter, 1000, 1000);
    turns_give_actions(g, kPerson, k.actions);
    std::map<std::uint64_t, int> attacks;
    std::set<std::uint32_t> waits;
    for (int i = 0; i < 200; ++i) {
      CombatRecord r{.facing = 3};
      // Animations of the round before would make is_animating true for a round in which the actor
      // waits.
      g.world.animations.clear();
      // Has to come before attack_or_wait, which moves the generator on.
      const Decision d = predicted(g.world.rng, k.first, k.second);
      combat::attack_or_wait(g, kFighter, r);
      ASSERT_EQ(actors::is_animating(g.world, kFighter), d.attacks);
      if (d.attacks) {
        EXPECT_EQ(g.world.animations.front().action, d.action);
        EXPECT_EQ(g.world.animations.front().direction, 3u);
        EXPECT_EQ(r.wait, 0u);
        ++attacks[d.action];
      } else {
        EXPECT_EQ(r.wait, d.wait);
        waits.insert(r.wait);
      }
    }
    EXPECT_EQ(waits, (std::set<std::uint32_t>{60, 90}));
    if (!k.first && !k.second) EXPECT_TRUE(attacks.empty());
    if (k.first != k.second) EXPECT_EQ(attacks.size(), 1u);
    if (k.first && k.second) {
      // About half of the 200 rounds attack and half of those use each action, so some 50 are
      // expected; 25 leaves room for chance.
      EXPECT_GT(attacks[47], 25);
      EXPECT_GT(attacks[48], 25);
    }
  }
}

TEST(AttackOrWait, WithoutAFacingAttacksWhereTheActorFaces) {
  Game g = game();
  npc(g, kFighter, 1000, 1000);
  turns_give_actions(g, kPerson, {47});
  // Its standing frames show frame 0, the actor's, only toward direction 5.
  auto stand = std::make_shared<AnimAction>();
  stand->directions[5] = {{.frame = 0}};
  // The shape is copied and extended, which keeps attack action 47 beside the new standing action.
  auto shape = std::make_shared<AnimShape>(*g.data->anim.shapes[kPerson]);
  shape->actions[2] = stand;
  g.data->anim.shapes[kPerson] = shape;
  ASSERT_EQ(actors::facing(g.world, g.data->anim, kFighter), 5u);
  // A round attacks on one draw in two, so the test tries up to 20 times, with an empty record
  // each time so that no facing is given.
  for (int i = 0; i < 20 && !actors::is_animating(g.world, kFighter); ++i) {
    CombatRecord r;
    combat::attack_or_wait(g, kFighter, r);
  }
  ASSERT_TRUE(actors::is_animating(g.world, kFighter));
  EXPECT_EQ(g.world.animations.front().direction, 5u);
}

// Action 15 is the ready stance and 2 is plain standing. The second call of turns_give_actions
// removes 15, which forces the fallback.
TEST(StandReady, TakesTheReadyStanceOrElseStands) {
  Game g = game();
  npc(g, kFighter, 1000, 1000);
  npc(g, 6, 2000, 1000, kDummy);
  turns_give_actions(g, kPerson, {2, 15});
  combat::stand_ready(g, kFighter, 5);
  EXPECT_EQ(actors::last_action(g.world, kFighter), 15u);
  turns_give_actions(g, kPerson, {2});
  combat::stand_ready(g, kFighter, 6);
  EXPECT_EQ(actors::last_action(g.world, kFighter), 2u);
  EXPECT_EQ(g.world.animations.back().direction, 6u);
  combat::stand_ready(g, 6, 6);  // neither: nothing starts
  EXPECT_FALSE(actors::is_animating(g.world, 6));
}

// A Game with the assembled classes as its script archive and two people of the same shape, the
// fighter and actor 6. native() makes an idle process that belongs to an item, and finished()
// needs a pid the machine still holds.
struct TurnsGame {
  explicit TurnsGame(const std::string& classes) : g(game(true)), uc(support::assemble(classes)) {
    g.scripts->archive = uc.file();
    npc(g, kAvatar, 3000, 3000, kAvatarShape);
    npc(g, kFighter, 1000, 1000);
    npc(g, 6, 1200, 1000);
  }
  UsecodeVm& vm() { return g.scripts->machine; }
  std::uint16_t native(ItemNumber item) {
    return procs::insert(vm(), std::nullopt, NativeBody{}, item, 99);
  }
  bool finished(std::uint16_t pid) { return vm::find(vm(), pid)->finished; }
  Game g;
  support::UcAssembly uc;
};

// The fighter's processes are found in three ways: the walk through path_followers, the wandering
// through wanderers, and the script merely by the item it belongs to. The same kinds of process on
// actor 6 have to survive. Event 17 is the cast event; the next test, whose class has event 1
// instead, starts none.
TEST(BeginTurns, StopsTheActorsWalksWanderingAndScriptsAndStartsItsCast) {
  TurnsGame t("class C2 2\nevent 17\n end\n");
  const std::uint16_t walk = t.native(kFighter);
  const std::uint16_t other_walk = t.native(6);
  const std::uint16_t wander = t.native(kFighter);
  const std::uint16_t script = t.native(kFighter);
  const std::uint16_t others = t.native(6);
  t.g.path_followers.push_back({.pid = other_walk, .actor = 6});
  t.g.path_followers.push_back({.pid = walk, .actor = kFighter});
  t.g.wanderers[kFighter] = {.pid = wander};
  combat::begin_turns(t.g, kFighter);

  ASSERT_EQ(t.g.path_followers.size(), 1u);
  EXPECT_EQ(t.g.path_followers[0].actor, 6);
  EXPECT_FALSE(t.g.wanderers.contains(kFighter));
  EXPECT_TRUE(t.finished(walk));
  EXPECT_TRUE(t.finished(wander));
  EXPECT_TRUE(t.finished(script));
  EXPECT_FALSE(t.finished(other_walk));
  EXPECT_FALSE(t.finished(others));

  const CombatRecord& r = t.g.combat_records.at(kFighter);
  EXPECT_EQ(r.cast_flag, 1);
  const Process* cast = vm::find(t.vm(), r.cast_pid);
  ASSERT_NE(cast, nullptr);
  // The cast belongs to the fighter too, so the old processes must be stopped before it starts, or
  // it would be finished along with them.
  EXPECT_FALSE(cast->finished);
  EXPECT_EQ(cast->item, kFighter);
  ASSERT_NE(cast->stack(), nullptr);
}

TEST(BeginTurns, WithoutACastEventTheRecordStartsWithNoCastYetStillStopsTheActor) {
  TurnsGame t("class C2 2\nevent 1\n end\n");
  const std::uint16_t walk = t.native(kFighter);
  t.g.path_followers.push_back({.pid = walk, .actor = kFighter});
  // A record left over from earlier turns; it has to be reset as a whole, its wait of 30 included.
  t.g.combat_records[kFighter] = {.cast_flag = 1, .cast_pid = 70, .wait = 30};
  const std::size_t processes = t.vm().processes.size();
  combat::begin_turns(t.g, kFighter);
  EXPECT_TRUE(t.g.path_followers.empty());
  EXPECT_TRUE(t.finished(walk));
  // The finished walk still counts among the processes, so an equal size means that no cast was
  // added.
  EXPECT_EQ(t.vm().processes.size(), processes);
  EXPECT_EQ(t.g.combat_records.at(kFighter), CombatRecord{});
}

// There is no machine here, so pid 4 names no process; the follower entry is removed and the
// record made all the same.
TEST(BeginTurns, WithoutScriptsTheWalksStillEnd) {
  Game g = game();
  npc(g, kFighter, 1000, 1000);
  g.path_followers.push_back({.pid = 4, .actor = kFighter});
  combat::begin_turns(g, kFighter);
  EXPECT_TRUE(g.path_followers.empty());
  EXPECT_EQ(g.combat_records.at(kFighter), CombatRecord{});
}

}  // namespace
