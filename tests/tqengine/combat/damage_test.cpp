// Blows: defences, armour, stance and dodging reduce them; deadly blows,
// hit points and withstanding death, practice of the Avatar's strength and
// dexterity, blood on the Avatar; items hit are knocked away, broken or
// handed to their script; script hits.
#include "tqengine/src/combat/damage.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tests/tqengine/combat/blow_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace blow_game;

// Seeds for the chance that rounds a part of a point up: with the armour's
// percentage p, one draw r mod (100 - p) against a second r mod 100.
std::uint32_t rounding_seed(std::uint32_t percent, bool up) {
  return support::seed_where([&](XorShift32& r) {
    // The order of the two draws matters: the first, below 100 - p, is compared with the second,
    // below 100. With p = 54 the first lies in 0 to 45. The percentage has to stay below 100, or
    // the modulus would be 0.
    const std::uint32_t x = r.next() % (100 - percent);
    return (x >= r.next() % 100) == up;
  });
}

TEST(ResolveHit, DefenceFlagsCancelWhatTheTargetResists) {
  Game g = arena();
  actor(g, kVictim, kGhost);
  // The ghost's flag 0x20 lets only blows of that kind hurt it.
  EXPECT_EQ(combat::resolve_hit(g, kVictim, 0, 40, 0x0002), 0);
  // Neither 0x0002 nor 0x0010 carries the bit 0x20, so both blows come to nothing whatever the
  // armour.
  EXPECT_EQ(combat::resolve_hit(g, kVictim, 0, 40, 0x0010), 0);
  // Its defence removes the deadly bit: 0x62 strikes exactly as 0x22, with
  // the same draws.
  g.world.rng.state = 77;
  const std::int32_t plain = combat::resolve_hit(g, kVictim, 0, 40, 0x0022);
  // The state after the first blow is kept to show that the second one used the same number of
  // draws. A deadly bit that survived would cost a draw of its own.
  const std::uint32_t after = g.world.rng.state;
  g.world.rng.state = 77;
  EXPECT_EQ(combat::resolve_hit(g, kVictim, 0, 40, 0x0062), plain);
  EXPECT_EQ(g.world.rng.state, after);
  EXPECT_GE(plain, 20);  // armour 16: 48 % off 40 leaves 20.8
  EXPECT_LE(plain, 21);
}

TEST(ResolveHit, LargeCreaturesHalveBlowsTheirArmourDoesNotKnow) {
  struct Case {
    std::uint16_t type;
    bool rounded_up;
    std::int32_t done;
  };
  // Troll: armour 18 takes 54 %. 0x04 is halved to 10 first (460 / 100);
  // 0x02 is not (920 / 100).
  const Case cases[] = {
      {0x0004, false, 4},
      {0x0004, true, 5},
      {0x0002, false, 9},
      {0x0002, true, 10},
  };
  // The troll lets 46 % through. Type 0x04 gives 10 * 46 = 460, or 4.6 points, and type 0x02 gives
  // 20 * 46 = 920, or 9.2. The part of a point is settled by the pair of draws that the seed
  // fixes, so 4 or 5, and 9 or 10.
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kVictim, kTroll);
    const std::uint32_t seed = rounding_seed(54, c.rounded_up);
    g.world.rng.state = seed;
    EXPECT_EQ(combat::resolve_hit(g, kVictim, 0, 20, c.type), c.done) << c.type;
    // Exactly two draws, both for the rounding. With nobody named as striking there is no dodge to
    // roll for.
    EXPECT_EQ(g.world.rng.state, support::state_after(seed, 2));
  }
}

TEST(ResolveHit, ArmourOf34TakesEveryBlowThatNothingLets) {
  struct Case {
    int plates;  // 8 each
    int rings;   // 1 each
    std::uint16_t type;
    bool stunned;
    std::int32_t done;
  };
  // Each point of armour takes 3 %: 33 points take 99 %, and from 34 on the sum passes 100 and
  // stops there. Halving works on the points, not on the capped percentage: 34 becomes 17, which
  // takes 51 %, and 49 % of 200 is 98.
  const Case cases[] = {
      {4, 1, 0x0002, false, 2},    // 33: 99 % off 200
      {4, 2, 0x0002, false, 0},    // 34: all of it
      {5, 0, 0x0002, false, 0},    // 40
      {4, 2, 0x000A, false, 98},   // bit 0x08 halves 100 % to 51 %
      {4, 2, 0x0002, true, 98},    // so does a stun
      {4, 2, 0x0082, false, 200},  // direct
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kAvatar, kAvatarShape);
    for (int i = 0; i < c.plates; ++i) wear(g, kAvatar, kPlate);
    for (int i = 0; i < c.rings; ++i) wear(g, kAvatar, kRing);
    if (c.stunned) g.npc_stats[kAvatar].further_word = 3;
    const std::uint32_t seed = g.world.rng.state;
    // With 200 points every percent is worth exactly two, so no case leaves a part of a point to
    // round.
    EXPECT_EQ(combat::resolve_hit(g, kAvatar, 0, 200, c.type), c.done)
        << c.plates << " " << c.rings << " " << c.type;
    EXPECT_EQ(g.world.rng.state, seed) << "whole points need no draw";
  }
}

