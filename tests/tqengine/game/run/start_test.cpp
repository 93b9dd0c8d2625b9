/*
 * Starts and loads games from a fixture folder on disk and checks the state they begin in. Tests
 * remove or copy files in that folder to steer start_or_load towards the GAMEDAT files, a save
 * slot, a game without scripts or an error. They then read the clock, the map, the hour cache or
 * the error text. Further tests use a started game to check the Avatar's name and whether it
 * counts as on the map, and the last one skips the folder and hands built data to start_world.
 */
#include "tqengine/src/game/run/start.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "tests/support/fixture_data.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

namespace fs = std::filesystem;

struct FixtureFolder {
  // The temporary folder is a member, so it exists before this body runs, even though it is
  // declared last.
  FixtureFolder() { support::write_fixture_game(dir.path()); }
  void remove(std::string_view relative) {
    auto found = gamedata::find_file(dir.path(), relative);
    // A failed ASSERT returns from this helper only; the calling test carries on with the file
    // still there.
    ASSERT_TRUE(found);
    fs::remove(*found);
  }
  void copy_slot(std::uint32_t from, std::uint32_t to) {
    auto found = gamedata::find_file(dir.path(), "SAVEGAME/" + save::slot_file_name(from));
    ASSERT_TRUE(found);
    // The copy goes next to the slot it was found in. The target slot must be free, because
    // copy_file throws when the file exists.
    fs::copy_file(*found, found->parent_path() / save::slot_file_name(to));
  }
  support::TempDir dir;
};

TEST(StartOrLoad, ANewGameStartsFromTheDataFolderAtNineWithTheAvatarOnItsMap) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_EQ(g->flags.new_game, 1);
  // Nine o'clock at 27000 ticks an hour: 9 * 27000 = 243000. The hour cache already holds 9, so
  // the schedules aren't due at once.
  EXPECT_EQ(g->clock.time, 243000u);
  EXPECT_EQ(g->clock.hour_cache, 9u);
  EXPECT_TRUE(g->scripts.has_value());
  EXPECT_FALSE(g->maps.list.empty());
  EXPECT_NE(world::find(g->world, 1), nullptr);
  EXPECT_EQ(g->npc_stats.size(), 256u);
}

TEST(StartOrLoad, AMapArgumentThatFixedLacksFallsBackToTheFirstMapWithItsLine) {
  FixtureFolder f;
  testing::internal::CaptureStderr();
  auto g = game::start_or_load(f.dir.path(), false, 0, std::uint16_t{9});
  // The capture ends before the first ASSERT, so an early return can't leave stderr captured for
  // later tests.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_EQ(err, "map 9 is empty; starting at map 0\n");
  EXPECT_EQ(g->world.map(), 0);
  auto three = game::start_or_load(f.dir.path(), false, 0, std::uint16_t{3});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->world.map(), 3);
}

TEST(StartOrLoad, WithoutGamedatFilesOrASlotZeroThereIsNoGameToStart) {
  FixtureFolder f;
  // Without this one file GAMEDAT counts as holding no game, and slot 0 is tried next. The fixture
  // has no slot 0, so the error names both places.
  f.remove("GAMEDAT/NPCDATA.DAT");
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_FALSE(g);
  EXPECT_TRUE(g.error().to_string().starts_with(
      "no game to start: GAMEDAT holds none and SAVEGAME/TQSAVE.000 can't be read ("))
      << g.error().to_string();
}

TEST(StartOrLoad, WithoutGamedatFilesANewGameStartsFromSlotZeroAndRunsTheSchedules) {
  FixtureFolder f;
  f.remove("GAMEDAT/NPCDATA.DAT");
  f.copy_slot(1, 0);
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  // An empty cache equals no hour, so the schedules are due on the first tick. A start from
  // GAMEDAT and a load both fill it instead.
  EXPECT_EQ(g->clock.hour_cache, std::nullopt);
}

