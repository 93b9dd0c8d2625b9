// Deaths: what stops when an actor dies, its death animation, the event for
// a defeated enemy, what a creature drops, whether it comes back, the
// pieces it bursts into, and taking an actor out of play.

#include "tqengine/src/combat/deaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/seed_search.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/shape.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

// These are shape numbers. The remarks beside them tell what a death of that shape leads to, which
// is why each test picks its creature by shape. 707 serves wherever a death should neither drop,
// revive nor burst.
constexpr std::uint32_t kSkeleton = 119;  // drops, revives
constexpr std::uint32_t kSeeker = 509;    // bursts into pieces
constexpr std::uint32_t kGuard = 574;     // a random weapon first
constexpr std::uint32_t kGhost = 411;     // an item only map 54 gives first
constexpr std::uint32_t kTroll = 83;      // gold among its drops
constexpr std::uint32_t kSorcerer = 200;  // the spell set
constexpr std::uint32_t kPeasant = 707;   // nothing at all
constexpr std::uint32_t kPiece = 458;
constexpr std::uint32_t kGold = 143;
constexpr std::uint32_t kSpell = 397;
constexpr ItemNumber kVictim = 5;

// Builds a world on one map with the creature shapes registered at one common size. Tests that
// insert processes or take events need scripts set, because they go through g.scripts.
Game game(std::uint16_t map = 3, bool scripts = false, bool gold_is_quantity = false) {
  support::GameBuilder b(map);
  for (const std::uint32_t s :
       {1u, kSkeleton, kSeeker, kGuard, kGhost, kTroll, kSorcerer, kPeasant}) {
    b.shape(s, {.x_size = 2, .y_size = 2, .z_size = 8});
  }
  // Shape 143 gets the quantity family only on request, so two games that differ in nothing else
  // can show gold falling as one pile or as single pieces.
  if (gold_is_quantity) b.shape(kGold, {.family = family::kQuantity});
  b.started({map});
  if (scripts) b.scripts();
  return b.build();
}

// Lays an actor whose item number and npc number are both n. The tests count on this: they use the
// same number for world lookups and as the index into npc_stats.
ItemNumber creature(Game& g, ItemNumber n, std::uint32_t shape, std::int32_t x = 1000,
                    std::int32_t y = 1000, std::int32_t z = 0) {
  StoredItem s = support::stored_at(shape, x, y);
  s.z = z;
  s.npc = n;
  return support::lay(g, g.world, n, s);
}

// Returns the numbers in the order in which contents::children lists them. An empty result means
// the holder has none of that shape.
std::vector<ItemNumber> held_of_shape(const Game& g, ItemNumber holder, std::uint32_t shape) {
  std::vector<ItemNumber> out;
  for (const ItemNumber n : contents::children(g.world, holder)) {
    if (world::stored_record(g.world, n)->shape == shape) out.push_back(n);
  }
  return out;
}

// Scans the whole range of item numbers and does not look at where an item is, so held items would
// count too. The result is in ascending order, which burst_seeker relies on when it pairs pieces
// with draws.
std::vector<ItemNumber> lying_of_shape(const Game& g, std::uint32_t shape) {
  std::vector<ItemNumber> out;
  // The counter is 32 bits wide so that it can reach 0x10000 and end the loop after number 0xFFFF
  // has been looked at.
  for (std::uint32_t n = kFirstItemNumber; n < 0x10000; ++n) {
    const auto s = world::stored_record(g.world, static_cast<ItemNumber>(n));
    if (s && s->shape == shape) out.push_back(static_cast<ItemNumber>(n));
  }
  return out;
}

// Gives each shape frames of these widths; before anything is laid.
void give_frames(Game& g, const std::map<std::uint32_t, std::vector<std::uint32_t>>& widths) {
  support::FlexWriter flex;
  for (const auto& [shape, list] : widths) {
    support::ShapeWriter w;
    for (const std::uint32_t width : list) w.add(support::FramePicture::solid(width, 4, 7));
    flex.set(shape, w.build());
  }
  // The new archive replaces the old one, so shapes left out of the map have no frames afterwards.
  // WorldData is built from *g.data and has to be made anew once the archive has changed.
  g.data->shapes = shape::new_archive(flex::parse(flex.build()).value());
  g.world_data = std::make_unique<WorldData>(*g.data);
}

