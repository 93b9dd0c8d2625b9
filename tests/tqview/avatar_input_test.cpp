#include "tqview/src/app/avatar_input.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/tqview/game_frame_fixture.hpp"

namespace {

using app::KeyCode;
using frame_test::FrameRig;

struct InputRig : FrameRig {
  AvatarInput input() { return draw::avatar_input(a, game(), view, 0.033f, clock->now()); }
  void hold(std::set<KeyCode> keys) { a.input.held_keys = std::move(keys); }
};

TEST(AvatarInput, WalkingKeysGiveTheGamesEightDirections) {
  struct Row {
    std::set<KeyCode> keys;
    std::uint64_t direction;
  };
  const Row rows[] = {
      {{KeyCode::ArrowLeft, KeyCode::ArrowUp}, 6},
      {{KeyCode::ArrowLeft}, 5},
      {{KeyCode::ArrowLeft, KeyCode::ArrowDown}, 4},
      {{KeyCode::ArrowRight, KeyCode::ArrowUp}, 0},
      {{KeyCode::ArrowRight}, 1},
      {{KeyCode::KeyD, KeyCode::KeyS}, 2},
      {{KeyCode::KeyW}, 7},
      {{KeyCode::ArrowDown}, 3},
  };
  InputRig rig;
  for (const Row& row : rows) {
    rig.hold(row.keys);
    const AvatarInput in = rig.input();
    EXPECT_EQ(in.walk, 1u) << row.direction;
    EXPECT_EQ(in.direction, row.direction);
    EXPECT_EQ(in.run, 0);
    EXPECT_EQ(in.careful, 0);
  }
  rig.hold({KeyCode::ArrowLeft, KeyCode::ArrowRight});
  EXPECT_EQ(rig.input().walk, 0u);
  EXPECT_EQ(draw::key_direction(0, 0), -1);
}

TEST(AvatarInput, ShiftRunsWithOrWithoutAWalk) {
  InputRig rig;
  rig.hold({KeyCode::ArrowUp, KeyCode::ShiftRight});
  AvatarInput in = rig.input();
  EXPECT_EQ(in.direction, 7u);
  EXPECT_EQ(in.run, 1);
  rig.hold({KeyCode::ShiftLeft});
  in = rig.input();
  EXPECT_EQ(in.walk, 0u);
  EXPECT_EQ(in.run, 1);
}

// The right button walks toward the pointer: below the Avatar is the
// screen's down, the game's direction 3; a walking key wins over it.
TEST(AvatarInput, APointerWalksWhileTheRightButtonHoldsAndAKeyWinsOverIt) {
  InputRig rig;
  rig.point_at_view(320, 300);
  EXPECT_EQ(rig.input().walk, 0u);
  rig.a.pointer.right_held = true;
  AvatarInput in = rig.input();
  EXPECT_EQ(in.walk, 1u);
  EXPECT_EQ(in.direction, 3u);
  EXPECT_EQ(in.run, 0);
  EXPECT_EQ(in.careful, 0);
  rig.point_at_view(330, 214);  // near the centre: a careful step right
  in = rig.input();
  EXPECT_EQ(in.direction, 1u);
  EXPECT_EQ(in.careful, 1);
  rig.point_at_view(5, 214);  // the edge band: a run left
  in = rig.input();
  EXPECT_EQ(in.direction, 5u);
  EXPECT_EQ(in.run, 1);
  rig.hold({KeyCode::ArrowUp});
  in = rig.input();
  EXPECT_EQ(in.direction, 7u);
  EXPECT_EQ(in.run, 0);
}

// A long touch walks by the rule around the Avatar: 40 pixels right of it
// is a careful step, where the mouse's rule walks.
TEST(AvatarInput, ALongTouchWalksByTheRuleAroundTheAvatar) {
  InputRig rig;
  // The Avatar's feet are at (320, 222) of the view.
  rig.point_at_view(360, 214);
  rig.a.pointer.right_held = true;
  EXPECT_EQ(rig.input().careful, 0);
  rig.a.pointer.right_held = false;
  rig.a.touch.walking = true;
  rig.a.pointer.pointer_mode = kPointerWalking;
  const AvatarInput in = rig.input();
  EXPECT_EQ(in.walk, 1u);
  EXPECT_EQ(in.direction, 1u);
  EXPECT_EQ(in.careful, 1);
}

TEST(AvatarInput, TheRightButtonsDeadlinesHoldAndDelayThePointerWalk) {
  InputRig rig;
  rig.point_at_view(320, 300);
  const shell::Instant now = rig.clock->now();
  rig.a.pointer.hold_deadline = now + std::chrono::milliseconds(200);
  EXPECT_EQ(rig.input().walk, 1u);
  rig.a.pointer.tap_deadline = now + std::chrono::milliseconds(100);
  EXPECT_EQ(rig.input().walk, 0u);
  rig.clock->advance_ms(100);
  EXPECT_EQ(rig.input().walk, 1u);
  rig.clock->advance_ms(100);
  EXPECT_EQ(rig.input().walk, 0u);
  EXPECT_FALSE(rig.a.pointer.hold_deadline);
}

TEST(AvatarInput, TheControllerReplacesThePointerWalk) {
  InputRig rig;
  rig.a.services.pads.emplace();
  rig.point_at_view(320, 300);
  rig.a.pointer.right_held = true;
  rig.a.services.pads->left_stick = {1.0f, 0.0f};
  AvatarInput in = rig.input();
  EXPECT_EQ(in.direction, 1u);
  EXPECT_EQ(in.run, 1);
  EXPECT_TRUE(rig.a.services.pads->walking);
}

// The one-shot requests are used up by every game frame, and reach the
// Avatar only while it may walk.
TEST(AvatarInput, RequestsAreTakenAndReachTheAvatarOnlyWhenWalkingIsAllowed) {
  struct Row {
    const char* name;
    bool InputState::*flag;
    std::uint8_t AvatarInput::*field;
  };
  const Row rows[] = {
      {"jump", &InputState::jump_request, &AvatarInput::jump},
      {"toggle", &InputState::toggle_combat_request, &AvatarInput::combat_toggle},
      {"swing", &InputState::swing_request, &AvatarInput::swing},
      {"kick", &InputState::kick_request, &AvatarInput::kick},
  };
  const std::vector<void (*)(App&)> hold_walking = {
      [](App&) {},
      [](App& a) { a.view.camera_follows = false; },
      [](App& a) { a.services.text.emplace().elements.push_back(UiElement{UiQuestion{}}); },
      [](App& a) { a.services.text.emplace().elements.push_back(UiElement{UiReadable{}}); },
      [](App& a) { a.services.game->avatar.reset(); },
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < hold_walking.size(); ++i) {
      InputRig rig;
      rig.point_at_view(320, 214);  // on the centre: no turn before a blow
      hold_walking[i](rig.a);
      const bool allowed = i == 0;
      rig.a.input.*row.flag = true;
      EXPECT_EQ(rig.input().*row.field, allowed ? 1 : 0) << row.name << " " << i;
      EXPECT_FALSE(rig.a.input.*row.flag) << row.name << " " << i;
      EXPECT_EQ(rig.input().*row.field, 0) << row.name << " " << i;
    }
  }
}

