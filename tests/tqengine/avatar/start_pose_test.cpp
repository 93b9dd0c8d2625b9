// The Avatar's state as a game starts, and the walking speed the player's
// view follows.

#include "tqengine/src/avatar/start_pose.hpp"
#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqdata/src/npc.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;

// Checks how avatar::start_pose builds a state from the world and the NPC table, and how
// avatar::step_offset turns a running action into a speed. The first group changes the Avatar's
// stored frame, the table or the combat map and then asks for a new state. The second group sets
// the state by hand through walking_state, so it does not depend on start_pose. Both give an empty
// result when there is nothing to report: no Avatar in the world, or no step being held.
class AvatarStart : public AvatarWorld {
 protected:
  const StoredItem& avatar() const { return world::find(g.world, acts::kAvatar)->stored; }
};
using AvatarStepOffset = AvatarWorld;

// An NPC table holding records 0 and 1, the Avatar's facing byte and its
// byte 47 given.
Bytes npc_table(std::uint8_t facing, std::uint8_t flags_b) {
  // Record 0 stays all zero, so a reader that took the wrong record would get direction 0 and a
  // clear half bit.
  Bytes t(2 * map::kNpcRecordSize, 0);
  t[map::kNpcRecordSize + 4] = facing;
  t[map::kNpcRecordSize + 47] = flags_b;
  return t;
}

TEST_F(AvatarStart, FacesTheWayTheFrameShowsElseTheNpcRecordElse3) {
  struct Case {
    const char* name;
    std::uint32_t frame;
    std::optional<Bytes> npcs;
    std::uint64_t facing;
  };
  // The first row's table says 1 while its frame says 5, so the frame must win. 0xF6 gives 6
  // because only the low three bits count. The 53 bytes cannot hold the whole of record 1, so the
  // direction falls back to 3 rather than the 7 that 0xFF would give.
  const Case cases[] = {
      {"stand frame", frame_of(a::kStand, 5, 0), npc_table(1, 0), 5},
      {"walk frame", frame_of(a::kWalk, kEast, 2), std::nullopt, kEast},
      {"unknown frame, record", 2000, npc_table(0xF6, 0), 6},
      {"unknown frame, no table", 2000, std::nullopt, 3},
      {"unknown frame, short table", 2000, Bytes(53, 0xFF), 3},
  };
  for (const Case& c : cases) {
    StoredItem s = avatar();
    s.frame = c.frame;
    world::set_record_of(g.world, *g.world_data, acts::kAvatar, s);
    g.data->npcs = c.npcs;
    const auto start = avatar::start_pose(d(), g.world);
    ASSERT_TRUE(start) << c.name;
    EXPECT_EQ(start->facing, c.facing) << c.name;
    EXPECT_EQ(start->current_direction, c.facing) << c.name;
  }
}

TEST_F(AvatarStart, TakesTheStanceFromTheCombatMapAndTheHalfFromByte47) {
  g.data->npcs = npc_table(0, 0x04);
  const auto calm = avatar::start_pose(d(), g.world);
  ASSERT_TRUE(calm);
  // Fields not set here keep their defaults, and the comparison covers the whole state, so a pose
  // that starts with anything extra set fails.
  AvatarState want;
  want.facing = kSouth;
  want.current_direction = kSouth;
  want.current_action = a::kStand;
  want.pose_action = a::kStand;
  // Bit 0x04 of byte 47 is the half.
  want.half_toggle = 1;
  EXPECT_EQ(*calm, want);
  // The state equals one with default fields, so this and the next line pin what those defaults
  // are.
  EXPECT_EQ(calm->exertion_kind, -1);
  EXPECT_EQ(calm->hit_pending, hit_pending::kNone);

  g.data->npcs = npc_table(0, 0xFB);  // every bit but the half's
  combat::set_in_combat(g.world, acts::kAvatar, true);
  const auto fighting = avatar::start_pose(d(), g.world);
  ASSERT_TRUE(fighting);
  EXPECT_EQ(fighting->combat_mode, 1);
  EXPECT_EQ(fighting->current_action, a::kCombatStand);
  EXPECT_EQ(fighting->pose_action, a::kCombatStand);
  EXPECT_EQ(fighting->half_toggle, 0);
}