// One frame in every direction for each action.
void deaths_give_actions(Game& g, std::uint32_t shape, std::initializer_list<std::uint64_t> actions,
                         std::uint64_t only_direction = 8) {
  // Directions run from 0 to 7, so the default of 8 stands for no restriction. With only_direction
  // set to 6, the other seven directions stay empty. The listed actions share one AnimAction
  // object.
  auto action = std::make_shared<AnimAction>();
  for (std::uint64_t d = 0; d < 8; ++d) {
    if (only_direction == 8 || d == only_direction) action->directions[d] = {{.frame = 1}};
  }
  auto s = std::make_shared<AnimShape>();
  for (const std::uint64_t a : actions) s->actions[a] = action;
  // The table is indexed by shape number. It is grown when too short and never cut, so animations
  // given earlier to higher shapes survive.
  if (g.data->anim.shapes.size() <= shape) g.data->anim.shapes.resize(shape + 1);
  g.data->anim.shapes[shape] = s;
}

// Gives the victim one of each thing a death must end: a plain process, a walk with its path
// follower, a target and an overlay. The peasant has no revival, so the death also leaves it
// inert.
TEST(Death, StopsWhatTheActorDidAndMarksItDead) {
  Game g = game(3, true);
  creature(g, kVictim, kPeasant);
  g.npc_stats[kVictim].hit_points = 12;
  const std::uint16_t script =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kVictim, 99);
  const std::uint16_t walk =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kVictim, 516);
  // The follower carries the pid of the walk process, so ending the walk must remove this entry
  // too. Otherwise it would go on naming a finished process.
  g.path_followers.push_back({.pid = walk, .actor = kVictim});
  combat::set_target(g.world, kVictim, kAvatar);
  actors::set_overlay(g.world, kVictim, {.shape = 9, .frame = 1, .mirrored = 0});

  // The third argument is the direction of the blow and the fourth its damage type. Type 1 has no
  // bearing on the outcome here.
  combat::die(g, kVictim, 0, 1);

  EXPECT_TRUE(g.npc_stats[kVictim].dead);
  EXPECT_EQ(g.npc_stats[kVictim].hit_points, 0);
  EXPECT_TRUE(vm::find(g.scripts->machine, script)->finished);
  EXPECT_TRUE(g.path_followers.empty());
  EXPECT_FALSE(combat::in_combat(g.world, kVictim));
  EXPECT_FALSE(actors::has_overlay(actors::overlay(g.world, kVictim)));
  EXPECT_TRUE(g.npc_stats[kVictim].refuses_anims) << "no revival: inert";
  EXPECT_NE(world::find(g.world, kVictim), nullptr) << "the body stays until its collapse";
}

// A blow travelling in direction 2 comes from the opposite side, so the victim faces (2 + 4) % 8 =
// 6. Frames exist for direction 6 alone, so a death that faced any other way would have nothing to
// play.
TEST(Death, PlaysTheDeathActionFacingTheAttacker) {
  Game g = game();
  creature(g, kVictim, kPeasant);
  deaths_give_actions(g, kPeasant, {14}, 6);  // only toward the attacker of a blow going east
  combat::die(g, kVictim, 2, 1);
  ASSERT_TRUE(actors::is_animating(g.world, kVictim));
  EXPECT_EQ(actors::last_action(g.world, kVictim), 14u);
  EXPECT_EQ(g.world.animations.front().direction, 6u);
}