TEST(ResolveHit, AStunnedTargetTakesHalfItsArmourAndNoDodge) {
  Game g = arena();
  actor(g, kVictim, kTroll);
  actor(g, kFoe, kPerson, 1100);
  // A value above 0 stuns, 5 here and 3 in the armour cases. The troll's 18 points count as 9, and
  // 9 * 3 = 27 %.
  g.npc_stats[kVictim].further_word = 5;
  const std::uint32_t seed = g.world.rng.state;
  // 27 % off 100, not dodged, no draw at all.
  EXPECT_EQ(combat::resolve_hit(g, kVictim, kFoe, 100, 0x0002), 73);
  EXPECT_EQ(g.world.rng.state, seed);
}

TEST(ResolveHit, DodgingComparesTheAttackersRollWithTheDefendersOne) {
  struct Case {
    bool large;  // a troll: 10 halved to 5, armour 54 % leaves 2.3
    bool dodge;
    bool lands_anyway;
    std::int32_t done;
  };
  const Case cases[] = {
      {false, false, false, 10}, {false, true, false, 0}, {true, false, false, 2},
      {true, true, false, 0},    {true, true, true, 2},
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kVictim, c.large ? kTroll : kPerson);
    actor(g, kFoe, kPerson, 1100);
    // The predicate repeats the draws of resolve_hit in their order: rounding, the striker's roll,
    // the defender's roll, and then the chance that the blow lands anyway. Each draw has to be
    // taken only when resolve_hit takes it, or the later ones shift.
    g.world.rng.state = support::seed_where([&](XorShift32& r) {
      if (c.large) {
        const std::uint32_t x = r.next() % 46;
        if (x >= r.next() % 100) return false;  // rounds down
      }
      // The striker rolls 3 to 12 and the defender 0 to 9. A tie goes to the defender, so the blow
      // is dodged when the second roll is equal or higher.
      const std::uint32_t o = r.next() % 10 + 3;  // both dexterities 10
      if ((r.next() % 10 >= o) != c.dodge) return false;
      // The last draw is made only for a large creature that has dodged; one time in four the blow
      // hits it all the same.
      return !c.large || !c.dodge || (r.next() % 4 == 0) == c.lands_anyway;
    });
    EXPECT_EQ(combat::resolve_hit(g, kVictim, kFoe, 10, 0x0004), c.done)
        << c.large << c.dodge << c.lands_anyway;
  }
}

TEST(ResolveHit, TheAvatarLearnsDexterityFromBlowsItFailsToDodge) {
  Game g = arena();
  actor(g, kAvatar, kAvatarShape);
  actor(g, kFoe, kPerson, 1100);
  g.npc_stats[kAvatar].dexterity = 20;
  g.vitals.practice[1] = 600;
  // Hit, and the practice draw does not raise the stat by chance.
  g.world.rng.state = support::seed_where([](XorShift32& r) {
    const std::uint32_t o = r.next() % 10 + 3;
    return r.next() % 20 < o && r.next() % 30 != 0;
  });
  EXPECT_EQ(combat::resolve_hit(g, kAvatar, kFoe, 10, 0x0001), 10);
  EXPECT_EQ(g.vitals.practice[1], 620u) << "twice its lead over the attacker";
  EXPECT_EQ(g.npc_stats[kAvatar].dexterity, 20);
  // Past 649 the stat rises at once.
  g.vitals.practice[1] = 640;
  // 640 + 20 = 660 is past the limit, so the stat rises without depending on a draw and the
  // counter starts again at 0. The seed only has to make the dodge fail.
  g.world.rng.state = support::seed_where([](XorShift32& r) {
    const std::uint32_t o = r.next() % 10 + 3;
    return r.next() % 20 < o;
  });
  combat::resolve_hit(g, kAvatar, kFoe, 10, 0x0001);
  EXPECT_EQ(g.vitals.practice[1], 0u);
  EXPECT_EQ(g.npc_stats[kAvatar].dexterity, 21);
  // A dodged blow teaches nothing.
  g.world.rng.state = support::seed_where([](XorShift32& r) {
    const std::uint32_t o = r.next() % 10 + 3;
    return r.next() % 21 >= o;
  });
  EXPECT_EQ(combat::resolve_hit(g, kAvatar, kFoe, 10, 0x0001), 0);
  EXPECT_EQ(g.vitals.practice[1], 0u);
}

