// The Avatar's held poses and the weapon drawn over it.

#include <vector>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/equipment.hpp"

namespace avatar_test {
namespace {

namespace a = acts::action;
using Queue = std::vector<QueuedAction>;

// Copies the pending actions into a vector so a test can compare the whole queue, order included,
// in one expectation.
Queue queue_of(const AvatarState& s) { return {s.queue.begin(), s.queue.end()}; }
QueuedAction poses_bare(std::uint64_t action) { return {action, std::nullopt}; }

// Set in an action entry's low_flags. Showing such an entry sets itemflag::kMirrored on the
// Avatar's record, and the weapon drawn over it gets its x offset negated.
constexpr std::uint16_t kMirrorEntry = 0x20;

// A state with work under way, which a pose change must drop.
AvatarState busy(std::uint64_t facing) {
  // Each field set below is one that expect_still or a queue check later expects to find cleared,
  // so a pose change that forgets one of them fails.
  AvatarState s = standing(facing);
  s.running = AvatarAnimation{.action = a::kWalk, .direction = facing};
  s.queue.push_back(poses_bare(a::kRun));
  s.step_motion_active = 1;
  s.jump_target_set = 1;
  s.step_down_allowed = 1;
  return s;
}

// The motion reset; the queue is checked by each test.
void expect_still(const AvatarState& s) {
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.step_motion_active, 0u);
  EXPECT_EQ(s.jump_target_set, 0u);
  EXPECT_EQ(s.step_down_allowed, 0);
}

class AvatarPose : public AvatarWorld {
 protected:
  // Refers to the live record, so a test that compares before and after must copy it first. The
  // Avatar has to be in the world, as the lookup is dereferenced unchecked.
  const StoredItem& avatar() const { return world::find(g.world, acts::kAvatar)->stored; }
};

const StoredItem& avatar_of(const AvatarGame& t) {
  return world::find(t.g.world, acts::kAvatar)->stored;
}

// Combat mode picks between the two stances, and only the combat one has the mirror bit here. The
// cases share one Avatar, so the last one also shows that the bit set by the second is cleared
// again.
TEST_F(AvatarPose, StandShowsTheStanceEntryOfTheFacingWithItsMirrorBit) {
  auto actions = avatar_actions();
  actions[a::kCombatStand] = action_spec(a::kCombatStand, {{.low_flags = kMirrorEntry}});
  set_actions(actions);
  struct Case {
    bool combat;
    std::uint64_t facing;
    std::uint64_t pose;
    bool mirrored;
  };
  for (const Case c : {Case{false, kWest, a::kStand, false}, Case{true, 3, a::kCombatStand, true},
                       Case{false, kNorth, a::kStand, false}}) {
    state = standing(c.facing);
    state.combat_mode = c.combat ? 1 : 0;
    // A value other than 0, so that the reset to the first entry shows.
    state.pose_index = 5;
    acts::stand_pose(state, d(), g.world);
    EXPECT_EQ(avatar().frame, frame_of(c.pose, c.facing, 0)) << c.facing;
    EXPECT_EQ((avatar().flags & itemflag::kMirrored) != 0, c.mirrored) << c.facing;
    EXPECT_EQ(state.pose_action, c.pose);
    EXPECT_EQ(state.pose_index, 0u);
    EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, kStartY, kFloorTop}));
  }
}

// The pose action and index are preset to values hang_pose would not write, which shows that a
// missing action leaves the state alone as well as the record.
TEST_F(AvatarPose, PoseWithoutItsActionLeavesTheAvatarAsItWas) {
  auto actions = avatar_actions();
  actions.erase(a::kHang);
  set_actions(actions);
  state.pose_action = a::kWalk;
  state.pose_index = 3;
  const StoredItem before = avatar();
  acts::hang_pose(state, d(), g.world);
  EXPECT_EQ(avatar(), before);
  EXPECT_EQ(state.pose_action, a::kWalk);
  EXPECT_EQ(state.pose_index, 3u);

  world::remove_item(g.world, acts::kAvatar);
  acts::stand_pose(state, d(), g.world);  // no Avatar: nothing to show
  EXPECT_EQ(state.pose_action, a::kWalk);
}

TEST_F(AvatarPose, HangShowsTheHangingEntry) {
  state = standing(kEast);
  acts::hang_pose(state, d(), g.world);
  EXPECT_EQ(avatar().frame, frame_of(a::kHang, kEast, 0));
  EXPECT_EQ(state.pose_action, a::kHang);
}

