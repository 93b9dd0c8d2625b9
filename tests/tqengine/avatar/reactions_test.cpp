// What combat and the tick do to the Avatar's actions, and the ledge a
// falling Avatar catches.

#include <optional>
#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/reactions.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;
using Queue = std::vector<QueuedAction>;

Queue queue_of(const AvatarState& s) { return {s.queue.begin(), s.queue.end()}; }
QueuedAction bare(std::uint64_t action) { return {action, std::nullopt}; }

// Walking with a step and a turn queued behind it.
AvatarState busy(bool combat) {
  AvatarState s = standing(kSouth);
  s.combat_mode = combat ? 1 : 0;
  s.running = AvatarAnimation{.action = a::kWalk, .direction = kSouth};
  s.queue.push_back(bare(a::kWalk));
  s.queue.push_back({a::kTurnLeft, kEast});
  s.step_motion_active = 1;
  s.jump_target_set = 1;
  s.step_down_allowed = 1;
  return s;
}

void expect_motion_reset(const AvatarState& s, const char* name) {
  EXPECT_FALSE(s.running) << name;
  EXPECT_EQ(s.step_motion_active, 0u) << name;
  EXPECT_EQ(s.jump_target_set, 0u) << name;
  EXPECT_EQ(s.step_down_allowed, 0) << name;
}

TEST(AvatarKnockDown, FallsGetsUpAndLooksAroundWhenDazedOutsideCombat) {
  const Queue fall{bare(a::kFallDown), bare(a::kGetUp)};
  const Queue dazed{bare(a::kTurnLeft), bare(a::kStand), bare(a::kTurnRight), bare(a::kStand),
                    bare(a::kTurnLeft), bare(a::kStand), bare(a::kTurnRight), bare(a::kStand)};
  struct Case {
    const char* name;
    bool dazed;
    bool combat;
    Queue want;
  };
  auto join = [](Queue q, const Queue& more) {
    q.insert(q.end(), more.begin(), more.end());
    return q;
  };
  const Case cases[] = {
      {"plain", false, false, join(fall, {bare(a::kStand)})},
      {"dazed", true, false, join(join(fall, {bare(a::kStand)}), dazed)},
      {"in combat", false, true, join(fall, {bare(a::kCombatStand)})},
      {"dazed in combat does not look around", true, true, join(fall, {bare(a::kCombatStand)})},
  };
  for (const Case& c : cases) {
    AvatarState s = busy(c.combat);
    s.blocking = 1;
    s.hanging = 1;
    acts::knock_down(s, c.dazed);
    expect_motion_reset(s, c.name);
    EXPECT_EQ(queue_of(s), c.want) << c.name;
    EXPECT_EQ(s.down, 1) << c.name;
    EXPECT_EQ(s.blocking, 0) << c.name;
    EXPECT_EQ(s.hanging, 0) << c.name;
  }
}

TEST(AvatarRecoil, StaggersUnlessBlockingHangingOrDownAndChecksItsFooting) {
  struct Case {
    const char* name;
    std::uint8_t blocking, hanging, down;
    bool quiet;
    bool recoils;
    Queue want;
  };
  const Case cases[] = {
      {"recoils", 0, 0, 0, false, true, {bare(a::kRecoil), bare(a::kStand)}},
      {"quiet only stops", 0, 0, 0, true, true, {}},
      {"blocking", 1, 0, 0, false, false, {}},
      {"hanging", 0, 1, 0, false, false, {}},
      {"down", 0, 0, 1, true, false, {}},
  };
  for (const Case& c : cases) {
    AvatarState s = busy(false);
    s.blocking = c.blocking;
    s.hanging = c.hanging;
    s.down = c.down;
    const AvatarState before = s;
    acts::recoil(s, c.quiet);
    if (!c.recoils) {
      EXPECT_EQ(s, before) << c.name;
      continue;
    }
    expect_motion_reset(s, c.name);
    EXPECT_EQ(queue_of(s), c.want) << c.name;
    EXPECT_EQ(s.support_check, 1) << c.name;
  }
}

TEST(AvatarBlock, KeepBlockingQueuesTheBlockOnlyWhileBlockingAndIdle) {
  AvatarState s = standing(kSouth);
  s.blocking = 1;
  acts::keep_blocking(s);
  EXPECT_EQ(queue_of(s), (Queue{bare(a::kBlock)}));
  acts::keep_blocking(s);  // no longer idle: the queued block is enough
  EXPECT_EQ(queue_of(s), (Queue{bare(a::kBlock)}));

  AvatarState gliding = standing(kSouth);
  gliding.blocking = 1;
  gliding.step_motion_active = 1;
  acts::keep_blocking(gliding);
  EXPECT_TRUE(gliding.queue.empty());

  AvatarState open = standing(kSouth);
  acts::keep_blocking(open);
  EXPECT_TRUE(open.queue.empty());
}

