#include <gtest/gtest.h>

#include <vector>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/run/tick.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;  // 2 x 2 x 8
constexpr std::uint32_t kSlab = 2;         // 8 x 8 x 1, roof

Game bare_game(bool scripts) {
  GameData data;
  data.shape_info.resize(4);
  data.shape_info[kAvatarShape] = {.x_size = 2, .y_size = 2, .z_size = 8};
  data.shape_info[kSlab] = {.flags = shapeflag::kRoof, .x_size = 8, .y_size = 8, .z_size = 1};
  data.clock = 1000;
  std::optional<ScriptState> state;
  if (scripts) {
    state.emplace();
    state->machine = vm::make(state->archive, std::nullopt);
  }
  return game::assemble(std::move(data), std::move(state), 3);
}

void lay(Game& g, ItemNumber n, std::uint32_t shape, CameraPoint at) {
  StoredItem s;
  s.shape = shape;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  s.npc = n == 1 ? 1 : 0;
  world::insert_item(g.world, *g.world_data, s, n, true);
}

void move_avatar(Game& g, std::int32_t x) {
  StoredItem s = *world::stored_record(g.world, 1);
  s.x = x;
  world::set_record_of(g.world, *g.world_data, 1, s);
}

TEST(AvatarRoof, IsOneBelowTheRoofAndKeptWhileTheAvatarStandsStill) {
  Game g = bare_game(false);
  lay(g, 1, kAvatarShape, {1000, 1000, 0});
  lay(g, 300, kSlab, {1000, 1000, 40});
  EXPECT_EQ(game::avatar_roof(g), 39);

  game::update(g, 0.0f);
  EXPECT_EQ(g.roof_cache.answer, 40);
  world::destroy_item(g.world, *g.world_data, 300);
  EXPECT_EQ(game::avatar_roof(g), 39) << "the Avatar has not moved: the update's answer holds";

  move_avatar(g, 1010);
  EXPECT_EQ(game::avatar_roof(g), std::nullopt) << "a new position asks again";
  game::update(g, 0.0f);
  EXPECT_EQ(g.roof_cache.answer, std::nullopt);
  EXPECT_EQ(g.roof_cache.at, (CameraPoint{1010, 1000, 0}));
}

TEST(AvatarRoof, UsesTheCachedAnswerWhenTheCameraLooksElsewhere) {
  Game g = bare_game(false);
  lay(g, 1, kAvatarShape, {1000, 1000, 0});
  lay(g, 300, kSlab, {1000, 1000, 40});
  g.roof_cache = {64, CameraPoint{5, 5, 5}};
  g.followed_item = 300;
  EXPECT_EQ(game::avatar_roof(g), 63);
  game::update(g, 0.0f);
  EXPECT_EQ(g.roof_cache.answer, 64) << "the update leaves the cache while the camera is away";
}

TEST(CameraFocus, FollowsTheItemAboveItsFeetOrFallsBackToTheStoredPoint) {
  struct Case {
    const char* what;
    std::uint16_t follow;
    bool pan;
    ItemNumber followed;
    CameraPoint avatar;
    std::optional<CameraPoint> focus;
  };
  const CameraPoint stored{7, 8, 9};
  const std::vector<Case> cases{
      {"following the Avatar", 1, false, 1, {1000, 2000, 16}, CameraPoint{992, 1992, 36}},
      {"the Avatar at the origin", 1, false, 1, {0, 0, 0}, stored},
      {"an item not on the map", 1, false, 400, {1000, 2000, 16}, std::nullopt},
      {"a pan", 1, true, 1, {1000, 2000, 16}, stored},
      {"a fixed camera", 0, false, 1, {1000, 2000, 16}, stored},
  };
  for (const Case& c : cases) {
    Game g = bare_game(false);
    lay(g, 1, kAvatarShape, c.avatar);
    g.camera_follow = c.follow;
    g.camera_pan = c.pan;
    g.followed_item = c.followed;
    g.camera_point = stored;
    EXPECT_EQ(game::camera_focus(g), c.focus) << c.what;
  }
}

TEST(Update, TurnsTheFramesStepSoundsIntoGameEvents) {
  Game g = bare_game(true);
  g.world.step_sounds = {{77, 5, 2}, {43, 6, 1}, {44, 7, 0}};
  game::update(g, 0.0f);
  const std::vector<GameEvent> expected{
      {GameEvent::Sound{.sound = 77, .item = 5}},
      {GameEvent::ItemSound{.loud = 1, .sound = 43, .item = 6}},
      {GameEvent::ItemSound{.loud = 0, .sound = 44, .item = 7}},
  };
  EXPECT_EQ(game::take_events(g), expected);
  EXPECT_TRUE(g.world.step_sounds.empty());
}

}  // namespace
