// Actors coming down from a fall: a high fall hurts through a direct blow
// and plays the fall sound, a low one plays the landing animation, and the
// processes waiting for every landed item finish.
#include "tqengine/src/combat/landings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

// Feeds combat::land_all landings made by hand and reads back what they did to hit points,
// animations, the Avatar's queue, events and waiting processes. Each case builds its own world
// with landing_game, where one actor shows the frame for direction 3, and land wraps a single fall
// in a fresh TickScratch. The height picks the path: from 80 up the fall costs hit points, below
// that it leads to action 16 or the fighting stance 15. The last case runs game::tick instead, so
// that a real fall produces the landing.
constexpr std::uint32_t kLandingsPerson = 2;
constexpr std::uint32_t kLandingsCrate = 3;
constexpr std::uint32_t kStiff = 4;  // stands and fights, but has no landing action
constexpr ItemNumber kFaller = 5;
constexpr std::int16_t kHitPoints = 50;
// The frame the person shows when it faces direction 3.
constexpr std::uint32_t kFacingThree = 13;

// One frame per direction, frame 10 + d, so that the frame tells the facing.
void landings_give_actions(Game& g, std::uint32_t shape,
                           std::initializer_list<std::uint64_t> actions) {
  // One action object is stored under every number given, so the actions differ by number alone
  // and the directions by frame. Direction 3 shows frame 10 + 3 = 13, the value kFacingThree must
  // keep matching.
  auto action = std::make_shared<AnimAction>();
  for (std::uint32_t d = 0; d < 8; ++d) action->directions[d] = {{.frame = 10 + d}};
  auto s = std::make_shared<AnimShape>();
  for (const std::uint64_t a : actions) s->actions[a] = action;
  // Only grows the table, so a call for a low shape number does not cut off higher ones set
  // before.
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  g.data->anim.shapes[shape] = s;
}

Game landing_game() {
  Game g = support::GameBuilder()
               .shape(1, {.x_size = 2, .y_size = 2, .z_size = 8})
               .shape(kLandingsPerson, {.x_size = 2, .y_size = 2, .z_size = 8})
               .shape(kLandingsCrate, {.x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kStiff, {.x_size = 2, .y_size = 2, .z_size = 8})
               .scripts()
               .build();
  landings_give_actions(g, kLandingsPerson, {14, 15, 16});
  landings_give_actions(g, kStiff, {15});
  StoredItem s = support::stored_at(kLandingsPerson, 1000, 1000);
  // The record must carry the actor's number, and the frame set next is the only source of its
  // facing: 13 reads back as direction 3.
  s.npc = kFaller;
  s.frame = kFacingThree;
  support::lay(g, g.world, kFaller, s);
  g.npc_stats[kFaller].hit_points = kHitPoints;
  g.npc_stats[kFaller].strength = 10;
  return g;
}

// Runs one landing as a tick would hand it over; pids are the processes waiting for that item,
// none by default.
void land(Game& g, std::int32_t fall, ItemNumber item = kFaller,
          std::vector<std::uint16_t> pids = {}) {
  game::TickScratch scratch;
  scratch.landings.push_back({fall, item, std::move(pids)});
  EXPECT_TRUE(combat::land_all(g, scratch));
}

// The pointer leads into the world's animation list, so it holds only until that list changes;
// null means that the actor plays nothing.
const ActorAnimation* animation_of(const Game& g, ItemNumber actor) {
  for (const ActorAnimation& a : g.world.animations) {
    if (a.actor == actor) return &a;
  }
  return nullptr;
}

// The event is compared whole, so the fall sound has to come with its other fields at their
// defaults, tied to no item.
bool fall_sound_posted(Game& g) {
  for (const GameEvent& e : game::take_events(g)) {
    if (e == GameEvent{GameEvent::Sound{.sound = 51}}) return true;
  }
  return false;
}

TEST(Landings, HighFallsHurtByTheirHeightAndFrom104Kill) {
  struct Case {
    std::int32_t fall;
    std::int16_t hit_points_left;
  };
  // The pairs 79/80 and 103/104 pin both thresholds. Between them the loss grows with height, 2 at
  // 80 and 7 at 100, and 103 still costs 7.
  const Case cases[] = {{0, 50}, {79, 50}, {80, 48}, {100, 43}, {103, 43}, {104, 0}, {300, 0}};
  for (const Case& c : cases) {
    Game g = landing_game();
    land(g, c.fall);
    EXPECT_EQ(g.npc_stats[kFaller].hit_points, c.hit_points_left) << c.fall;
    EXPECT_EQ(g.npc_stats[kFaller].dead, c.hit_points_left == 0) << c.fall;
    EXPECT_EQ(fall_sound_posted(g), c.fall > 79) << c.fall;
  }
}

TEST(Landings, AFallIsADirectBlowThatNeitherArmourNorDodgingSoftens) {
  Game g = landing_game();
  g.npc_stats[kFaller].dexterity = 200;
  land(g, 100);
  // The same 7 that a fall of 100 costs in the table above, in spite of the dexterity of 200.
  EXPECT_EQ(g.npc_stats[kFaller].hit_points, kHitPoints - 7);
  EXPECT_FALSE(combat::in_combat(g.world, kFaller)) << "a fall is blamed on nobody";
}

TEST(Landings, ALowFallPlaysTheLandingAnimationInTheActorsFacing) {
  Game g = landing_game();
  land(g, 40);
  const ActorAnimation* a = animation_of(g, kFaller);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->action, 16u);
  EXPECT_EQ(a->direction, 3u);
  EXPECT_FALSE(a->follow_up.has_value()) << "out of combat it just stands up";
  EXPECT_EQ(g.npc_stats[kFaller].hit_points, kHitPoints);
}

