// The Avatar in the frame update: what the update hands the action handling
// (the input, or none in stasis; only the glide while falling; nothing when
// dead) and what it carries out of the reports the handling leaves (the
// last action, a fall, practice, a hurt).

#include <array>
#include <optional>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/update/reports.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace avatar_test {
namespace {

constexpr float kFrame = 1.0f / 30;

struct FrameGame : AvatarGame {
  FrameGame() { g.avatar = state; }

  void with_scripts() {
    g.scripts.emplace();
    g.scripts->machine = vm::make(g.scripts->archive, std::nullopt);
  }
  void fall() { game::push_item(g, acts::kAvatar, {0, 0, -1}, 2, std::nullopt); }
  AvatarState& s() { return *g.avatar; }
  const MovingItem* flight() { return game::moving_items::find(g.moving_items, acts::kAvatar); }
};

class AvatarFrame : public ::testing::Test, public FrameGame {};

// Step 2: scripts holding the Avatar leave it an empty input; the same walk
// without stasis sets it going.
TEST_F(AvatarFrame, StasisEmptiesTheInput) {
  for (const bool stasis : {false, true}) {
    SCOPED_TRACE(stasis);
    FrameGame fresh;
    fresh.with_scripts();
    // A waiting process keeps the scripts busy, so the stasis holds.
    procs::insert(fresh.g.scripts->machine, std::nullopt, NativeBody{}, 0, 0x100);
    fresh.g.scripts->machine.avatar_in_stasis = stasis;
    AvatarInput in = walking(kSouth);
    in.jump = 1;
    in.swing = 1;
    in.combat_toggle = 1;
    game::update(fresh.g, kFrame, in);
    for (int i = 0; i < 3; ++i) game::update(fresh.g, kFrame, walking(kSouth));
    const AvatarState& st = *fresh.g.avatar;
    if (stasis) {
      EXPECT_TRUE(acts::is_idle(st));
      EXPECT_EQ(st.walk_last_frame, 0);
      EXPECT_EQ(st.combat_mode, 0);
      EXPECT_EQ(fresh.avatar_at(), (WorldPoint{kStartX, kStartY, kFloorTop}));
    } else {
      EXPECT_EQ(st.walk_last_frame, 1);
      EXPECT_EQ(st.combat_mode, 1);
    }
  }
}

// Step 4: a falling Avatar only glides (the walk remembered, nothing
// queued); a dead one does nothing at all; otherwise the handling runs.
TEST_F(AvatarFrame, FallingAvatarOnlyRemembersTheWalkAndDeadOneDoesNothing) {
  struct Case {
    const char* name;
    bool falling;
    bool dead;
    std::uint64_t walk;
    std::uint8_t walk_before;
    std::uint8_t walk_after;
    bool handled;
  };
  const std::array<Case, 6> cases{{
      {"falling, walk held", true, false, 1, 0, 1, false},
      {"falling, walk released", true, false, 0, 1, 0, false},
      {"falling, only the walk's first byte counts", true, false, 0x100, 0, 0, false},
      {"dead", false, true, 1, 0, 0, false},
      {"dead and falling", true, true, 1, 0, 0, false},
      {"standing", false, false, 1, 0, 1, true},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame fresh;
    fresh.s().walk_last_frame = c.walk_before;
    fresh.g.flags.avatar_dead = c.dead ? 1 : 0;
    if (c.falling) fresh.fall();
    AvatarInput in = walking(kSouth);
    in.walk = c.walk;
    // No frame time: no tick moves the flight on.
    const std::uint32_t flags = game::update(fresh.g, 0.0f, in);
    EXPECT_EQ(fresh.s().walk_last_frame, c.walk_after);
    EXPECT_EQ(acts::is_idle(fresh.s()), !c.handled);
    EXPECT_EQ((flags & 0x100) != 0, c.handled) << "busy bit";
    if (!c.handled) EXPECT_EQ(fresh.avatar_at(), (WorldPoint{kStartX, kStartY, kFloorTop}));
  }
}

// Steps 4 and 15: the handler sees the Avatar's strength; the busy bit
// follows the state, and is clear without one.
TEST_F(AvatarFrame, HandlerGetsTheStrengthAndBusyBitNeedsAState) {
  g.npc_stats[acts::kAvatar].strength = 17;
  EXPECT_EQ(game::update(g, 0.0f, {}) & 0x100u, 0u);
  EXPECT_EQ(s().strength, 17);
  game::update(g, 0.0f, walking(kSouth));
  EXPECT_NE(game::update(g, 0.0f, walking(kSouth)) & 0x100u, 0u);
  g.avatar.reset();
  EXPECT_EQ(game::update(g, 0.0f, walking(kSouth)) & 0x101u, 0u);
}

// Step 6: the World keeps the Avatar's current action as its last one.
TEST_F(AvatarFrame, CurrentActionBecomesTheLastAction) {
  s().current_action = acts::action::kBlockedStep;
  game::update(g, 0.0f, {});
  EXPECT_EQ(actors::last_action(g.world, acts::kAvatar), acts::action::kBlockedStep);
  g.avatar.reset();
  world::change_actor(g.world, acts::kAvatar, [](ActorState& a) { a.last_action.reset(); });
  game::update(g, 0.0f, {});
  EXPECT_EQ(actors::last_action(g.world, acts::kAvatar), acts::action::kStand) << "none recorded";
}

// Step 7: a pending launch becomes a fall, with the step's velocity and
// gravity 2, or from rest with gravity 4 only when the Avatar can fall.
TEST_F(AvatarFrame, PendingLaunchStartsTheFall) {
  struct Case {
    const char* name;
    WorldPoint launch;
    std::uint8_t pending;
    std::uint8_t weight;
    std::uint16_t stored_flags;
    std::uint16_t shape_flags;
    std::optional<std::array<std::int32_t, 4>> flight;  // vx, vy, vz, gravity
  };
  const std::array<Case, 7> cases{{
      {"a step off an edge", {5, 0, -3}, 1, 0, 0, 0, {{5, 0, -3, 2}}},
      {"unsupported at rest", {}, 1, 10, 0, 0, {{0, 0, 0, 4}}},
      {"weightless", {}, 1, 0, 0, 0, std::nullopt},
      {"fixed in place", {}, 1, 10, 0x1000, 0, std::nullopt},
      {"shape flag bit 0", {}, 1, 10, 0, shapeflag::kRoofMap, std::nullopt},
      {"fixed in place but thrown", {0, 4, 0}, 1, 10, 0x1000, 0, {{0, 4, 0, 2}}},
      {"a velocity without the flag", {5, 0, -3}, 0, 10, 0, 0, std::nullopt},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame fresh;
    ShapeInfo& info = fresh.g.data->shape_info[kAvatarShape];
    info.weight = c.weight;
    info.flags |= c.shape_flags;
    StoredItem a = world::find(fresh.g.world, acts::kAvatar)->stored;
    a.flags |= c.stored_flags;
    world::set_record_of(fresh.g.world, *fresh.g.world_data, acts::kAvatar, a);
    fresh.s().launch = c.launch;
    fresh.s().launch_pending = c.pending;
    game::update(fresh.g, 0.0f, {});
    EXPECT_EQ(fresh.s().launch_pending, 0);
    EXPECT_EQ(fresh.s().launch, WorldPoint{}) << "the velocity is taken with the flag";
    const MovingItem* r = fresh.flight();
    ASSERT_EQ(r != nullptr, c.flight.has_value());
    if (r != nullptr) {
      EXPECT_EQ((std::array{r->vx, r->vy, r->vz, r->gravity}), *c.flight);
    }
  }
}

// Step 12: the Avatar's sounds become events ahead of the other actors'
// steps; kind 2 a plain sound, the others footsteps loud by bit 0.
TEST_F(AvatarFrame, AvatarSoundsArePostedFirst) {
  with_scripts();
  s().sounds = {{5, 2}, {6, 1}, {7, 0}, {8, 3}};
  g.world.step_sounds = {{9, 300, 1}, {10, 301, 2}};
  game::update(g, 0.0f, {});
  using E = GameEvent;
  const std::vector<E::Body> want{
      E::Sound{.sound = 5, .item = acts::kAvatar},
      E::ItemSound{.loud = 1, .sound = 6, .item = acts::kAvatar},
      E::ItemSound{.loud = 0, .sound = 7, .item = acts::kAvatar},
      E::ItemSound{.loud = 1, .sound = 8, .item = acts::kAvatar},
      E::ItemSound{.loud = 1, .sound = 9, .item = 300},
      E::Sound{.sound = 10, .item = 301},
  };
  std::vector<E::Body> got;
  for (const GameEvent& e : game::take_events(g)) got.push_back(e.body);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(s().sounds.empty());
}

// Step 10: the pending blow is struck; a blow that finds a living actor in
// reach marks the running action's attack as landed.
TEST_F(AvatarFrame, PendingAttackStrikesAndMarksTheAttackLanded) {
  for (const bool target : {true, false}) {
    SCOPED_TRACE(target);
    FrameGame fresh;
    if (target) {
      StoredItem foe = support::stored_at(kAvatarShape, kStartX, kStartY + 40, kFloorTop);
      foe.npc = 2;
      support::lay(fresh.g, fresh.g.world, 2, foe);
      fresh.g.npc_stats[2].hit_points = 20;
    }
    fresh.s().running = AvatarAnimation{.action = acts::action::kSwing, .direction = kSouth};
    fresh.s().attack_pending = 1;
    fresh.s().attack_direction = kSouth;
    fresh.s().attack_reach = 2;
    avatar::take_attack(fresh.g);
    EXPECT_EQ(fresh.s().attack_pending, 0u);
    ASSERT_TRUE(fresh.s().running);
    EXPECT_EQ(fresh.s().running->attack_landed, target ? 1 : 0);
  }
}

// The practice rule, as the frame update applies it, for a check of the
// draws it makes.
struct Practised {
  std::array<std::uint32_t, 2> counters;
  std::array<std::uint8_t, 2> stats;
  std::uint32_t rng;
};

Practised practise_model(std::int32_t kind, std::int32_t value, Practised p) {
  XorShift32 r{p.rng};
  const auto raise = [&](std::size_t i, std::uint32_t amount) {
    if (p.stats[i] > 24) return;
    std::uint32_t& c = p.counters[i];
    c += amount;
    if (c > 649 || r.next() % (650 - c) == 0) {
      ++p.stats[i];
      c = 0;
    }
  };
  if (kind == 0) {
    raise(0, static_cast<std::uint32_t>(value + 2));
    raise(1, static_cast<std::uint32_t>(2 * value + 4));
  } else if (kind != -1) {
    const std::uint32_t r1 = r.next();
    const std::uint32_t r2 = r.next();
    raise(0, 1 + (r1 & 1));
    raise(1, 2 + (r2 & 1));
  }
  p.rng = r.state;
  return p;
}

// Step 9: a jump or climb trains by its value, an attack by two draws; a
// stat past 24 learns nothing and draws nothing; a full counter grows the
// stat without a draw.
TEST_F(AvatarFrame, ExertionTrainsStrengthAndDexterityWithItsDraws) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::int32_t value;
    Practised before;
  };
  const std::array<Case, 8> cases{{
      {"a jump of 3", 0, 3, {{0, 0}, {10, 10}, 0x1234567}},
      {"a climb of 3, other seed", 0, 3, {{100, 300}, {10, 10}, 0xBADC0DE}},
      {"an attack", 1, 7, {{0, 0}, {10, 10}, 0x1234567}},
      {"an attack, other seed", 1, 58, {{10, 20}, {10, 10}, 0x7777}},
      {"strength past 24", 0, 3, {{5, 5}, {25, 10}, 0x1234567}},
      {"both past 24", 1, 7, {{5, 5}, {25, 30}, 0x1234567}},
      {"counters all but full", 0, 3, {{645, 640}, {10, 24}, 0x99}},
      {"one step short of full", 1, 7, {{648, 647}, {3, 3}, 0x5151}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame fresh;
    NpcStats& a = fresh.g.npc_stats[acts::kAvatar];
    a.strength = c.before.stats[0];
    a.dexterity = c.before.stats[1];
    fresh.g.vitals.practice = {c.before.counters[0], c.before.counters[1], 0};
    fresh.g.world.rng.state = c.before.rng;
    fresh.s().exertion_kind = c.kind;
    fresh.s().exertion_value = c.value;
    avatar::take_exertion(fresh.g);
    const Practised want = practise_model(c.kind, c.value, c.before);
    EXPECT_EQ(fresh.g.vitals.practice[0], want.counters[0]);
    EXPECT_EQ(fresh.g.vitals.practice[1], want.counters[1]);
    EXPECT_EQ(a.strength, want.stats[0]);
    EXPECT_EQ(a.dexterity, want.stats[1]);
    EXPECT_EQ(fresh.g.world.rng.state, want.rng) << "the draws made";
    EXPECT_EQ(fresh.s().exertion_kind, -1);
  }
}

TEST_F(AvatarFrame, ExertionWithoutTheAvatarsRecordIsDroppedWithoutDraws) {
  g.npc_stats.resize(1);
  g.world.rng.state = 0x1234567;
  s().exertion_kind = 1;
  s().exertion_value = 7;
  game::update(g, 0.0f, {});
  EXPECT_EQ(g.world.rng.state, 0x1234567u);
  EXPECT_EQ(g.vitals.practice, (std::array<std::uint32_t, 3>{}));
  EXPECT_EQ(s().exertion_kind, -1);
}

TEST_F(AvatarFrame, UpdateTakesTheExertionReport) {
  g.npc_stats[acts::kAvatar].strength = 10;
  g.npc_stats[acts::kAvatar].dexterity = 10;
  g.world.rng.state = 0x1234567;
  s().exertion_kind = 0;
  s().exertion_value = 1;
  const Practised want = practise_model(0, 1, {{0, 0}, {10, 10}, 0x1234567});
  game::update(g, 0.0f, {});
  EXPECT_EQ(g.vitals.practice[0], want.counters[0]);
  EXPECT_EQ(g.vitals.practice[1], want.counters[1]);
  EXPECT_EQ(s().exertion_kind, -1);
}

// A seed whose first draw is (or is not) a multiple of three.
std::uint32_t seed_with_third(bool third) {
  for (std::uint32_t seed = 1;; ++seed) {
    XorShift32 r{seed};
    if ((r.next() % 3 == 0) == third) return seed;
  }
}

// Step 5: a sure hurt always strikes, a maybe one on a draw divisible by
// three; either way the report is taken.
TEST_F(AvatarFrame, PendingHitHurtsSurelyOrOnceInThreeDraws) {
  struct Case {
    const char* name;
    std::uint8_t pending;
    std::uint32_t seed;
    bool hurt;
    int draws;
  };
  const std::array<Case, 4> cases{{
      {"sure", hit_pending::kSure, 0x1234567, true, 0},
      {"maybe, drawn", hit_pending::kMaybe, seed_with_third(true), true, 1},
      {"maybe, missed", hit_pending::kMaybe, seed_with_third(false), false, 1},
      {"none", hit_pending::kNone, 0x1234567, false, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame fresh;
    fresh.g.npc_stats[acts::kAvatar].hit_points = 30;
    fresh.g.world.rng.state = c.seed;
    fresh.s().hit_pending = c.pending;
    avatar::take_hit(fresh.g);
    EXPECT_EQ(fresh.s().hit_pending, hit_pending::kNone);
    EXPECT_EQ(fresh.g.npc_stats[acts::kAvatar].hit_points < 30, c.hurt);
    if (!c.hurt) {
      XorShift32 r{c.seed};
      for (int i = 0; i < c.draws; ++i) r.next();
      EXPECT_EQ(fresh.g.world.rng.state, r.state);
    }
  }
}

}  // namespace
}  // namespace avatar_test

namespace avatar_test {
namespace {

// Tick step 23: falling west past the block's face with the walk held, the
// Avatar catches its top 64 units ahead; the flight ends and the process
// waiting for the landing finishes with 0. A dead Avatar or a released walk
// falls on.
TEST(AvatarTickLedge, CaughtLedgeEndsTheFlightAndFinishesItsWaiters) {
  struct Case {
    const char* name;
    bool dead;
    std::uint8_t walk;
    bool caught;
  };
  const std::array<Case, 3> cases{{
      {"walk held", false, 1, true},
      {"dead", true, 1, false},
      {"walk released", false, 0, false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameGame fresh;
    fresh.with_scripts();
    fresh.g.world.classic_climbing = 0;
    fresh.g.flags.avatar_dead = c.dead ? 1 : 0;
    fresh.state = standing(kWest);
    fresh.state.walk_last_frame = c.walk;
    fresh.g.avatar = fresh.state;
    fresh.place({1180, kStartY, 67});
    const std::uint16_t pid =
        procs::insert(fresh.g.scripts->machine, std::nullopt, NativeBody{}, acts::kAvatar, 0x100);
    game::push_item(fresh.g, acts::kAvatar, {0, 0, -1}, 2, pid);
    game::tick(fresh.g);
    EXPECT_EQ(fresh.flight() == nullptr, c.caught);
    EXPECT_EQ(fresh.s().hanging, c.caught ? 1 : 0);
    // A finished process has no result to read.
    EXPECT_EQ(procs::result_of(fresh.g.scripts->machine, pid).has_value(), !c.caught);
    if (c.caught) EXPECT_EQ(fresh.avatar_at(), (WorldPoint{1116, kStartY, kLedgeTop}));
  }
}

TEST(AvatarTickLedge, NoActionStateNoCatch) {
  FrameGame fresh;
  fresh.g.avatar.reset();
  fresh.place({1180, kStartY, 67});
  fresh.fall();
  game::tick(fresh.g);
  EXPECT_NE(fresh.flight(), nullptr);
}

}  // namespace
}  // namespace avatar_test