TEST(StartOrLoad, ALoadSetsTheHourCacheAndAMissingSlotSaysWhich) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), true, 1, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_EQ(g->clock.hour_cache, g->clock.time / 27000);
  auto missing = game::start_or_load(f.dir.path(), true, 7, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().to_string().starts_with("save 7: ")) << missing.error().to_string();
}

TEST(StartOrLoad, WithoutAUsecodeArchiveTheGameRunsWithoutScripts) {
  FixtureFolder f;
  // A missing script archive is not an error: the start succeeds, scripts stays empty and one line
  // on stderr gives the reason.
  f.remove("USECODE/EUSECODE.FLX");
  testing::internal::CaptureStderr();
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_FALSE(g->scripts.has_value());
  EXPECT_TRUE(err.starts_with("scripts disabled: ")) << err;
}

}  // namespace

namespace {

TEST(AvatarQueries, TheNameChangesItsThreeCopiesAndOnlyTheNameBytes) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), true, 1, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  ASSERT_TRUE(g->data->save_entries.contains("AVATAR.DAT"));
  // Copied by value, because the call below changes the entry in place. Applying the save
  // library's own name change to this copy gives the expected bytes, so comparing whole entries
  // shows that nothing else moved.
  const Bytes before = g->data->save_entries.at("AVATAR.DAT");
  game::set_avatar_name(*g, "Rowan");
  EXPECT_EQ(g->data->avatar_name, "Rowan");
  ASSERT_TRUE(g->scripts.has_value());
  EXPECT_EQ(g->scripts->machine.avatar_name, "Rowan");
  Bytes expected = before;
  save::set_avatar_name(expected, "Rowan");
  EXPECT_EQ(g->data->save_entries.at("AVATAR.DAT"), expected);
}

TEST(AvatarQueries, TheAvatarIsOnTheMapWhileTheCameraFollowsIt) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_TRUE(game::avatar_on_map(*g));
  EXPECT_FALSE(game::avatar_in_combat(*g));
  // The Avatar hasn't left the world here; the answer changes just because the camera now follows
  // number 5.
  game::camera::follow(g->camera, 5);
  EXPECT_FALSE(game::avatar_on_map(*g));
}

}  // namespace

namespace {

namespace s = support::fixture_shape;

TEST(StartWorld, ANewAvatarPutsOnItsFirstContainerAndDropsShapeSixtyFour) {
  support::MapEntryWriter fixed;
  fixed.item(100, 100, 0, static_cast<std::uint16_t>(s::kFloor));
  support::ObjectCacheWriter cache;
  cache.slot(1, {600, 640, 0, static_cast<std::uint16_t>(s::kAvatar), 0, 0, 0, 0, 0, 0});
  // The Avatar, number 1, carries two containers and an item of shape 64. The bag comes first, so
  // it alone is moved from (1, 1) to (40, 63) and gets flag 0x0200. The chest keeps its x of 2 and
  // no flag, and the third item is gone.
  cache.contained(400, 1, 1, 1, static_cast<std::uint16_t>(s::kBag));
  cache.contained(401, 1, 2, 2, static_cast<std::uint16_t>(s::kChest));
  cache.contained(402, 1, 3, 3, 64);
  auto g =
      game::start_world(support::fixture_data_with(fixed, {}, &cache), std::nullopt, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  const std::vector<ItemNumber> carried = contents::children(g->world, 1);
  ASSERT_EQ(carried.size(), 2u);
  const StoredItem& bag = world::find(g->world, carried[0])->stored;
  const StoredItem& chest = world::find(g->world, carried[1])->stored;
  EXPECT_EQ(bag.shape, s::kBag);
  EXPECT_EQ((std::array{bag.x, bag.y}), (std::array{40, 63}));
  EXPECT_NE(bag.flags & 0x0200, 0);
  EXPECT_EQ(chest.flags & 0x0200, 0);
  EXPECT_EQ(chest.x, 2);
}

}  // namespace