TEST(Damage, ADeadlyBlowDoes255AndADirectOneCannotBeDodged) {
  for (const bool deadly : {true, false}) {
    Game g = arena();
    actor(g, kVictim, kPerson);
    actor(g, kFoe, kPerson, 1100);
    // Enough hit points to survive 255, so the loss can be read off: 745 after the deadly blow,
    // 997 after the plain one of 3 points.
    g.npc_stats[kVictim].hit_points = 1000;
    const std::uint32_t seed =
        support::seed_where([&](XorShift32& r) { return (r.next() % 10 == 0) == deadly; });
    g.world.rng.state = seed;
    // 0x00C1 joins 0x80, which makes the blow direct, with 0x40, which makes it deadly on one draw
    // in ten. That draw is the only one made.
    combat::damage(g, kVictim, kFoe, 2, 3, 0x00C1);
    EXPECT_EQ(g.npc_stats[kVictim].hit_points, deadly ? 745 : 997);
    EXPECT_EQ(g.world.rng.state, support::state_after(seed, 1)) << "no dodge roll";
  }
}

TEST(Damage, WithstandingDeathSavesOnceWithTwiceTheStrength) {
  Game g = arena();
  actor(g, kVictim, kPerson);
  NpcStats& s = g.npc_stats[kVictim];
  s.hit_points = 10;
  s.strength = 12;
  s.withstand_death = true;
  // 50 points are more than the 10 left, so the flag is used up and the hit points become 2 * 12 =
  // 24. The same blow again finds no flag, kills, and leaves 0 rather than a negative number.
  combat::damage(g, kVictim, 0, 0, 50, 0x0080);
  EXPECT_FALSE(s.dead);
  EXPECT_EQ(s.hit_points, 24);
  EXPECT_FALSE(s.withstand_death);
  combat::damage(g, kVictim, 0, 0, 50, 0x0080);
  EXPECT_TRUE(s.dead);
  EXPECT_EQ(s.hit_points, 0);
}