// Covers the fallback for a shape that has action 4 but no action 14. The fall plays in place if
// it has at least two entries toward the attacker and their frames exist and are more than one
// pixel wide.
TEST(Death, WithoutADeathActionFallsInPlaceOnlyOnFramesWiderThanAPixel) {
  struct Case {
    std::vector<std::uint32_t> fall_frames;  // action 4's entries toward the attacker
    std::vector<std::uint32_t> widths;       // of the shape's frames
    bool falls;
  };
  // In order: two good frames; three frames of width 2, just wide enough; frame 2 only one pixel
  // wide; a fall of a single entry; and an entry naming frame 3 of a shape whose frames end at 2.
  const Case cases[] = {
      {{1, 2}, {5, 5, 5}, true}, {{1, 2, 0}, {2, 2, 2}, true}, {{1, 2}, {5, 5, 1}, false},
      {{1}, {5, 5, 5}, false},   {{1, 3}, {5, 5, 5}, false},
  };
  for (const Case& k : cases) {
    Game g = game();
    give_frames(g, {{kPeasant, k.widths}});
    creature(g, kVictim, kPeasant);
    auto fall = std::make_shared<AnimAction>();
    // The entries go into direction 6 because the blow below travels in direction 2, as in the
    // test before.
    for (const std::uint32_t f : k.fall_frames) fall->directions[6].push_back({.frame = f});
    auto s = std::make_shared<AnimShape>();
    s->actions[4] = fall;
    g.data->anim.shapes.resize(kPeasant + 1);
    g.data->anim.shapes[kPeasant] = s;

    combat::die(g, kVictim, 2, 1);

    ASSERT_EQ(actors::is_animating(g.world, kVictim), k.falls) << k.widths[2];
    if (!k.falls) continue;
    EXPECT_EQ(g.world.animations.front().action, 4u);
    EXPECT_EQ(g.world.animations.front().in_place, 1);
    // Action 4 is what plays, yet the actor's last action is recorded as 14, so code that asks for
    // the last action sees a death either way.
    EXPECT_EQ(actors::last_action(g.world, kVictim), 14u);
  }
}

// The Avatar's death raises avatar_dead and marks the stats, but the Avatar is not made inert like
// another actor without a revival, and nothing is dropped into it.
TEST(Death, TheAvatarDyingOnlySetsTheFlag) {
  Game g = game();
  creature(g, kAvatar, 1);
  combat::die(g, kAvatar, 0, 1);
  EXPECT_EQ(g.flags.avatar_dead, 1);
  EXPECT_TRUE(g.npc_stats[kAvatar].dead);
  EXPECT_FALSE(g.npc_stats[kAvatar].refuses_anims);
  EXPECT_TRUE(contents::children(g.world, kAvatar).empty());
}

TEST(Death, AnEnemyOfTheFightingAvatarIsReportedDefeated) {
  struct Case {
    std::uint8_t avatar_alignment;
    std::uint8_t enemy_alignment;
    bool avatar_fights;
    std::size_t events;
  };
  // The event needs both a fighting Avatar and a matching alignment. Enemy alignment 3 has bit 0
  // in common with the Avatar's 1 (1 & 3 = 1), while 2 has not (1 & 2 = 0). The third case matches
  // but the Avatar is not in combat.
  const Case cases[] = {{1, 3, true, 1}, {1, 2, true, 0}, {1, 3, false, 0}};
  for (const Case& k : cases) {
    Game g = game(3, true);
    creature(g, kAvatar, 1, 2000, 2000);
    creature(g, kVictim, kPeasant);
    g.npc_stats[kAvatar].alignment = k.avatar_alignment;
    g.npc_stats[kVictim].enemy_alignment = k.enemy_alignment;
    if (k.avatar_fights) combat::set_in_combat(g.world, kAvatar, true);
    combat::die(g, kVictim, 0, 1);
    const auto events = game::take_events(g);
    ASSERT_EQ(events.size(), k.events) << int(k.enemy_alignment) << k.avatar_fights;
    if (k.events == 1) EXPECT_EQ(events[0].kind(), 14);
  }
}