TEST_F(AvatarStart, WithoutAnAvatarGivesNoState) {
  world::remove_item(g.world, acts::kAvatar);
  EXPECT_FALSE(avatar::start_pose(d(), g.world));
}

// Meets the conditions step_offset asks for when the action is a step: a running action with a
// frame time, and walk_last_frame set.
AvatarState walking_state(std::uint64_t action, std::uint64_t d, float frame_time) {
  AvatarState s = standing(d);
  s.walk_last_frame = 1;
  s.running = AvatarAnimation{.action = action, .direction = d, .frame_time = frame_time};
  return s;
}

TEST_F(AvatarStepOffset, IsOneCycleDistanceOverItsTime) {
  // Walk: 4 entries of 8 units at 1/30 s each: 240 units a second.
  state = walking_state(a::kWalk, kEast, 1.0f / 30);
  auto v = avatar::step_offset(state, d(), g.world);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ(v->vx, 240);
  EXPECT_FLOAT_EQ(v->vy, 0);
  EXPECT_FLOAT_EQ(v->cycle, 4.0f / 30);

  // Diagonal careful step at 1/15 s: 2 entries of 4 units.
  state = walking_state(a::kCarefulStep, 7, 1.0f / 15);
  v = avatar::step_offset(state, d(), g.world);
  ASSERT_TRUE(v);
  // Two entries of 4 units make 8 units in 2/15 s, which is 60 a second. Each axis gets the full
  // speed; a diagonal is not shortened.
  EXPECT_FLOAT_EQ(v->vx, -60);
  EXPECT_FLOAT_EQ(v->vy, -60);
  EXPECT_FLOAT_EQ(v->cycle, 2.0f / 15);
}

TEST_F(AvatarStepOffset, CountsBothHalvesOfATwoHalfWalk) {
  auto actions = avatar_actions();
  // The halves differ on purpose: the first advances 3 and the second 13. Using one half alone
  // would give 60 or 260 units a second instead of 4 * 16 / 0.4 = 160, and the speed would jump
  // whenever the toggle flips.
  actions[a::kWalk] = action_spec(
      a::kWalk, {{.advance = 1}, {.advance = 2}, {.advance = 3}, {.advance = 10}}, 0x0001);
  set_actions(actions);
  for (const std::uint8_t half : {0, 1}) {
    state = walking_state(a::kWalk, kSouth, 0.1f);
    state.half_toggle = half;
    const auto v = avatar::step_offset(state, d(), g.world);
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(v->vx, 0);
    EXPECT_FLOAT_EQ(v->vy, 4.0f * 16 / 0.4f);
    EXPECT_FLOAT_EQ(v->cycle, 0.4f);
  }
}

TEST_F(AvatarStepOffset, IsAbsentUnlessAStepIsHeld) {
  struct Case {
    const char* name;
    void (*change)(AvatarState&);
  };
  const Case cases[] = {
      {"standing", [](AvatarState& s) { s.running->action = a::kStand; }},
      {"walk released", [](AvatarState& s) { s.walk_last_frame = 0; }},
      {"hanging", [](AvatarState& s) { s.hanging = 1; }},
      {"down", [](AvatarState& s) { s.down = 1; }},
      {"jump to a point", [](AvatarState& s) { s.running->target_jump = 1; }},
      {"no frame time", [](AvatarState& s) { s.running->frame_time = 0; }},
      {"nothing runs", [](AvatarState& s) { s.running.reset(); }},
  };
  for (const Case& c : cases) {
    // The state is rebuilt for each case, so every change acts alone.
    state = walking_state(a::kRun, kEast, 1.0f / 30);
    c.change(state);
    EXPECT_FALSE(avatar::step_offset(state, d(), g.world)) << c.name;
  }
  // Stepping back counts as a step too.
  state = walking_state(a::kStepBack, kEast, 1.0f / 30);
  EXPECT_TRUE(avatar::step_offset(state, d(), g.world));
}

}  // namespace
}  // namespace avatar_test
