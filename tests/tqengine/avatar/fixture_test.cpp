// The Avatar's test world is what its drawing says: the tests of the
// Avatar's actions read its heights and edges as facts.

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/steps.hpp"

namespace avatar_test {
namespace {

TEST_F(AvatarWorld, AvatarStandsSupportedOnTheRaisedFloor) {
  EXPECT_EQ(avatar_at(), (WorldPoint{kStartX, kStartY, kFloorTop}));
  EXPECT_EQ(collision::ground_height(g.world, acts::kAvatar), kFloorTop);
  EXPECT_EQ(collision::support_quarters(g.world, *g.world_data, acts::kAvatar, avatar_at(), true),
            15);
}

TEST_F(AvatarWorld, WallBlocksNorthDropLiesEastAndBlockRisesWest) {
  // North: the wall stops a step that would overlap y < 1024.
  place({kStartX, kFloorMin + 32, kFloorTop});
  EXPECT_FALSE(collision::step_target(g.world, acts::kAvatar, avatar_at(), 0, -8, true,
                                      collision::kClimb, collision::kNoFallLimit));
  // East: past the edge the ground is 32 lower.
  place({kFloorMax + 24, kStartY, kFloorTop});
  const auto east = collision::step_target(g.world, acts::kAvatar, avatar_at(), 16, 0, true,
                                           collision::kClimb, collision::kNoFallLimit);
  ASSERT_TRUE(east);
  EXPECT_EQ(east->z, 0);
  // West: the block's top is 32 above the floor, too high to step onto.
  place({kFloorMin + 32, kStartY, kFloorTop});
  EXPECT_FALSE(collision::step_target(g.world, acts::kAvatar, avatar_at(), -8, 0, true,
                                      collision::kClimb, collision::kNoFallLimit));
}

TEST_F(AvatarWorld, EveryActionHasEntriesInEveryDirection) {
  for (const auto& [number, spec] : avatar_actions()) {
    for (std::uint64_t d = 0; d < 8; ++d) {
      const auto* frames = anim::frames(g.data->anim, kAvatarShape, number, d);
      ASSERT_NE(frames, nullptr) << number;
      EXPECT_EQ(frames->size() * 8, spec.frames.size()) << number;
      EXPECT_EQ(frames->front().frame, frame_of(number, d, 0)) << number;
    }
  }
}

}  // namespace
}  // namespace avatar_test