// Runs each damage type under several seeds, so the outcome is shown to follow from the type and
// not from a lucky draw. The seed affects only how long the revival takes.
TEST(Revival, ASkeletonKilledByAPiercingBlowStaysDeadElseComesBackWithin150To900Ticks) {
  struct Case {
    std::uint16_t type;
    bool revives;
  };
  // Bit 0x0008 is what keeps the skeleton down. 0x00A8 is 0x80 + 0x20 + 0x08, so it has that bit
  // among others and must count as well; 0x0002 and 0x0100 lack it.
  const Case cases[] = {{0x0002, true}, {0x0100, true}, {0x0008, false}, {0x00A8, false}};
  for (const std::uint32_t seed : {1u, 77u, 4242u, 0xBEEFu}) {
    for (const Case& k : cases) {
      Game g = game();
      creature(g, kVictim, kSkeleton);
      g.world.rng.state = seed;
      combat::die(g, kVictim, 0, k.type);
      if (!k.revives) {
        EXPECT_TRUE(g.timers.revivals.empty()) << k.type;
        EXPECT_TRUE(g.npc_stats[kVictim].refuses_anims) << k.type;
        continue;
      }
      ASSERT_EQ(g.timers.revivals.size(), 1u) << k.type;
      const ActorCountdown r = g.timers.revivals[0];
      EXPECT_EQ(r.actor, kVictim);
      // The revival's draw is the last of the death.
      EXPECT_EQ(r.countdown, g.world.rng.state % 751 + 150) << seed;
      EXPECT_GE(r.countdown, 150u);
      EXPECT_LE(r.countdown, 900u);
      EXPECT_FALSE(g.npc_stats[kVictim].refuses_anims) << "listed for revival: not inert";
    }
  }
}

// The peasant has no revival of its own, and the blow is of the type that prevents one. The entry
// already in the list is therefore the sole reason the body stays able to animate, and the death
// must not add a second.
TEST(Revival, AnEarlierEntryOfTheActorKeepsItFromBecomingInert) {
  Game g = game();
  creature(g, kVictim, kPeasant);
  g.timers.revivals.push_back({kVictim, 40});
  combat::die(g, kVictim, 0, 0x0008);
  EXPECT_FALSE(g.npc_stats[kVictim].refuses_anims);
  EXPECT_EQ(g.timers.revivals.size(), 1u);
}

// Each death draws a new countdown, but the actor keeps one entry holding the smallest so far.
// Draws of 400, 700 and 200 would leave 200. Without that rule the list would grow by one entry a
// death.
TEST(Revival, ACreatureKilledAgainAndAgainBeforeItRisesIsListedOnceForTheSoonerRise) {
  Game g = game();
  creature(g, kVictim, kSkeleton);
  creature(g, 6, kSkeleton, 2000, 2000);
  combat::die(g, 6, 0, 2);
  // 901 is one more than the longest possible countdown, so the first death always replaces it.
  std::uint32_t soonest = 901;
  for (int i = 0; i < 1000; ++i) {
    g.npc_stats[kVictim].dead = false;  // as a script clearing the mark would
    combat::die(g, kVictim, 0, 2);
    soonest = std::min(soonest, g.world.rng.state % 751 + 150);
  }
  ASSERT_EQ(g.timers.revivals.size(), 2u) << "one entry an actor";
  // Actor 6 died first and keeps its place at the front, which shows that updating the victim's
  // entry neither moves nor alters the entry of another actor.
  EXPECT_EQ(g.timers.revivals[0].actor, 6);
  EXPECT_EQ(g.timers.revivals[1], (ActorCountdown{kVictim, soonest}));
}

TEST(Death, AnActorPastTheStatsTableStillDiesWithoutStats) {
  Game g = game();
  creature(g, kVictim, kSkeleton);
  // With three entries the valid indexes are 0 to 2, so actor 5 has no stats. The death must
  // neither read past the end nor grow the table, and the revival must still be listed because it
  // depends on the shape.
  g.npc_stats.resize(3);
  combat::die(g, kVictim, 0, 2);
  EXPECT_EQ(g.timers.revivals.size(), 1u) << "the row still revives it";
  EXPECT_EQ(g.npc_stats.size(), 3u);
}

