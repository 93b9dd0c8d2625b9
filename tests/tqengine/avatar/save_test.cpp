// The Avatar's pose survives a save and a load: where it stands and which
// way it faces (from its frame), lying down or hanging (from the side
// file), and the half toggle (from its NPC record).

#include <array>
#include <string>

#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/avatar/acts/reactions.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/tick.hpp"

namespace avatar_test {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 30;
constexpr ItemNumber kFirstFloor = 40000;

class AvatarSave : public savetest::SavedGames {
 protected:
  // The fixture game with the Avatar's actions of the action tests: every
  // direction has frames of its own, so the frame shows the facing.
  void SetUp() override {
    SavedGames::SetUp();
    support::AnimWriter w;
    for (const auto& [number, spec] : avatar_actions())
      w.action(support::fixture_shape::kAvatar, static_cast<std::uint32_t>(number), spec);
    support::write_file(dir.path() / "Static" / "Anim.Dat", w.build());
  }

  // Walks west for a while, lets go and waits until the Avatar stands.
  Game walked() {
    Game g = new_game();
    EXPECT_TRUE(g.avatar);
    // Map 0 has no floor where the Avatar stands; it walks on one laid here.
    ItemNumber n = kFirstFloor;
    for (const std::int32_t x : {512, 640}) {
      for (const std::int32_t y : {640, 768})
        support::lay(g, g.world, n++, support::stored_at(support::fixture_shape::kFloor, x, y));
    }
    for (int i = 0; i < 16; ++i) game::update(g, kFrame, walking(kWest));
    for (int i = 0; i < 20; ++i) game::update(g, kFrame, {});
    return g;
  }

  std::string side_text(const fs::path& save) {
    const auto bytes = gamedata::read_file(save);
    if (!bytes) return {};
    const auto side = gamedata::read_file(game::side_file_path(save, game::save_hash(*bytes)));
    return side ? std::string(side->begin(), side->end()) : std::string();
  }
};

StoredItem avatar_record(const Game& g) { return world::find(g.world, acts::kAvatar)->stored; }

TEST_F(AvatarSave, AWalkedAvatarLoadsWhereItStoodFacingTheWayItFaced) {
  Game g = walked();
  ASSERT_TRUE(g.avatar);
  const StoredItem before = avatar_record(g);
  EXPECT_LT(before.x, support::fixture_map::kAvatarX) << "the walk went west";
  EXPECT_EQ(g.avatar->facing, kWest);
  EXPECT_TRUE(acts::is_idle(*g.avatar));
  const auto path = game::save_to_slot(g, dir.path(), 1, "walked");
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_EQ(side_text(*path).find("avatar "), std::string::npos) << "a standing Avatar has no line";

  Game back = load(1);
  ASSERT_TRUE(back.avatar);
  const StoredItem after = avatar_record(back);
  EXPECT_EQ((WorldPoint{after.x, after.y, after.z}), (WorldPoint{before.x, before.y, before.z}));
  EXPECT_EQ(after.frame, before.frame);
  EXPECT_EQ(back.avatar->facing, kWest);
  EXPECT_EQ(back.avatar->down, 0);
  EXPECT_EQ(back.avatar->hanging, 0);
}

// The pose held when saved comes back through the side file's line; the
// half toggle through bit 2 of the Avatar's NPC flags.
TEST_F(AvatarSave, DownOrHangingAndTheHalfToggleComeBack) {
  struct Case {
    const char* name;
    bool down;
    bool hanging;
    std::uint8_t half_toggle;
    const char* line;
  };
  const std::array<Case, 4> cases{{
      {"lying down", true, false, 1, "avatar 6 down\n"},
      {"hanging", false, true, 0, "avatar 6 hanging\n"},
      {"standing, toggle set", false, false, 1, nullptr},
      {"standing, toggle clear", false, false, 0, nullptr},
  }};
  std::uint32_t slot = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = walked();
    ASSERT_TRUE(g.avatar);
    if (c.down) acts::knock_down(*g.avatar, false);
    if (c.hanging) acts::restore(*g.avatar, {*g.data, *g.world_data}, g.world, kWest, false);
    g.avatar->half_toggle = c.half_toggle;
    const auto path = game::save_to_slot(g, dir.path(), slot, c.name);
    ASSERT_TRUE(path) << path.error().to_string();
    const std::string side = side_text(*path);
    EXPECT_EQ(side.find("avatar "), c.line ? side.find(c.line) : std::string::npos) << side;

    Game back = load(slot++);
    ASSERT_TRUE(back.avatar);
    EXPECT_EQ(back.avatar->facing, kWest);
    EXPECT_EQ(back.avatar->down, c.down ? 1 : 0);
    EXPECT_EQ(back.avatar->hanging, c.hanging ? 1 : 0);
    EXPECT_EQ(back.avatar->half_toggle, c.half_toggle);
    EXPECT_EQ((back.npc_stats[acts::kAvatar].raw_b & 0x04) != 0, c.half_toggle != 0);
    if (c.down) {
      ASSERT_FALSE(back.avatar->queue.empty());
      EXPECT_EQ(back.avatar->queue.front().action, acts::action::kGetUp);
    }
    if (c.hanging) EXPECT_EQ(back.avatar->pose_action, acts::action::kHang);
  }
}

}  // namespace
}  // namespace avatar_test