// With the floor's top at 32, heights 48 and 16 are both exactly 16 away and settle on it; 16 is
// as far from the ground at 0, yet the floor wins. Height 49 is 17 above and stays. Height 15 is
// 17 below the floor's top but 15 above the ground, so it goes to 0.
TEST_F(AvatarPose, AfterTeleportStandsStillAndSettlesOnlyWithin16EitherWay) {
  struct Case {
    std::int32_t z;
    std::int32_t settled;
  };
  // The floor's top is 32; below 16 the ground at 0 is the nearer surface.
  for (const Case c : {Case{48, 32}, Case{16, 32}, Case{49, 49}, Case{32, 32}, Case{15, 0}}) {
    // Made afresh for each case, since after_teleport clears what the case before had set.
    state = busy(kWest);
    state.hanging = 1;
    state.down = 1;
    state.current_action = a::kHang;
    place({kStartX, kStartY, c.z});
    acts::after_teleport(state, d(), g.world);
    EXPECT_EQ(avatar_at().z, c.settled) << c.z;
    expect_still(state);
    EXPECT_TRUE(state.queue.empty());
    EXPECT_EQ(state.hanging, 0);
    EXPECT_EQ(state.down, 0);
    EXPECT_EQ(state.current_action, a::kStand);
    EXPECT_EQ(state.current_direction, kWest);
    EXPECT_EQ(avatar().frame, frame_of(a::kStand, kWest, 0));
  }
}

TEST_F(AvatarPose, RestoreLyingDownQueuesGettingUp) {
  state = busy(kNorth);
  state.blocking = 1;
  state.combat_mode = 1;
  const StoredItem before = avatar();
  // The last argument chooses the pose: true restores lying down, false hanging. Direction 10
  // wraps to 10 - 8 = 2.
  acts::restore(state, d(), g.world, 10, true);
  EXPECT_EQ(state.facing, 2u);  // taken modulo 8
  expect_still(state);
  EXPECT_EQ(state.down, 1);
  EXPECT_EQ(state.blocking, 0);
  // The run that busy queued is gone. Combat mode is on, so getting up is followed by the combat
  // stance.
  EXPECT_EQ(queue_of(state), (Queue{poses_bare(a::kGetUp), poses_bare(a::kCombatStand)}));
  EXPECT_EQ(avatar(), before);  // it lies already
}

TEST_F(AvatarPose, RestoreHangingShowsTheHangInTheDirection) {
  state = busy(kNorth);
  acts::restore(state, d(), g.world, kWest, false);
  expect_still(state);
  EXPECT_TRUE(state.queue.empty());
  EXPECT_EQ(state.hanging, 1);
  EXPECT_EQ(state.down, 0);
  EXPECT_EQ(state.current_action, a::kHang);
  EXPECT_EQ(state.current_direction, kWest);
  EXPECT_EQ(avatar().frame, frame_of(a::kHang, kWest, 0));
}

// --- the weapon overlay ---------------------------------------------------

// A weapon the engine knows without the game's table: hold 0, drawn with
// hold shape 241.
constexpr std::uint32_t kSword = 417;
constexpr std::uint32_t kHoldShape = 241;

// The Avatar in combat mode, a sword worn, and overlays for the combat stance
// and for putting the weapon away.
struct WeaponGame : AvatarGame {
  WeaponGame() {
    g.data->shape_info.resize(kSword + 1);
    g.data->shape_info[kSword].body_slot = contents::kWeaponSlot;
    StoredItem sword = support::stored_at(kSword, 0, 0);
    sword.flags = itemflag::kWorn;
    sword_ = support::put(g, g.world, acts::kAvatar, sword);
    // The overlay calls below index this table directly, so it must be long enough before they
    // run.
    g.data->overlays.resize(a::kPutAway + 10);
    // Combat stance: one entry a direction; direction d draws frame 100 + d.
    std::vector<support::OverlaySpec> stance;
    for (int dir = 0; dir < 8; ++dir) {
      // Offset and frame both vary with the direction, so a record read for the wrong one shows
      // up: west, 6, gives x 7 and frame 106.
      stance.push_back(
          {static_cast<std::int8_t>(dir + 1), -3, static_cast<std::uint16_t>(100 + dir)});
    }
    overlay(a::kCombatStand, 1, stance);
    // Putting away: two entries a direction; only south's are set.
    std::vector<support::OverlaySpec> put_away(16);
    put_away[kSouth * 2] = {4, 5, 200};
    put_away[kSouth * 2 + 1] = {-6, 7, 201};
    overlay(a::kPutAway, 2, put_away);
    combat::set_in_combat(g.world, acts::kAvatar, true);
  }