// Nothing is laid under number 5, so there is no shape from which to find drops or a revival. The
// damage type would allow a skeleton to rise, yet the actor ends up inert and the generator is
// untouched.
TEST(Death, OfAnActorNotInTheWorldOnlyMarksItsStats) {
  Game g = game();
  g.world.rng.state = 3;
  combat::die(g, kVictim, 0, 2);
  EXPECT_TRUE(g.npc_stats[kVictim].dead);
  EXPECT_TRUE(g.npc_stats[kVictim].refuses_anims);
  EXPECT_TRUE(g.timers.revivals.empty());
  EXPECT_EQ(g.world.rng.state, 3u) << "no row, no draws";
}

// Kills a seeker and checks its five pieces against the draws.
void burst_seeker(Game& g, std::uint32_t frames) {
  creature(g, 7, kSeeker, 2000, 3000, 16);
  const std::uint32_t seed = 2024;
  g.world.rng.state = seed;
  combat::die(g, 7, 0, 1);

  // Pieces come in item number order and moving items in the order they were pushed. Comparing
  // both at the same index also checks that each piece is set moving as it is made. The two size
  // checks keep those indexes valid.
  const auto pieces = lying_of_shape(g, kPiece);
  ASSERT_EQ(pieces.size(), 5u);
  ASSERT_EQ(g.moving_items.list.size(), 5u);
  // Per piece: three draws place it, one picks its frame when the shape has
  // frames, and three more push it.
  XorShift32 r{seed};
  // A second generator with the same seed repeats the draws, so the order of the checks below is
  // the order in which the death must draw. Swapping two of them, or adding a draw between them,
  // breaks everything after it.
  for (std::size_t i = 0; i < 5; ++i) {
    const StoredItem s = *world::stored_record(g.world, pieces[i]);
    // The remainder runs from 0 to 8, giving offsets from -128 to 128 in steps of 32. A remainder
    // of 4 leaves the piece at x 2000, and 8 puts it at 2000 + 256 - 128 = 2128.
    EXPECT_EQ(s.x, 2000 + 32 * static_cast<std::int32_t>(r.next() % 9) - 128);
    EXPECT_EQ(s.y, 3000 + 32 * static_cast<std::int32_t>(r.next() % 9) - 128);
    EXPECT_EQ(s.z, 16 + static_cast<std::int32_t>(r.next() & 7));
    // A shape without frames must not use up a draw. The conditional skips r.next() in that case,
    // so the velocity checks stay in step with the game.
    EXPECT_EQ(s.frame, frames == 0 ? 0u : r.next() % frames);
    EXPECT_EQ(s.flags, 0x0080);
    EXPECT_FALSE(world::is_off_map(g.world, pieces[i]));
    const MovingItem& m = g.moving_items.list[i];
    EXPECT_EQ(m.item, pieces[i]);
    // Sideways speeds run from -25 to 25. The upward speed is 10 to 20, so a piece always starts
    // by rising.
    EXPECT_EQ(m.vx, static_cast<std::int32_t>(r.next() % 51) - 25);
    EXPECT_EQ(m.vy, static_cast<std::int32_t>(r.next() % 51) - 25);
    EXPECT_EQ(m.vz, static_cast<std::int32_t>(r.next() % 11) + 10);
    EXPECT_GE(m.vz, 10);
    EXPECT_LE(m.vz, 20);
    EXPECT_EQ(m.gravity, 4);
    EXPECT_TRUE(m.pids.empty());
  }
  EXPECT_EQ(r.state, g.world.rng.state) << "nothing else drew";
  EXPECT_TRUE(g.npc_stats[7].refuses_anims);
}

