/*
 * Checks the life of the per-actor state record: how its fields are set, when it disappears, what
 * crosses to another World, and the order of walks over it. Overlay, blocked count, last action
 * and direction, half toggle and combat targets share one record keyed by actor number. A record
 * exists only while some field differs from its default, so many checks look at the World's actors
 * directly to catch an empty one left behind. Animations are kept in a separate list, which
 * removal has to clean as well.
 */
#include "tqengine/src/world/actors.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "tests/tqengine/world/actor_fixture.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/world.hpp"

namespace {

using namespace actor_test;
using Numbers = std::vector<ItemNumber>;

constexpr ActorOverlay kSword{300, 4, -2, 3, 0};

// Reads the numbers in the container's own order and without sorting, so a comparison with its
// result also checks that order.
Numbers numbers_with_state(const World& w) {
  Numbers out;
  for (const auto& [n, state] : w.actors) out.push_back(n);
  return out;
}

// --- removal ------------------------------------------------------------------------

TEST_F(ActorAnim, RemovalDropsEveryPieceOfTheActorsStateAndItsAnimationAtOnce) {
  // A second actor gets the same treatment, to show that removing the first takes nothing from its
  // neighbour.
  const ItemNumber other = b.npc(23, kBody, 600, 900, kTop);
  for (const ItemNumber n : {walker, other}) actors::start_animation(w(), d(), n, kHalves, 0);
  for (int t = 0; t < 3; ++t) tick();  // both first halves end: their toggles flip
  for (const ItemNumber n : {walker, other}) {
    actors::set_overlay(w(), n, kSword);
    // The two actors target each other, so the one that stays will have a target that has been
    // removed.
    combat::set_target(w(), n, walker == n ? other : walker);
    actors::on_blocked(w(), d(), n, {kStand, 2, 0}, std::nullopt, 0);
    // Started last, so the record ends with kWalk and direction 2. The blocked count of 1 and the
    // flipped toggle outlive this new start.
    actors::start_animation(w(), d(), n, kWalk, 2);
  }
  // Makes sure that every field is filled before the removal; a field still at its default would
  // make the checks after it prove nothing.
  ASSERT_EQ(world::actor_state(w(), walker), (ActorState{.overlay = kSword,
                                                         .blocked_count = 1,
                                                         .last_action = kWalk,
                                                         .last_direction = 2,
                                                         .half_toggle = true,
                                                         .combat = CombatTargets{other, other}}));
  const ActorState kept = world::actor_state(w(), other);

  world::remove_item(w(), walker);
  EXPECT_EQ(world::find_actor(w(), walker), nullptr);
  EXPECT_FALSE(actors::is_animating(w(), walker));
  EXPECT_FALSE(actors::has_overlay(actors::overlay(w(), walker)));
  EXPECT_EQ(actors::blocked_count(w(), walker), 0u);
  // kStand is the default last action, so the kWalk from before is forgotten.
  EXPECT_EQ(actors::last_action(w(), walker), kStand);
  EXPECT_FALSE(combat::in_combat(w(), walker));
  ASSERT_EQ(w().animations.size(), 1u);
  EXPECT_EQ(w().animations[0].actor, other);
  // This includes its combat targets, which still name the removed walker: removal does not go
  // through other actors' records.
  EXPECT_EQ(world::actor_state(w(), other), kept) << "the other actor keeps all of its state";
  EXPECT_EQ(numbers_with_state(w()), (Numbers{other}));
}

// --- empty records --------------------------------------------------------------------

TEST(ActorStates, ARecordWithNothingLeftInItIsGone) {
  using Change = std::function<void(World&, ItemNumber)>;
  struct Case {
    const char* what;
    Change give;
    Change take;
  };
  // Each pair fills one field and then puts it back to its default. Restoring default targets
  // still creates a record, because being in combat is whether targets are present, not what they
  // hold.
  const Case cases[] = {
      {"overlay", [](World& w, ItemNumber n) { actors::set_overlay(w, n, kSword); },
       [](World& w, ItemNumber n) { actors::set_overlay(w, n, ActorOverlay{}); }},
      {"combat mode", [](World& w, ItemNumber n) { combat::set_target(w, n, 5); },
       [](World& w, ItemNumber n) { combat::set_in_combat(w, n, false); }},
      {"restored targets", [](World& w, ItemNumber n) { combat::restore_targets(w, n, {}); },
       [](World& w, ItemNumber n) { combat::set_in_combat(w, n, false); }},
      {"half toggle",
       [](World& w, ItemNumber n) {
         world::change_actor(w, n, [](ActorState& s) { s.half_toggle = true; });
       },
       [](World& w, ItemNumber n) {
         world::change_actor(w, n, [](ActorState& s) { s.half_toggle = false; });
       }},
  };
  for (const Case& c : cases) {
    World w = world::empty_world(0);
    c.give(w, 40);
    EXPECT_NE(world::find_actor(w, 40), nullptr) << c.what;
    c.take(w, 40);
    EXPECT_TRUE(w.actors.empty()) << c.what;
  }
}

TEST(ActorStates, TakingOneFieldKeepsTheRestAndTakingWhatIsNotThereAddsNothing) {
  World w = world::empty_world(0);
  // None of these four calls has anything to take or change on an actor without a record, and none
  // may leave an empty record behind. Changing the target in particular does not put an actor into
  // combat.
  combat::set_in_combat(w, 40, false);
  combat::change_target(w, 40, 9);
  actors::set_overlay(w, 40, ActorOverlay{});
  world::change_actor(w, 40, [](ActorState&) {});
  EXPECT_TRUE(w.actors.empty());

  actors::set_overlay(w, 40, kSword);
  combat::set_target(w, 40, 5);
  // Leaving combat empties one field while the overlay keeps the record alive; clearing the
  // overlay then removes the last field and the record with it.
  combat::set_in_combat(w, 40, false);
  EXPECT_EQ(world::actor_state(w, 40), ActorState{.overlay = kSword});
  actors::set_overlay(w, 40, ActorOverlay{});
  EXPECT_TRUE(w.actors.empty());
}

// --- carrying to another World ----------------------------------------------------------

TEST(ActorStates, CarryingTakesTheCombatModeAlongAndNothingElse) {
  // Every field differs from its default, so one carried along by mistake would show in the
  // comparison.
  const ActorState full{.overlay = kSword,
                        .blocked_count = 3,
                        .last_action = 8,
                        .last_direction = 5,
                        .half_toggle = true,
                        .combat = CombatTargets{9, 9}};
  ActorState at_peace = full;
  at_peace.combat.reset();
  struct Case {
    const char* what;
    ActorState from;
    std::optional<CombatTargets> there;     // the actor's targets in the World it enters
    std::optional<CombatTargets> expected;  // and after the carry
  };
  // Only whether the actor was fighting is carried, not its targets {9, 9}. A fighter keeps the
  // targets the entered World already has, here {4, 2}, or gets default ones; an actor at peace
  // loses them.
  const Case cases[] = {
      {"fighting, new to combat there", full, std::nullopt, CombatTargets{}},
      {"fighting, fought there before", full, CombatTargets{4, 2}, CombatTargets{4, 2}},
      {"at peace, fought there before", at_peace, CombatTargets{4, 2}, std::nullopt},
      {"at peace", at_peace, std::nullopt, std::nullopt},
      {"no state at all", ActorState{}, CombatTargets{4, 2}, std::nullopt},
  };
  for (const Case& c : cases) {
    World to = world::empty_world(7);
    if (c.there) combat::restore_targets(to, 1, *c.there);
    world::carry_actor(c.from, to, 1);
    EXPECT_EQ(world::actor_state(to, 1), ActorState{.combat = c.expected}) << c.what;
    // An actor that ends at peace must have no record at all, not one full of defaults.
    EXPECT_EQ(to.actors.size(), c.expected ? 1u : 0u) << c.what;
  }
}

TEST(ActorStates, CarryingLeavesWhatTheEnteredWorldKeepsOfTheActor) {
  World to = world::empty_world(7);
  actors::set_overlay(to, 1, kSword);
  world::carry_actor(ActorState{.combat = CombatTargets{9, 9}}, to, 1);
  // The overlay belongs to the entered World and stays; the carry adds combat with default targets
  // beside it.
  EXPECT_EQ(world::actor_state(to, 1), (ActorState{.overlay = kSword, .combat = CombatTargets{}}));
}

// --- order ------------------------------------------------------------------------------

TEST(ActorStates, WalksGoByAscendingNumberWhateverTheOrderOfChanges) {
  // Numbers are touched in the order 900, 256, 3, 70, 1, and some more than once, so a walk in
  // order of insertion or of last change would fail.
  World w = world::empty_world(0);
  combat::set_in_combat(w, 900, true);
  actors::set_overlay(w, 256, kSword);
  combat::set_target(w, 3, 900);
  world::change_actor(w, 70, [](ActorState& s) { s.last_action = 1; });
  combat::set_in_combat(w, 1, true);
  combat::set_in_combat(w, 70, true);
  // Leaving combat drops target 900. The next set_target starts afresh, so both targets become 1.
  combat::set_in_combat(w, 3, false);
  combat::set_target(w, 3, 1);
  EXPECT_EQ(numbers_with_state(w), (Numbers{1, 3, 70, 256, 900}));
  // Actor 256 has an overlay but no combat targets, so it is among the records and missing from
  // both combat walks.
  EXPECT_EQ(combat::actors_in_combat(w), (Numbers{1, 3, 70, 900}));
  Numbers fighters;
  for (const auto& [n, targets] : combat::fighters(w)) fighters.push_back(n);
  EXPECT_EQ(fighters, (Numbers{1, 3, 70, 900}));
  EXPECT_EQ(combat::targets(w, 3), (CombatTargets{1, 1})) << "left combat, so a fresh first";
}

}  // namespace