  void overlay(std::uint64_t action, std::uint32_t per_direction,
               const std::vector<support::OverlaySpec>& records) {
    g.data->overlays[action] = OverlayEntry{per_direction, support::overlay_entry(records)};
  }
  // The Avatar shows entry k of (action, facing), and the state says so.
  void pose(std::uint64_t action, std::uint64_t facing, std::uint64_t index, std::uint64_t k) {
    // Starts from a fresh standing state. Index goes into the state and k into the shown frame, so
    // a test can make the two disagree.
    state = standing(facing);
    state.pose_action = action;
    state.pose_index = index;
    StoredItem s = avatar_of(*this);
    s.frame = frame_of(action, facing, k);
    world::set_record_of(g.world, *g.world_data, acts::kAvatar, s);
  }
  ActorOverlay shown() const { return actors::overlay(g.world, acts::kAvatar); }
  void draw() { acts::weapon_overlay(state, d(), g.world); }

  ItemNumber sword_ = 0;
};

class AvatarWeapon : public ::testing::Test, public WeaponGame {};

TEST_F(AvatarWeapon, InCombatTheStanceEntryOfTheFacingIsDrawn) {
  // West's record is x 6 + 1 = 7, y -3 and frame 100 + 6 = 106.
  pose(a::kCombatStand, kWest, 0, 0);
  acts::weapon_overlay(state, d(), g.world);
  EXPECT_EQ(shown(), (ActorOverlay{kHoldShape, 106, 7, -3, 0}));
}

TEST_F(AvatarWeapon, PuttingAwayDrawsOutsideCombatAtThePoseIndexModuloTheCount) {
  combat::set_in_combat(g.world, acts::kAvatar, false);
  // Index 3 with two entries a direction gives 3 % 2 = 1, south's second record. The Avatar's
  // frame must be that of entry 1 too, or nothing is drawn.
  pose(a::kPutAway, kSouth, 3, 1);
  acts::weapon_overlay(state, d(), g.world);
  EXPECT_EQ(shown(), (ActorOverlay{kHoldShape, 201, -6, 7, 0}));
}

TEST_F(AvatarWeapon, AMirroredEntryNegatesTheXOffset) {
  auto actions = avatar_actions();
  actions[a::kCombatStand] = action_spec(a::kCombatStand, {{.low_flags = kMirrorEntry}});
  set_actions(actions);
  pose(a::kCombatStand, kEast, 0, 0);
  acts::weapon_overlay(state, d(), g.world);
  // East's record has x 2 + 1 = 3, which becomes -3; y stays as stored, and the last field reports
  // the mirroring.
  EXPECT_EQ(shown(), (ActorOverlay{kHoldShape, 102, -3, -3, 1}));
}

TEST_F(AvatarWeapon, NoOverlayWhenAnyPieceIsMissing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each works on the
    // game passed to it.
    void (*change)(WeaponGame&);
  };
  const Case cases[] = {
      {"out of combat, standing",
       [](WeaponGame& t) {
         combat::set_in_combat(t.g.world, acts::kAvatar, false);
         t.pose(a::kStand, kWest, 0, 0);
       }},
      {"frame differs from the pose entry",
       [](WeaponGame& t) { t.pose(a::kCombatStand, kWest, 0, 1); }},
      {"weapon not worn",
       [](WeaponGame& t) {
         // Works on a copy and clears only the worn bit, so the sword stays with the Avatar.
         StoredItem s = *world::stored_record(t.g.world, t.sword_);
         s.flags = static_cast<std::uint16_t>(s.flags & ~itemflag::kWorn);
         world::set_record_of(t.g.world, *t.g.world_data, t.sword_, s);
       }},
      {"no record for the action",
       [](WeaponGame& t) { t.g.data->overlays[a::kCombatStand].reset(); }},
      {"table too short for the action", [](WeaponGame& t) { t.g.data->overlays.resize(3); }},
      {"an all-zero record",
       [](WeaponGame& t) { t.overlay(a::kCombatStand, 1, std::vector<support::OverlaySpec>(8)); }},
      {"record past the entry's data",
       [](WeaponGame& t) {
         // One record serves direction 0 only; west needs the one at index 6, past the end.
         t.overlay(a::kCombatStand, 1, {{1, 1, 1}});
       }},
      // The count divides the pose index: a record of no frames has no entry.
      {"no frames a direction",
       [](WeaponGame& t) { t.g.data->overlays[a::kCombatStand]->frame_count = 0; }},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps one change from reaching the next.
    WeaponGame t;
    t.pose(a::kCombatStand, kWest, 0, 0);
    t.draw();
    ASSERT_EQ(t.shown().mirrored, 0) << c.name;  // drawn before the change
    c.change(t);
    // The first draw left an overlay in the world, so this one has to remove it, not merely skip
    // drawing.
    t.draw();
    EXPECT_FALSE(actors::has_overlay(t.shown())) << c.name;
  }
}

}  // namespace
}  // namespace avatar_test
