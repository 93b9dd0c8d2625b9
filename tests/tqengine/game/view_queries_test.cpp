/*
 * Checks what the game works out for the view: the roof over the Avatar, the point the camera
 * centres on, and the events made from step sounds. game::update stores the roof's height in
 * g.camera.roof with the Avatar's position, and avatar_roof answers one less than the height. The
 * roof tests destroy or add slabs between an update and a query, so the number returned shows
 * whether it came from the stored answer or from the world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;  // 2 x 2 x 8
constexpr std::uint32_t kSlab = 2;         // 8 x 8 x 1, roof

Game bare_game(bool scripts) {
  support::GameBuilder b(3);
  b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kSlab, {.flags = shapeflag::kRoof, .x_size = 8, .y_size = 8, .z_size = 1});
  if (scripts) b.scripts();
  return b.build();
}

void view_lay(Game& g, ItemNumber n, std::uint32_t shape, WorldPoint at) {
  StoredItem s = support::stored_at(shape, at.x, at.y, at.z);
  s.npc = n == 1 ? 1 : 0;
  support::lay(g, g.world, n, s);
}

void move_avatar(Game& g, std::int32_t x) {
  // Changes a copy and writes it back; the stored roof answer keeps the old position until an
  // update replaces it.
  StoredItem s = *world::stored_record(g.world, 1);
  s.x = x;
  world::set_record_of(g.world, *g.world_data, 1, s);
}

TEST(AvatarRoof, IsOneBelowTheRoofAndKeptWhileTheAvatarStandsStill) {
  Game g = bare_game(false);
  view_lay(g, 1, kAvatarShape, {1000, 1000, 0});
  view_lay(g, 300, kSlab, {1000, 1000, 40});
  EXPECT_EQ(game::avatar_roof(g), 39);

  game::update(g, 0.0f, {});
  EXPECT_EQ(g.camera.roof.answer, 40);
  // With the slab gone, 39 can only come from the stored answer.
  world::destroy_item(g.world, *g.world_data, 300);
  EXPECT_EQ(game::avatar_roof(g), 39) << "the Avatar has not moved: the update's answer holds";

  move_avatar(g, 1010);
  EXPECT_EQ(game::avatar_roof(g), std::nullopt) << "a new position asks again";
  game::update(g, 0.0f, {});
  EXPECT_EQ(g.camera.roof.answer, std::nullopt);
  EXPECT_EQ(g.camera.roof.at, (WorldPoint{1010, 1000, 0}));
}

TEST(AvatarRoof, UsesTheCachedAnswerWhenTheCameraLooksElsewhere) {
  Game g = bare_game(false);
  view_lay(g, 1, kAvatarShape, {1000, 1000, 0});
  view_lay(g, 301, kSlab, {1000, 1000, 64});
  game::update(g, 0.0f, {});  // the roof at 64 is cached where the Avatar stands
  world::destroy_item(g.world, *g.world_data, 301);
  move_avatar(g, 1010);
  view_lay(g, 300, kSlab, {1010, 1000, 40});
  game::camera::follow(g.camera, 300);
  // A fresh look at the new position would meet the slab at 40 and give 39; 63 is the stored 64
  // less one.
  EXPECT_EQ(game::avatar_roof(g), 63);
  game::update(g, 0.0f, {});
  EXPECT_EQ(g.camera.roof.answer, 64) << "the update leaves the cache while the camera is away";
}

TEST(CameraFocus, FollowsTheItemAboveItsFeetOrFallsBackToTheStoredPoint) {
  struct Case {
    const char* what;
    // A switch, not an item number: 1 makes the camera follow `followed`, 0 leaves it at rest.
    std::uint16_t follow;
    bool pan;
    ItemNumber followed;
    WorldPoint avatar;
    // Empty means that no focus at all is expected, not even the stored point.
    std::optional<WorldPoint> focus;
  };
  const WorldPoint stored{7, 8, 9};
  // A followed item's focus is 8 less in x and y and 20 more in z, so (1000, 2000, 16) gives (992,
  // 1992, 36).
  const std::vector<Case> cases{
      {"following the Avatar", 1, false, 1, {1000, 2000, 16}, WorldPoint{992, 1992, 36}},
      {"the Avatar at the origin", 1, false, 1, {0, 0, 0}, stored},
      {"an item not on the map", 1, false, 400, {1000, 2000, 16}, std::nullopt},
      {"a pan", 1, true, 1, {1000, 2000, 16}, stored},
      {"a fixed camera", 0, false, 1, {1000, 2000, 16}, stored},
  };
  for (const Case& c : cases) {
    Game g = bare_game(false);
    view_lay(g, 1, kAvatarShape, c.avatar);
    game::camera::rest_at(g.camera, stored);
    if (c.follow == 1) game::camera::follow(g.camera, c.followed);
    // Comes after follow, so the pan row shows that a pan takes over from following.
    if (c.pan) game::camera::pan_to(g.camera, stored);
    EXPECT_EQ(game::camera_focus(g), c.focus) << c.what;
  }
}

TEST(Update, TurnsTheFramesStepSoundsIntoGameEvents) {
  Game g = bare_game(true);
  // The third value picks the event: 2 gives a plain Sound, while 1 and 0 give an ItemSound with
  // that value as `loud`.
  g.world.step_sounds = {{77, 5, 2}, {43, 6, 1}, {44, 7, 0}};
  game::update(g, 0.0f, {});
  const std::vector<GameEvent> expected{
      {GameEvent::Sound{.sound = 77, .item = 5}},
      {GameEvent::ItemSound{.loud = 1, .sound = 43, .item = 6}},
      {GameEvent::ItemSound{.loud = 0, .sound = 44, .item = 7}},
  };
  EXPECT_EQ(game::take_events(g), expected);
  EXPECT_TRUE(g.world.step_sounds.empty());
}

}  // namespace