TEST(Damage, ImmortalUnhurtAndDeadTargetsLoseNothing) {
  struct Case {
    bool immortal;
    bool unhurt;
    bool dead;
  };
  for (const Case& c :
       {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
    Game g = arena();
    actor(g, kVictim, kPerson);
    NpcStats& s = g.npc_stats[kVictim];
    s.immortal = c.immortal;
    s.flag_a0 = c.unhurt;
    s.dead = c.dead;
    combat::damage(g, kVictim, 0, 0, 500, 0x0080);
    EXPECT_EQ(s.hit_points, 100);
    EXPECT_EQ(s.dead, c.dead);
    // The living still turn on the Avatar; the dead do nothing at all.
    EXPECT_EQ(combat::in_combat(g.world, kVictim), !c.dead);
  }
}

TEST(Damage, TheAvatarsBlowsTrainItsStrength) {
  struct Case {
    std::uint32_t counter;
    std::int32_t amount;
    std::uint8_t strength;
    std::uint32_t counter_after;
    std::uint8_t strength_after;
  };
  // The counter gains a quarter of the blow, rounded down: 40 adds 10 and 3 adds nothing. 645 + 20
  // / 4 = 650 passes 649, so strength rises and the counter returns to 0. At strength 25 the same
  // blow changes neither.
  const Case cases[] = {
      {0, 40, 10, 10, 10},   // a quarter of the blow
      {0, 3, 10, 0, 10},     // nothing gained, still a draw
      {645, 20, 10, 0, 11},  // past 649
      {645, 20, 25, 645, 25},
  };
  for (const Case& c : cases) {
    Game g = arena();
    actor(g, kAvatar, kAvatarShape);
    actor(g, kVictim, kPerson, 1100);
    g.vitals.practice[0] = c.counter;
    g.npc_stats[kAvatar].strength = c.strength;
    // No lucky raise on the way.
    const std::uint32_t counter = c.counter + static_cast<std::uint32_t>(c.amount / 4);
    // Below the limit strength can also rise early, on one draw in 650 - counter, and the seed
    // avoids that. The test for more than 649 has to come first, because at 650 the modulus would
    // be 0.
    g.world.rng.state = support::seed_where(
        [&](XorShift32& r) { return counter > 649 || r.next() % (650 - counter) != 0; });
    combat::damage(g, kVictim, kAvatar, 0, c.amount, 0x0080);
    EXPECT_EQ(g.vitals.practice[0], c.counter_after) << c.amount;
    EXPECT_EQ(g.npc_stats[kAvatar].strength, c.strength_after) << c.amount;
  }
}

TEST(Damage, BloodSplashesFromTheAvatarByTheBlowsDirection) {
  struct Case {
    ItemNumber attacker;
    std::uint64_t direction;
    std::int32_t amount;
    std::uint16_t type;
    bool blood;
    std::uint32_t first;
    std::uint32_t last;
  };
  // Blood needs someone striking, at least 4 points of damage and the bit 0x02 in the type. For
  // directions 0 to 2 the frames start at the number of points and end at 12; for 3 and 7 they run
  // from 13 to 25.
  const Case cases[] = {
      {kFoe, 0, 7, 0x0082, true, 7, 12},   {kFoe, 2, 4, 0x0082, true, 4, 12},
      {kFoe, 1, 20, 0x0082, true, 20, 12},  // past the last frame: one tick
      {kFoe, 3, 7, 0x0082, true, 13, 25},  {kFoe, 7, 7, 0x0082, true, 13, 25},
      {kFoe, 0, 3, 0x0082, false, 0, 0},   {0, 0, 7, 0x0082, false, 0, 0},
      {kFoe, 0, 7, 0x0080, false, 0, 0},  // not a weapon's blow
  };
  for (const Case& c : cases) {
    // Every case runs with and without scripts: the splash is the same, but its timer has a
    // process number only when there is a script machine to give one.
    for (const bool scripts : {false, true}) {
      Game g = arena(scripts);
      actor(g, kAvatar, kAvatarShape);
      actor(g, kFoe, kPerson, 1100);
      const std::uint32_t seed = g.world.rng.state;
      combat::damage(g, kAvatar, c.attacker, c.direction, c.amount, c.type);
      if (!c.blood) {
        EXPECT_TRUE(g.timers.item_timers.empty()) << c.amount;
        continue;
      }
      ASSERT_EQ(g.timers.item_timers.size(), 1u);
      const ItemTimer t = g.timers.item_timers[0];
      EXPECT_EQ(t.first_frame, c.first);
      EXPECT_EQ(t.last_frame, c.last);
      EXPECT_EQ(t.current_frame, c.first);
      EXPECT_EQ(t.cycles_left, 1u);
      EXPECT_EQ(t.delay, 1u);
      EXPECT_EQ(t.pid != 0, scripts);
      const auto blood = world::stored_record(g.world, t.item);
      ASSERT_TRUE(blood);
      EXPECT_EQ(blood->shape, kBlood);
      EXPECT_EQ(blood->frame, c.first);
      EXPECT_EQ(blood->flags, itemflag::kTemporary);
      // The blow is direct and draws nothing itself, so the first draw after the kept seed sets
      // the height, which lies between 16 and 39.
      EXPECT_EQ(blood->z, 16 + static_cast<std::int32_t>(XorShift32{seed}.next() % 24));
    }
  }
}

TEST(Damage, AnItemStruckIsKnockedAwayAlongTheLowThreeBitsOfTheDirection) {
  struct Case {
    std::uint64_t direction;
    std::int32_t vx;
    std::int32_t vy;
  };
  // Only direction & 7 counts: 10 becomes 2, east; 0xFFFF becomes 7, north-west; 13 becomes 5,
  // south-west. Bits above that must not reach a table of eight directions.
  const Case cases[] = {{0, 0, -16}, {2, 16, 0}, {10, 16, 0}, {0xFFFF, -16, -16}, {13, -16, 16}};
  for (const Case& c : cases) {
    Game g = arena();
    support::lay(g, g.world, kItem, support::stored_at(kCrate, 900, 900));
    combat::damage(g, kItem, 0, c.direction, 3, 0);
    ASSERT_EQ(g.moving_items.list.size(), 1u) << c.direction;
    const MovingItem& m = g.moving_items.list[0];
    EXPECT_EQ(m.vx, c.vx) << c.direction;
    EXPECT_EQ(m.vy, c.vy) << c.direction;
    EXPECT_EQ(m.vz, 16);
    EXPECT_EQ(m.gravity, 4);
  }
}

TEST(Damage, ItemsThatCannotFlyBreakOrStay) {
  Game g = arena();
  const ItemNumber pot = 401, post = 402, feather = 403;
  support::lay(g, g.world, pot, support::stored_at(kPot, 900, 900));
  support::lay(g, g.world, post, support::stored_at(kPost, 950, 900));
  support::lay(g, g.world, feather, support::stored_at(kFeather, 990, 900));
  // All three get the same light blow, so the difference in outcome comes from their shapes alone:
  // the pot is removed from the World, the other two remain, and none is set flying.
  for (const ItemNumber n : {pot, post, feather}) combat::damage(g, n, 0, 2, 3, 0);
  EXPECT_EQ(world::find(g.world, pot), nullptr) << "broken";
  EXPECT_NE(world::find(g.world, post), nullptr);
  EXPECT_NE(world::find(g.world, feather), nullptr);
  EXPECT_TRUE(g.moving_items.list.empty());
  combat::damage(g, 999, 0, 2, 3, 0);  // not in the World: nothing
}

TEST(Damage, AnExplosiveItemStruckBlowsUpAndHurtsWhatStandsNear) {
  Game g = arena();
  g.data->type_flags.resize(kCrate + 1);
  // Byte 5 begins at bit 40 and 0x20 is its bit 5, which makes bit 45. The table is lengthened
  // first so that the crate has an entry.
  g.data->type_flags[kCrate][5] = 0x20;  // bit 45 of the type word: explosive
  support::lay(g, g.world, kItem, support::stored_at(kCrate, 1000, 1000, 16));
  actor(g, kVictim, kPerson, 1100);
  combat::damage(g, kItem, 0, 2, 3, 0);
  EXPECT_EQ(world::find(g.world, kItem), nullptr);
  EXPECT_TRUE(g.moving_items.list.empty());
  // The blast costs the bystander 6 to 11 of its 100 points, although the blow itself was aimed at
  // the crate.
  EXPECT_GE(g.npc_stats[kVictim].hit_points, 100 - 11);
  EXPECT_LE(g.npc_stats[kVictim].hit_points, 100 - 6);
}

TEST(Damage, AnItemWithAGotHitEventHearsOfTheBlowInstead) {
  Game g = arena(true);
  support::load_scripts(g, R"(
class Crate 30
event 6
  end
)");
  support::lay(g, g.world, kItem, support::stored_at(kCrate, 900, 900));
  actor(g, kFoe, kPerson, 1100);
  combat::damage(g, kItem, kFoe, 2, 3, 0);
  EXPECT_TRUE(g.moving_items.list.empty());
  ASSERT_EQ(g.scripts->machine.processes.size(), 1u);
  const Process& p = g.scripts->machine.processes[0];
  EXPECT_EQ(p.item, kItem);
  const ProcessStack* s = p.stack();
  // The event's arguments are read from the last six bytes of the stack buffer: first the number
  // of the one who struck, as sixteen bits, then a word of 0.
  const std::size_t at = ProcessStack::kSize - 6;
  EXPECT_EQ(bytes::load_u16(s->buffer.data() + at), kFoe);
  EXPECT_EQ(bytes::load_u16(s->buffer.data() + at + 2), 0);
}

TEST(HitRequest, AScriptsHitStrikesThroughDamage) {
  Game g = arena(true);
  support::lay(g, g.world, kItem, support::stored_at(kCrate, 900, 900));
  actor(g, kVictim, kPerson);
  // A script's direction word of 10 knocks the crate east.
  requests::append(g.scripts->machine.requests, ScriptRequest::Hit{kItem, 0, 10, 3, 0});
  // Type 0x80 is direct, so the 7 points arrive in full and 93 of 100 remain.
  requests::append(g.scripts->machine.requests, ScriptRequest::Hit{kVictim, 0, 0, 7, 0x0080});
  game::TickScratch scratch;
  // Appending only queues the hits. Nothing moves and nobody is hurt until the requests are
  // carried out here.
  game::carry_out_requests(g, scratch);
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  EXPECT_EQ(g.moving_items.list[0].vx, 16);
  EXPECT_EQ(g.moving_items.list[0].vy, 0);
  EXPECT_EQ(g.npc_stats[kVictim].hit_points, 93);
}

}  // namespace
