// Melee: what a blow reaches, the items that answer a hit, the blow with
// the Avatar's weapon effects, and the fireskull that bursts as it strikes.

#include "tqengine/src/combat/melee.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/chains.hpp"

namespace {

// Checks who a blow reaches and what it sets off, with the attacker mostly at 1000, 1000 striking
// in direction 2, toward higher x. melee_game builds the world, melee_actor and melee_crate fill
// it, and AvatarFight adds a ready Avatar with a worn weapon beside a target that cannot dodge.
// Results are read from the stats, the timers, the delayed effects and the posted sounds. Several
// cases also read the random state after the blow to know which sound its last draw picked, so the
// order of draws matters to them.
constexpr std::uint32_t kMeleeAvatarShape = 1;
constexpr std::uint32_t kMeleePerson = 2;  // 64 by 64 units, 64 high
constexpr std::uint32_t kMeleeCrate = 6;   // an item that may answer a hit
constexpr std::uint32_t kFireskull = 413;
constexpr ItemNumber kAttacker = 2;
constexpr ItemNumber kTarget = 5;

// Without scripts the game has no class that could answer a hit, which one of the searches needs.
// The weapons 815 to 817 share body slot 6, so the Avatar can wear them.
Game melee_game(bool scripts = false) {
  support::GameBuilder b(3);
  for (const std::uint32_t s : {kMeleeAvatarShape, kMeleePerson, kMeleeCrate, kFireskull}) {
    b.shape(s, {.x_size = 2, .y_size = 2, .z_size = 8});
  }
  for (const std::uint32_t s : {815u, 816u, 817u}) b.shape(s, {.body_slot = 6});
  b.started({3});
  if (scripts) b.scripts();
  return b.build();
}

// Setting npc is what makes the record an actor; melee_crate leaves it alone and so lays a plain
// item.
ItemNumber melee_actor(Game& g, ItemNumber n, std::int32_t x, std::int32_t y,
                       std::uint32_t shape = kMeleePerson) {
  StoredItem s = support::stored_at(shape, x, y);
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

ItemNumber melee_crate(Game& g, ItemNumber n, std::int32_t x, std::int32_t y) {
  return support::lay(g, g.world, n, support::stored_at(kMeleeCrate, x, y));
}

// Keeps the sounds in the order they were posted and drops the other events taken with them, so a
// test that needs both must take the events itself.
std::vector<GameEvent::Sound> sounds(Game& g) {
  std::vector<GameEvent::Sound> out;
  for (const GameEvent& e : game::take_events(g)) {
    if (const auto* s = std::get_if<GameEvent::Sound>(&e.body)) out.push_back(*s);
  }
  return out;
}

bool heard(const std::vector<GameEvent::Sound>& list, std::uint16_t sound, ItemNumber at) {
  for (const auto& s : list) {
    if (s.sound == sound && s.item == at) return true;
  }
  return false;
}

// A target at x 1200 spans 1136..1200. Four steps bring the attacker's front edge from 1000 to
// 1128, short of it; the fifth reaches 1160 and overlaps. Reach 0 finds nothing even when the
// boxes touch, and neither does direction 8, since directions run from 0 to 7.
TEST(FindMeleeTarget, ReachesThatManyStepsOf32UnitsInTheDirection) {
  struct Case {
    std::int32_t target_x;
    std::uint64_t direction;
    std::uint32_t reach;
    bool found;
  };
  // The attacker's box spans 936..1000 along x; the target's ends at its x.
  const Case cases[] = {
      {1064, 2, 1, true}, {1064, 6, 1, false}, {1064, 2, 0, false}, {1200, 2, 4, false},
      {1200, 2, 5, true}, {1064, 8, 1, false}, {1064, 3, 1, true},  {936, 6, 1, true},
  };
  for (const Case& k : cases) {
    Game g = melee_game();
    melee_actor(g, kAttacker, 1000, 1000);
    melee_actor(g, kTarget, k.target_x, 1000);
    const auto t = combat::find_melee_target(g, kAttacker, k.direction, k.reach);
    EXPECT_EQ(t.has_value(), k.found) << k.target_x << " " << k.direction << " " << k.reach;
    if (t) EXPECT_EQ(*t, kTarget);
  }
}

TEST(FindMeleeTarget, TakesALivingActorBeforeAnItemThatAnswersHits) {
  Game g = melee_game(true);
  // Event 6 on the class of shape 6 is what makes the crate answer a hit; a class with event 1
  // alone does not.
  support::load_scripts(g, "class C6 6\nevent 6\n end\n");
  // Ends the stats at number 99, so that actor 120 has no record and must be passed over without
  // reading beyond the table.
  g.npc_stats.resize(100);
  melee_actor(g, kAttacker, 1000, 1000);
  const ItemNumber item = melee_crate(g, 300, 1064, 1010);
  melee_actor(g, 6, 1064, 1020);  // dead
  g.npc_stats[6].dead = true;
  melee_actor(g, 120, 1064, 1030);  // no stats record
  EXPECT_EQ(combat::find_melee_target(g, kAttacker, 2, 1), item);
  // Laid last and farther along y than the crate, yet still chosen, so being alive and an actor
  // outranks the order of laying.
  melee_actor(g, 7, 1064, 1040);
  EXPECT_EQ(combat::find_melee_target(g, kAttacker, 2, 1), ItemNumber{7});
}

TEST(FindMeleeTarget, IgnoresItemsThatDoNotAnswerHits) {
  for (const bool scripts : {false, true}) {
    Game g = melee_game(scripts);
    if (scripts) support::load_scripts(g, "class C6 6\nevent 1\n end\n");
    melee_actor(g, kAttacker, 1000, 1000);
    melee_crate(g, 300, 1064, 1000);
    EXPECT_FALSE(combat::find_melee_target(g, kAttacker, 2, 1)) << scripts;
    EXPECT_FALSE(combat::has_hit_event(g, 300));
  }
  // The attacker itself is not in this world; the search must come back empty rather than fail.
  Game g = melee_game();
  EXPECT_FALSE(combat::find_melee_target(g, kAttacker, 2, 1)) << "no attacker";
}

TEST(Melee, WithNothingInReachReturnsFalseAndChangesNothing) {
  Game g = melee_game(true);
  g.avatar = AvatarState{};
  melee_actor(g, kAvatar, 1000, 1000, kMeleeAvatarShape);
  support::put(g, g.world, kAvatar, {.shape = 817, .flags = itemflag::kWorn});
  melee_actor(g, kTarget, 1300, 1000);
  // Clears the changes made by the setup, so that whatever is drained after the blow would be the
  // blow's own.
  world::drain_changed(g.world);
  // A known state shows whether a number was drawn: a miss must not use one up, or later random
  // results would shift.
  g.world.rng.state = 4711;
  const auto stats = g.npc_stats;

  // The target's box starts at 1300 - 64 = 1236, while two steps reach only 1064. The worn flame
  // blade must therefore leave no flame either.
  EXPECT_FALSE(combat::melee(g, kAvatar, 2, 2));

  EXPECT_EQ(g.world.rng.state, 4711u);
  EXPECT_EQ(g.npc_stats, stats);
  EXPECT_TRUE(world::drain_changed(g.world).empty());
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_TRUE(g.timers.delayed_effects.empty());
  EXPECT_TRUE(game::take_events(g).empty());
}

struct AvatarFight {
  // The target at 1064 touches the Avatar's box, so direction 2 with reach 1 hits it. The avatar
  // state must be set, since without it the weapon has no effect.
  explicit AvatarFight(std::uint32_t weapon, std::int16_t target_hp = 100) : g(melee_game(true)) {
    g.avatar = AvatarState{};
    melee_actor(g, kAvatar, 1000, 1000, kMeleeAvatarShape);
    support::put(g, g.world, kAvatar, {.shape = weapon, .flags = itemflag::kWorn});
    melee_actor(g, kTarget, 1064, 1000);
    g.npc_stats[kAvatar].strength = 20;
    g.npc_stats[kAvatar].dexterity = 20;
    // No dexterity, no armour: the blow lands.
    g.npc_stats[kTarget].hit_points = target_hp;
    g.npc_stats[kTarget].dexterity = 0;
  }
  Game g;
};

TEST(Melee, TheFlameBladeLeavesAFlameAndABurstBeforeTheAvatar) {
  AvatarFight f(817);
  ASSERT_TRUE(combat::melee(f.g, kAvatar, 2, 1));
  ASSERT_EQ(f.g.timers.item_timers.size(), 1u);
  const ItemTimer t = f.g.timers.item_timers[0];
  const auto flame = world::stored_record(f.g.world, t.item);
  ASSERT_TRUE(flame);
  EXPECT_EQ(flame->shape, 480u);
  EXPECT_EQ(flame->flags, 0x0002);
  // The flame stands 96 units from the Avatar along direction 2, and the delayed burst below has
  // the same place.
  EXPECT_FALSE(world::is_off_map(f.g.world, t.item));
  EXPECT_EQ((std::vector<std::int32_t>{flame->x, flame->y, flame->z}),
            (std::vector<std::int32_t>{1096, 1000, 0}));
  // The last two fields are compared with themselves; the process lookup and the flame's record
  // are what check them.
  EXPECT_EQ(t, (ItemTimer{0, 9, 0, 1, 2, 0, t.pid, t.item}));
  const Process* p = vm::find(f.g.scripts->machine, t.pid);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->item, 0);
  EXPECT_EQ(f.g.timers.delayed_effects, (std::vector<DelayedEffect>{{0, 0, 1096, 1000, 0, 0}}));
  // The sound's draw is the blow's last.
  const std::uint16_t whoosh = (f.g.world.rng.state & 1) == 0 ? 33 : 101;
  EXPECT_TRUE(heard(sounds(f.g), whoosh, kAvatar));
}

TEST(Melee, TheFlameBladeLeavesNoBurstPastTheMostDelayedEffects) {
  struct Case {
    std::size_t waiting;
    bool added;
  };
  constexpr std::size_t kMost = game::timers::kMaxDelayedEffects;
  std::vector<std::uint32_t> draws_after;
  // One below the limit there is room for the burst, at the limit there is none. Both fights start
  // alike, so equal final states mean that the dropped burst still used its draws.
  for (const Case c : {Case{kMost - 1, true}, Case{kMost, false}}) {
    AvatarFight f(817);
    f.g.timers.delayed_effects.assign(c.waiting, DelayedEffect{0, 0, 5, 5, 0, 50});
    ASSERT_TRUE(combat::melee(f.g, kAvatar, 2, 1));
    EXPECT_EQ(f.g.timers.delayed_effects.size(), c.waiting + (c.added ? 1 : 0)) << c.waiting;
    EXPECT_EQ(f.g.timers.item_timers.size(), 1u) << "the flame stands all the same";
    EXPECT_TRUE(heard(sounds(f.g), (f.g.world.rng.state & 1) == 0 ? 33 : 101, kAvatar));
    draws_after.push_back(f.g.world.rng.state);
  }
  EXPECT_EQ(draws_after[0], draws_after[1]) << "the same draws either way";
}

TEST(Melee, AKickOrAMissingActionStateUsesNoWeapon) {
  for (const bool kick : {true, false}) {
    AvatarFight f(817);
    if (kick) {
      // Action 58 is the kick. The blow itself still lands, so melee returns true and only the
      // blade's flame and burst are missing.
      f.g.avatar->current_action = 58;
    } else {
      f.g.avatar.reset();
    }
    ASSERT_TRUE(combat::melee(f.g, kAvatar, 2, 1));
    EXPECT_TRUE(f.g.timers.item_timers.empty()) << kick;
    EXPECT_TRUE(f.g.timers.delayed_effects.empty()) << kick;
  }
}

TEST(Melee, TheStormBladeThundersOnlyWhenTheBlowKills) {
  // With 1 hit point the blow kills, with 1000 the target outlives it. The thunder is picked by
  // the last draw modulo 3, so a remainder of 2 means sound 96.
  for (const std::int16_t hp : {1, 1000}) {
    AvatarFight f(816, hp);
    ASSERT_TRUE(combat::melee(f.g, kAvatar, 2, 1));
    const bool killed = f.g.npc_stats[kTarget].dead;
    EXPECT_EQ(killed, hp == 1);
    const std::uint16_t thunder[] = {91, 94, 96};
    const auto heard_now = sounds(f.g);
    EXPECT_EQ(heard(heard_now, thunder[f.g.world.rng.state % 3], kAvatar), killed) << hp;
  }
}

TEST(Melee, TheRingingBladeRings) {
  AvatarFight f(815);
  ASSERT_TRUE(combat::melee(f.g, kAvatar, 2, 1));
  EXPECT_TRUE(heard(sounds(f.g), 23, kAvatar));
}

TEST(Melee, AFireskullBlowsItselfUpAsItStrikes) {
  Game g = melee_game(true);
  melee_actor(g, 8, 1000, 1000, kFireskull);
  melee_actor(g, kTarget, 1064, 1000);
  g.npc_stats[kTarget].hit_points = 100;
  ASSERT_TRUE(combat::melee(g, 8, 2, 1));
  EXPECT_TRUE(g.npc_stats[8].dead);
  // The skull's record outlives the blast: it is still found, with flag 0x0800 set, though the
  // skull has left the map.
  const auto skull = world::stored_record(g.world, 8);
  ASSERT_TRUE(skull);
  EXPECT_EQ(skull->flags & 0x0800, 0x0800);
  EXPECT_TRUE(world::is_off_map(g.world, 8));
  // The blast's flame stands where the skull was.
  ASSERT_FALSE(g.timers.item_timers.empty());
  const auto flame = world::stored_record(g.world, g.timers.item_timers[0].item);
  ASSERT_TRUE(flame);
  EXPECT_EQ((std::vector<std::int32_t>{flame->x, flame->y, flame->z}),
            (std::vector<std::int32_t>{1000, 1000, 0}));
}

}  // namespace