TEST(AvatarInput, ABlockCountsWhileTheLeftButtonHoldsAndIsNotUsedUp) {
  InputRig rig;
  rig.point_at_view(320, 214);
  rig.a.input.block_request = true;
  EXPECT_EQ(rig.input().block, 0);
  rig.a.pointer.left_held = true;
  EXPECT_EQ(rig.input().block, 1);
  EXPECT_EQ(rig.input().block, 1);
  EXPECT_TRUE(rig.a.input.block_request);
  rig.a.view.camera_follows = false;
  EXPECT_EQ(rig.input().block, 0);
}

TEST(AvatarInput, AJumpAtThePointerWalksTowardItOnlyWhenTheJumpCounts) {
  InputRig rig;
  rig.point_at_view(320, 300);
  rig.a.input.jump_request = rig.a.input.jump_at_pointer = true;
  rig.a.view.camera_follows = false;
  AvatarInput in = rig.input();
  EXPECT_EQ(in.jump, 0);
  EXPECT_TRUE(rig.a.input.jump_at_pointer);

  rig.a.view.camera_follows = true;
  rig.a.input.jump_request = true;
  in = rig.input();
  EXPECT_EQ(in.jump, 1);
  EXPECT_EQ(in.walk, 1u);
  EXPECT_EQ(in.direction, 3u);
  EXPECT_FALSE(rig.a.input.jump_at_pointer);

  // The controller's jump button jumps the way the Avatar faces.
  rig.a.pointer.aim_source = 2;
  rig.a.input.jump_request = rig.a.input.jump_at_pointer = true;
  in = rig.input();
  EXPECT_EQ(in.walk, 1u);
  EXPECT_EQ(in.direction, avatar_test::kSouth);
}

// Before a blow the idle Avatar turns to the pointer (right of the centre:
// the game's direction 1); a busy one keeps its facing and its blow is
// dropped.
TEST(AvatarInput, TheIdleAvatarFacesThePointerBeforeABlow) {
  InputRig rig;
  rig.point_at_view(400, 214);
  rig.a.input.swing_request = true;
  AvatarInput in = rig.input();
  EXPECT_EQ(rig.game().avatar->facing, 1u);
  EXPECT_EQ(in.swing, 1);

  rig.game().avatar->facing = avatar_test::kSouth;
  rig.game().avatar->queue.push_back({acts::action::kStand, std::nullopt});
  rig.a.input.swing_request = true;
  in = rig.input();
  EXPECT_EQ(rig.game().avatar->facing, avatar_test::kSouth);
  EXPECT_EQ(in.swing, 0);

  rig.a.input.kick_request = true;
  rig.a.input.block_request = rig.a.pointer.left_held = true;
  in = rig.input();
  EXPECT_EQ(in.kick, 0);
  EXPECT_EQ(in.block, 0);
  EXPECT_FALSE(rig.a.input.block_request);
}

// No turn when the blow goes the way the Avatar faces, with the pointer
// near the centre, with the controller's aim, or while it hangs or lies.
TEST(AvatarInput, ABlowKeepsItsWayWhenTheAvatarNeedNotOrCannotTurn) {
  const std::vector<void (*)(InputRig&)> cases = {
      [](InputRig& r) { r.game().avatar->facing = 1; },
      [](InputRig& r) { r.point_at_view(330, 214); },
      [](InputRig& r) { r.a.pointer.aim_source = 2; },
      [](InputRig& r) { r.game().avatar->hanging = 1; },
      [](InputRig& r) { r.game().avatar->down = 1; },
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    InputRig rig;
    rig.point_at_view(400, 214);
    cases[i](rig);
    const std::uint64_t facing = rig.game().avatar->facing;
    rig.a.input.kick_request = true;
    const AvatarInput in = rig.input();
    EXPECT_EQ(in.kick, 1) << i;
    EXPECT_EQ(rig.game().avatar->facing, facing) << i;
  }
}

}  // namespace