TEST(Landings, InCombatTheLandingRisesIntoTheFightingStance) {
  Game g = landing_game();
  combat::set_in_combat(g.world, kFaller, true);
  // 79 is the highest fall that still does no harm, so the landing path is taken right up to its
  // limit.
  land(g, 79);
  const ActorAnimation* a = animation_of(g, kFaller);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->action, 16u);
  EXPECT_EQ(a->follow_up, (std::pair<std::uint64_t, std::uint64_t>{15, 3}));
}

TEST(Landings, WithoutALandingActionAFighterTakesItsStanceAtOnce) {
  Game g = landing_game();
  // Changes a copy of the stored record and writes it back. The frame stays 13, which kStiff also
  // maps to direction 3, so the stance must keep that facing.
  StoredItem s = world::find(g.world, kFaller)->stored;
  s.shape = kStiff;
  world::set_record_of(g.world, *g.world_data, kFaller, s);
  combat::set_in_combat(g.world, kFaller, true);
  land(g, 10);
  const ActorAnimation* a = animation_of(g, kFaller);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->action, 15u);
  EXPECT_EQ(a->direction, 3u);
}

TEST(Landings, AnActorWhoseLastActionIsItsDeathLandsWithoutAnyChange) {
  Game g = landing_game();
  const actors::AnimData d{*g.world_data, g.data->anim};
  // The dead flag stays unset, so it is the death action 14 that holds the landing back. Direction
  // 6 differs from the actor's facing 3, so a restarted animation would show.
  ASSERT_TRUE(actors::start_animation(g.world, d, kFaller, 14, 6).started);
  // A copy, not a pointer, because the landing could change the entry in place and the comparison
  // would then prove nothing.
  const ActorAnimation before = *animation_of(g, kFaller);
  land(g, 60);
  const ActorAnimation* after = animation_of(g, kFaller);
  ASSERT_NE(after, nullptr) << "the death animation plays on";
  EXPECT_EQ(after->action, 14u);
  EXPECT_EQ(after->direction, 6u);
  EXPECT_EQ(after->steps, before.steps);
  EXPECT_EQ(after->position, before.position);
  EXPECT_EQ(g.world.animations.size(), 1u);
}

TEST(Landings, TheAvatarIsInterruptedThroughItsActionState) {
  Game g = landing_game();
  StoredItem s = support::stored_at(1, 2000, 2000);
  s.npc = kAvatar;
  support::lay(g, g.world, kAvatar, s);
  g.avatar = AvatarState{};
  land(g, 30, kAvatar);
  ASSERT_FALSE(g.avatar->queue.empty());
  EXPECT_EQ(g.avatar->queue.front().action, acts::action::kInterrupted);
  EXPECT_EQ(animation_of(g, kAvatar), nullptr) << "the Avatar plays no NPC landing";

  // An empty optional must be tolerated: land still expects land_all to succeed.
  g.avatar.reset();
  land(g, 30, kAvatar);  // without the action state nothing is asked of it
  EXPECT_EQ(animation_of(g, kAvatar), nullptr);
}

TEST(Landings, OnlyLivingActorsWithStatsFeelItButEveryLandingWakesItsWaiters) {
  struct Case {
    const char* what;
    ItemNumber item;
    bool dead;
  };
  const Case cases[] = {{"an item", 400, false}, {"a dead actor", kFaller, true}};
  for (const Case& c : cases) {
    Game g = landing_game();
    support::lay(g, g.world, 400, support::stored_at(kLandingsCrate, 1500, 1500));
    g.npc_stats[kFaller].dead = c.dead;
    const std::uint16_t pid = procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0);
    // 200 would kill a living actor, so unchanged hit points show that the fall was skipped, while
    // the process must be finished all the same.
    land(g, 200, c.item, {pid});
    EXPECT_EQ(g.npc_stats[kFaller].hit_points, kHitPoints) << c.what;
    EXPECT_FALSE(fall_sound_posted(g)) << c.what;
    EXPECT_TRUE(g.scripts->machine.processes.front().finished) << c.what;
  }
}

TEST(Landings, TheTickHurtsAnNpcThatFellFrom100OntoTheGround) {
  Game g = landing_game();
  world::place_in_world(g.world, *g.world_data, kFaller, 1000, 1000, 100);
  game::push_item(g, kFaller, {0, 0, 0}, 4, std::nullopt);
  // The limit of 60 ticks turns a fall that never ends into a failure of the next check instead of
  // a hang.
  for (int i = 0; i < 60 && !g.moving_items.list.empty(); ++i) game::tick(g);
  ASSERT_TRUE(g.moving_items.list.empty());
  EXPECT_EQ(world::find(g.world, kFaller)->stored.z, 0);
  // Dropped from z 100 to 0 the actor loses 7, which ties the height the tick measures to the
  // table of direct landings.
  EXPECT_EQ(g.npc_stats[kFaller].hit_points, kHitPoints - 7);
}

}  // namespace