TEST(Pieces, ASeekerBurstsIntoFivePiecesFlungApart) {
  for (const std::uint32_t frames : {0u, 3u}) {
    SCOPED_TRACE(frames);
    Game g = game();
    // The vector holds as many entries as there are frames, each 4 pixels wide. The frames have to
    // be given before burst_seeker lays the creature.
    if (frames != 0) give_frames(g, {{kPiece, std::vector<std::uint32_t>(frames, 4)}});
    burst_seeker(g, frames);
  }
}

// The weapons are tried in order with a draw for each, and the search ends at the first success.
// That is why one sword is held and why its place comes from the third and fourth draws.
TEST(Drops, AGuardTakesTheFirstWeaponWhoseDrawComesUnderItsChance) {
  // The guard's weapon comes first: 417 at 9 in 100 misses, 418 at 15 takes.
  const auto seed =
      support::seed_where([](XorShift32& r) { return r.next() % 100 >= 9 && r.next() % 100 < 15; });
  Game g = game();
  creature(g, kVictim, kGuard);
  g.world.rng.state = seed;
  combat::die(g, kVictim, 0, 1);
  const auto swords = held_of_shape(g, kVictim, 418);
  ASSERT_EQ(swords.size(), 1u);
  EXPECT_TRUE(held_of_shape(g, kVictim, 417).empty());
  const StoredItem s = *world::stored_record(g.world, swords[0]);
  EXPECT_EQ(s.frame, 0u);
  EXPECT_EQ(s.quality, 1);
  // Flag 0x0002 is set on this weapon but clear on the item that only map 54 gives, so the two
  // kinds of drop must not be given the same flags.
  EXPECT_EQ(s.flags & 0x0002, 0x0002);
  // Placed in the body's window by the two draws after the weapon's.
  XorShift32 r{support::state_after(seed, 2)};
  EXPECT_EQ(s.x, static_cast<std::int32_t>(r.next() % 60));
  EXPECT_EQ(s.y, static_cast<std::int32_t>(r.next() % 40));
  EXPECT_EQ(world::holder_of(g.world, swords[0]).parent, kVictim);
}

TEST(Drops, NoWeaponWhenEveryDrawMisses) {
  // The chances stand in the order in which the weapons are tried. The search below makes one draw
  // for each and accepts a seed only if all seven miss, so changing the order would find a seed
  // for a different sequence.
  const std::uint32_t chances[] = {9, 15, 1, 2, 7, 5, 3};
  const auto seed = support::seed_where([&](XorShift32& r) {
    return std::all_of(std::begin(chances), std::end(chances),
                       [&](std::uint32_t c) { return r.next() % 100 >= c; });
  });
  Game g = game();
  creature(g, kVictim, kGuard);
  g.world.rng.state = seed;
  combat::die(g, kVictim, 0, 1);
  for (const std::uint32_t shape : {417u, 418u, 419u, 420u, 540u, 541u, 542u}) {
    EXPECT_TRUE(held_of_shape(g, kVictim, shape).empty()) << shape;
  }
}

// Kills the same ghost with the same seed on two maps, so the map is the one thing that can decide
// whether shape 821 appears.
TEST(Drops, AnItemOfOneMapIsGivenOnlyThereAndKeptInItsSave) {
  for (const std::uint16_t map : {std::uint16_t{54}, std::uint16_t{3}}) {
    Game g = game(map);
    creature(g, kVictim, kGhost);
    g.world.rng.state = 99;
    combat::die(g, kVictim, 0, 1);
    const auto found = held_of_shape(g, kVictim, 821);
    if (map != 54) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(world::stored_record(g.world, found[0])->flags & 0x0002, 0);
  }
}