TEST(AvatarInterrupt, DropsEverythingForTheInterruptionAndTheCombatStance) {
  for (const bool combat : {false, true}) {
    AvatarState s = busy(combat);
    acts::interrupt(s);
    expect_motion_reset(s, combat ? "combat" : "calm");
    const Queue want =
        combat ? Queue{bare(a::kInterrupted), bare(a::kCombatStand)} : Queue{bare(a::kInterrupted)};
    EXPECT_EQ(queue_of(s), want);
  }
}

// --- catching a ledge -----------------------------------------------------

// The Avatar falls west past the block's east face (x 1024), its top 64;
// the climb (jump 22) carries it 64 units west. Under the enhanced rules
// the hands must hang free of the block and the climb end on its top; under
// the classic rules the climb must end with only the west half on the top.
struct LedgeCase {
  std::int32_t x;
  std::optional<std::int32_t> enhanced;  // the reach that catches, none when none does
  std::optional<std::int32_t> classic;
};
constexpr std::int32_t kFallZ = 67;  // rounded down to the top's 64

const LedgeCase kLedgeCases[] = {
    {1180, 64, 64}, {1140, 64, 32}, {1124, 64, 16}, {1110, 32, 0},
    {1100, 32, {}}, {1080, 16, {}}, {1060, 0, {}},  {1200, {}, {}},
};

class AvatarLedge : public AvatarWorld {
 protected:
  // Falling at x facing west, the walk held; whether it caught the ledge.
  bool fall_at(std::int32_t x, bool classic) {
    g.world.classic_climbing = classic ? 1 : 0;
    state = standing(kWest);
    state.walk_last_frame = 1;
    state.queue.push_back(bare(a::kWalk));
    place({x, kStartY, kFallZ});
    return acts::catch_ledge(state, d(), g.world);
  }
};

TEST_F(AvatarLedge, CatchesAt64Then32Then16Then0UnderBothRules) {
  for (const bool classic : {false, true}) {
    for (const LedgeCase& c : kLedgeCases) {
      const auto reach = classic ? c.classic : c.enhanced;
      const bool caught = fall_at(c.x, classic);
      const std::string name =
          std::string(classic ? "classic" : "enhanced") + " x " + std::to_string(c.x);
      ASSERT_EQ(caught, reach.has_value()) << name;
      if (!caught) {
        EXPECT_EQ(avatar_at(), (WorldPoint{c.x, kStartY, kFallZ})) << name;
        EXPECT_EQ(state.hanging, 0) << name;
        EXPECT_EQ(queue_of(state), (Queue{bare(a::kWalk)})) << name;
        continue;
      }
      EXPECT_EQ(avatar_at(), (WorldPoint{c.x - *reach, kStartY, kLedgeTop})) << name;
      EXPECT_EQ(state.hanging, 1) << name;
      EXPECT_TRUE(state.queue.empty()) << name;
      EXPECT_EQ(state.current_action, a::kHang) << name;
      EXPECT_EQ(state.current_direction, kWest) << name;
      EXPECT_EQ(state.pose_action, a::kHang) << name;
      EXPECT_EQ(world::find(g.world, acts::kAvatar)->stored.frame, frame_of(a::kHang, kWest, 0))
          << name;
    }
  }
}

TEST_F(AvatarLedge, OnlyAFallWithTheWalkHeldAndNotHangingCatches) {
  g.world.classic_climbing = 0;
  place({1180, kStartY, kFallZ});
  state = standing(kWest);
  EXPECT_FALSE(acts::catch_ledge(state, d(), g.world));  // walk released
  state.walk_last_frame = 1;
  state.hanging = 1;
  EXPECT_FALSE(acts::catch_ledge(state, d(), g.world));
  EXPECT_EQ(avatar_at(), (WorldPoint{1180, kStartY, kFallZ}));
  EXPECT_TRUE(fall_at(1180, false));  // the same fall with the walk held
}

TEST_F(AvatarLedge, NoAvatarNoCatch) {
  world::remove_item(g.world, acts::kAvatar);
  state = standing(kWest);
  state.walk_last_frame = 1;
  EXPECT_FALSE(acts::catch_ledge(state, d(), g.world));
  EXPECT_EQ(state.hanging, 0);
}

}  // namespace
}  // namespace avatar_test
