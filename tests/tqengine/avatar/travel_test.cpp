// Travel gives the Avatar a fresh action state: a move keeps the way it
// faced and its half toggle and stands it on the ground it arrived at; a
// step through the map list takes whatever the entered map holds.

#include "tqengine/src/travel/travel.hpp"
#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/game/maps.hpp"

namespace avatar_test {
namespace {

// Starts from a state that is busy in every way travel might carry over, then moves the Avatar or
// steps through the maps and looks at what is left. travel::move_avatar builds on the state the
// game holds, while travel::step_map derives one from the Avatar found on the entered map, or
// leaves none. A move that fails must not touch the state.
constexpr std::uint16_t kOtherMap = 7;

class AvatarTravel : public AvatarWorld {
 protected:
  // Facing west differs from the south that the Avatar's stored frame shows, so a test can tell a
  // kept direction from one read off the frame.
  AvatarTravel() {
    state.facing = kWest;
    state.half_toggle = 1;
    state.hanging = 1;
    state.queue.push_back({acts::action::kWalk, kWest});
    g.avatar = state;
  }
};

TEST_F(AvatarTravel, AMoveWithinTheMapKeepsFacingAndToggleAndStandsOnTheGround) {
  ASSERT_TRUE(
      travel::move_avatar(g, g.world.map(), {kStartX - 64, kStartY, kFloorTop + 10}, std::nullopt));
  ASSERT_TRUE(g.avatar);
  // The target was 10 units above the floor.
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX - 64, kStartY, kFloorTop})) << "set onto the floor";
  EXPECT_EQ(g.avatar->facing, kWest);
  EXPECT_EQ(g.avatar->half_toggle, 1);
  EXPECT_EQ(g.avatar->hanging, 0);
  // The queued walk is gone along with the hanging.
  EXPECT_TRUE(acts::is_idle(*g.avatar));
  EXPECT_EQ(g.avatar->current_action, acts::action::kStand);
  EXPECT_EQ(world::find(g.world, acts::kAvatar)->stored.frame,
            frame_of(acts::action::kStand, kWest, 0));
}

TEST_F(AvatarTravel, AMoveToAnotherMapKeepsFacingAndToggle) {
  support::left_map(g, kOtherMap);
  ASSERT_TRUE(travel::move_avatar(g, kOtherMap, {500, 500, 0}, std::nullopt));
  ASSERT_EQ(g.world.map(), kOtherMap);
  ASSERT_TRUE(g.avatar);
  EXPECT_EQ(g.avatar->facing, kWest);
  EXPECT_EQ(g.avatar->half_toggle, 1);
  EXPECT_EQ(g.avatar->hanging, 0);
  EXPECT_TRUE(acts::is_idle(*g.avatar));
}

TEST_F(AvatarTravel, AMapStepTakesTheStateOfWhateverAvatarTheMapHolds) {
  support::left_map(g, kOtherMap);
  const std::uint16_t home = g.world.map();
  // The list's order makes +1 lead from home to the other map and -1 back again.
  game::maps::set_list(g.maps, {home, kOtherMap});
  travel::step_map(g, 1);
  ASSERT_EQ(g.world.map(), kOtherMap);
  EXPECT_FALSE(g.avatar) << "no Avatar on the map stepped to";
  travel::step_map(g, -1);
  ASSERT_EQ(g.world.map(), home);
  ASSERT_TRUE(g.avatar);
  EXPECT_EQ(g.avatar->facing, kSouth) << "from the frame it shows, not the state it had";
  EXPECT_EQ(g.avatar->hanging, 0);
  EXPECT_EQ(g.avatar->half_toggle, 0);
}

TEST_F(AvatarTravel, NoAvatarNoMoveAndTheStateStays) {
  world::remove_item(g.world, acts::kAvatar);
  EXPECT_FALSE(travel::move_avatar(g, g.world.map(), {0, 0, 0}, std::nullopt));
  ASSERT_TRUE(g.avatar);
  // Still hanging, so the old state was not replaced before the move failed.
  EXPECT_EQ(g.avatar->hanging, 1);
}

}  // namespace
}  // namespace avatar_test