TEST(Drops, GoldOfAQuantityShapeIsOnePileElseAsManyPieces) {
  // The same draws up to the gold: the pile's quality is the count of
  // pieces the other shape gives.
  for (const std::uint32_t seed : {5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    Game pile = game(3, false, true);
    Game pieces = game(3, false, false);
    for (Game* g : {&pile, &pieces}) {
      creature(*g, kVictim, kTroll);
      g->world.rng.state = seed;
      combat::die(*g, kVictim, 0, 1);
    }
    const auto piles = held_of_shape(pile, kVictim, kGold);
    const auto coins = held_of_shape(pieces, kVictim, kGold);
    // A quantity shape must give one item whose quality holds the amount. An amount of 42 is one
    // pile of quality 42 in the first game and 42 pieces of quality 0 in the second.
    ASSERT_LE(piles.size(), 1u);
    if (piles.empty()) {
      EXPECT_TRUE(coins.empty()) << seed;
      continue;
    }
    const std::uint16_t q = world::stored_record(pile.world, piles[0])->quality;
    EXPECT_GE(q, 30);
    EXPECT_LE(q, 75);
    EXPECT_EQ(coins.size(), q) << seed;
    for (const ItemNumber c : coins) EXPECT_EQ(world::stored_record(pieces.world, c)->quality, 0);
  }
}

TEST(Drops, APileOfAQuantityShapeGetsItsCombineEvent) {
  Game g = game(3, true, true);
  support::load_scripts(g, "class Gold 143\nevent 12\n end\n");
  creature(g, kVictim, kTroll);
  // Kills the same troll under one seed after another until it holds gold, clearing the dead mark
  // before each new death. The loop stops at the first gold, so the pile taken below is the one
  // just made. The limit turns an endless search into a failure.
  for (std::uint32_t seed = 1; held_of_shape(g, kVictim, kGold).empty(); ++seed) {
    ASSERT_LT(seed, 40u) << "no seed dropped gold";
    g.npc_stats[kVictim].dead = false;
    g.world.rng.state = seed;
    combat::die(g, kVictim, 0, 1);
  }
  const ItemNumber pile = held_of_shape(g, kVictim, kGold)[0];
  const auto items = support::process_items(g);
  // Exactly one process may belong to the pile: none would mean the event was not sent, and two
  // that it was sent twice.
  EXPECT_EQ(std::count(items.begin(), items.end(), pile), 1);
}

TEST(Drops, TheSpellSetFollowsItsFourRows) {
  // Frame A with its (high << 8 | low) quality, or frame B with none.
  struct Row {
    std::uint32_t a, b;
    std::uint16_t lo1, lo2, h1, h2;
  };
  // The columns are the two frames, the range of the low byte and the range of the high byte. The
  // eight frames are all different, so a frame alone identifies its row.
  const Row rows[] = {
      {0, 15, 3, 6, 1, 4}, {3, 16, 3, 6, 1, 7}, {12, 19, 1, 1, 1, 11}, {9, 18, 1, 2, 10, 11}};
  Game g = game();
  // Seeded once before the loop, so the sorcerers draw from one running sequence and their drops
  // differ. Seeding inside the loop would repeat the same death.
  g.world.rng.state = 31337;
  std::set<std::uint32_t> frames_seen;
  bool weak_seen = false;
  for (ItemNumber n = 2; n < 256; ++n) {
    creature(g, n, kSorcerer, 64 * n, 500);
    combat::die(g, n, 0, 1);
    for (const ItemNumber spell : held_of_shape(g, n, kSpell)) {
      const StoredItem s = *world::stored_record(g.world, spell);
      frames_seen.insert(s.frame);
      const Row* row = std::find_if(std::begin(rows), std::end(rows),
                                    [&](const Row& r) { return r.a == s.frame || r.b == s.frame; });
      ASSERT_NE(row, std::end(rows)) << s.frame;
      if (s.frame == row->b) {
        EXPECT_EQ(s.quality, 0);
        continue;
      }
      // Quality packs two numbers: 0x0205 is 2 in the high byte and 5 in the low.
      const int h = s.quality >> 8;
      const int l = s.quality & 0xFF;
      EXPECT_GE(h, row->h1);
      EXPECT_LE(h, row->h2);
      // Frame 12 has an exception to its row. With a high byte below 4 the low byte runs from 3 to
      // 6, otherwise it is 1. So 0x0205 and 0x0701 are both valid for this frame, but 0x0201 is
      // not.
      const bool weak = row->a == 12 && h < 4;
      weak_seen = weak_seen || weak;
      EXPECT_GE(l, weak ? 3 : row->lo1) << s.frame << " " << h;
      EXPECT_LE(l, weak ? 6 : row->lo2) << s.frame << " " << h;
    }
  }
  // Guards against a range check that passes because a frame never turned up: each frame of the
  // four rows, and the exception too, has to occur at least once.
  EXPECT_EQ(frames_seen, (std::set<std::uint32_t>{0, 3, 9, 12, 15, 16, 18, 19}));
  EXPECT_TRUE(weak_seen);
}

TEST(Drops, ATemporaryCreatureTakesItsBelongingsButStillDrops) {
  Game g = game();
  StoredItem body = support::stored_at(kGuard, 1000, 1000);
  body.npc = kVictim;
  body.flags = 0x0080;
  support::lay(g, g.world, kVictim, body);
  const ItemNumber own = support::put(g, g.world, kVictim, support::stored_at(300, 0, 0));
  // A first draw under 9 gives the guard weapon 417 at once. The weapon must still be held at the
  // end, so clearing out the creature's own belongings must not take the fresh drop with them.
  const auto seed = support::seed_where([](XorShift32& r) { return r.next() % 100 < 9; });
  g.world.rng.state = seed;
  combat::die(g, kVictim, 0, 1);
  EXPECT_EQ(world::find(g.world, own), nullptr);
  EXPECT_EQ(held_of_shape(g, kVictim, 417).size(), 1u);
}

// Taking an actor out of play keeps its item in the world but moves it off the map and sets flag
// 0x0800. Actor 6 has entries in the same lists to show that only the victim's are removed.
TEST(ActorDown, TakesTheActorOffTheMapAndOutOfEveryList) {
  Game g = game(3, true);
  creature(g, kVictim, kSkeleton);
  creature(g, 6, kSkeleton, 1200, 1000);
  const std::uint16_t script =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kVictim, 99);
  const std::uint16_t walk =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kVictim, 516);
  g.path_followers.push_back({.pid = walk, .actor = kVictim});
  g.wanderers[kVictim] = {};
  combat::set_target(g.world, kVictim, kAvatar);
  g.combat_records[kVictim] = {.wait = 5};
  g.combat_records[6] = {.wait = 7};
  // The victim appears twice, between entries of actor 6. Both of its entries must go and the rest
  // must keep their order, so a removal that stops at the first match would fail.
  g.timers.revivals = {{6, 10}, {kVictim, 20}, {6, 30}, {kVictim, 40}};

  combat::actor_down(g, kVictim);

  ASSERT_NE(world::find(g.world, kVictim), nullptr);
  EXPECT_EQ(world::stored_record(g.world, kVictim)->flags & 0x0800, 0x0800);
  EXPECT_TRUE(world::is_off_map(g.world, kVictim));
  EXPECT_FALSE(combat::in_combat(g.world, kVictim));
  EXPECT_FALSE(g.combat_records.contains(kVictim));
  EXPECT_TRUE(g.combat_records.contains(6));
  EXPECT_FALSE(g.wanderers.contains(kVictim));
  EXPECT_TRUE(g.path_followers.empty());
  EXPECT_TRUE(vm::find(g.scripts->machine, script)->finished);
  EXPECT_EQ(g.timers.revivals, (std::vector<ActorCountdown>{{6, 10}, {6, 30}}));
}

// The check for the actor comes before any list is touched, so a number with no item behind it
// leaves even its own revival and combat record in place.
TEST(ActorDown, AnActorNotInTheWorldIsLeftAlone) {
  Game g = game();
  g.timers.revivals = {{kVictim, 20}};
  g.combat_records[kVictim] = {};
  combat::actor_down(g, kVictim);
  EXPECT_EQ(g.timers.revivals.size(), 1u);
  EXPECT_TRUE(g.combat_records.contains(kVictim));
}

}  // namespace
