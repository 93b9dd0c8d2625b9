/*
 * Starts games from a fixture data folder and checks which source they come from, what state they
 * begin in and how a refused start is worded. A new game is taken from GAMEDAT, or from slot 0
 * when GAMEDAT lacks a file it needs; a load takes the slot it is given. Tests prepare the folder
 * first, by removing files, copying slots or writing a damaged slot, and only then call
 * start_or_load. Others go on with the started game to look at the Avatar's name, its belongings
 * and the eggs around it.
 */
#include "tqengine/src/run/start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <tuple>
#include <variant>
#include <vector>

#include "tests/support/fixture_data.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/eggs.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test a whole game folder of its own, so files can be removed or copied without
// touching another test.
struct FixtureFolder {
  // Members are initialised before the constructor body runs, so dir already exists here although
  // it is declared last.
  FixtureFolder() { support::write_fixture_game(dir.path()); }
  // A failed ASSERT leaves only this helper, not the test that called it. The test would then go
  // on with the file still there.
  void remove(std::string_view relative) {
    auto found = gamedata::find_file(dir.path(), relative);
    ASSERT_TRUE(found);
    fs::remove(*found);
  }
  // The copy goes into the folder where the source slot was found. Without options, copy_file
  // throws when the target exists, so the number in `to` must be free.
  void copy_slot(std::uint32_t from, std::uint32_t to) {
    auto found = gamedata::find_file(dir.path(), "SAVEGAME/" + save::slot_file_name(from));
    ASSERT_TRUE(found);
    fs::copy_file(*found, found->parent_path() / save::slot_file_name(to));
  }
  support::TempDir dir;
};

TEST(StartOrLoad, ANewGameStartsFromTheDataFolderAtNineWithTheAvatarOnItsMap) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_EQ(g->flags.new_game, 1);
  // An hour has 27000 ticks, and 9 * 27000 = 243000. The hour cache already holds 9, so the first
  // tick sees no change of hour.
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
  // Taken before any ASSERT can leave the test: googletest allows only one stderr capture at a
  // time, and one left open would break the next test that starts its own.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g) << g.error().to_string();
  EXPECT_EQ(err, "map 9 is empty; starting at map 0\n");
  EXPECT_EQ(g->world.map(), 0);
  // Map 3 is in the fixture, so the argument is followed this time. That shows the fallback above
  // came from the missing map and not from ignoring the argument.
  auto three = game::start_or_load(f.dir.path(), false, 0, std::uint16_t{3});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->world.map(), 3);
}

// One missing file is enough for GAMEDAT to count as holding no game, and the fixture has no slot
// 0 to fall back to. The error goes on with the cause in brackets, so only its beginning is
// compared.
TEST(StartOrLoad, WithoutGamedatFilesOrASlotZeroThereIsNoGameToStart) {
  FixtureFolder f;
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
  // An empty hour cache makes the schedules run on the next tick. A start from GAMEDAT differs:
  // there the cache already holds the starting hour.
  EXPECT_EQ(g->clock.hour_cache, std::nullopt);
}

TEST(StartOrLoad, ALoadSetsTheHourCacheAndAMissingSlotSaysWhich) {
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), true, 1, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  // Whole division, so the cache holds the hour in which the game was saved. The schedules then
  // wait for the next change of hour.
  EXPECT_EQ(g->clock.hour_cache, g->clock.time / 27000);
  auto missing = game::start_or_load(f.dir.path(), true, 7, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().to_string().starts_with("save 7: ")) << missing.error().to_string();
}

// Scripts are optional: a missing archive costs one line on stderr and leaves `scripts` empty, but
// the start succeeds. Code that uses scripts must therefore check for them first.
TEST(StartOrLoad, WithoutAUsecodeArchiveTheGameRunsWithoutScripts) {
  FixtureFolder f;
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
  // A loaded slot brings its save entries along, and the test needs AVATAR.DAT among them.
  auto g = game::start_or_load(f.dir.path(), true, 1, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  ASSERT_TRUE(g->data->save_entries.contains("AVATAR.DAT"));
  const Bytes before = g->data->save_entries.at("AVATAR.DAT");
  game::set_avatar_name(*g, "Rowan");
  EXPECT_EQ(g->data->avatar_name, "Rowan");
  ASSERT_TRUE(g->scripts.has_value());
  EXPECT_EQ(g->scripts->machine.avatar_name, "Rowan");
  // The expected bytes are the old entry with only the name changed by the save code. Any other
  // byte that set_avatar_name touched would show up as a difference.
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
  // The Avatar itself doesn't move; the answer changes only because the camera now follows item 5.
  game::camera::follow(g->camera, 5);
  EXPECT_FALSE(game::avatar_on_map(*g));
}

}  // namespace

namespace {

namespace s = support::fixture_shape;

// Builds the start by hand: an Avatar carrying a bag, a chest and an item of shape 64. The bag is
// the first container, so it gets bit 0x0200 and moves from 1, 1 to 40, 63. The chest is a
// container too but comes second, so it keeps its place and lacks the bit. The item of shape 64 is
// gone, which leaves two of the three.
TEST(StartWorld, ANewAvatarPutsOnItsFirstContainerAndDropsShapeSixtyFour) {
  support::MapEntryWriter fixed;
  fixed.item(100, 100, 0, static_cast<std::uint16_t>(s::kFloor));
  support::ObjectCacheWriter cache;
  cache.slot(1, {600, 640, 0, static_cast<std::uint16_t>(s::kAvatar), 0, 0, 0, 0, 0, 0});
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

namespace {

// Slot 1 of the fixture with some of its entries damaged, as slot 6.
void write_damaged(const fs::path& folder, const std::function<void(SaveFile&)>& damage) {
  auto save = save::open_slot(folder, 1);
  ASSERT_TRUE(save) << save.error().to_string();
  // The damage is done to the opened copy, which is then written as slot 6. Slot 1 stays whole,
  // and later loads in the same test can still use it.
  damage(*save);
  ASSERT_TRUE(save::write_slot(folder, 6, "damaged", *save));
}

// Both entries have to go for the slot to count as one without a clock in the tests below.
void drop_clock(SaveFile& save) {
  save.erase("KERNEL.DAT");
  save.erase("VMGATE.DAT");
}

// The object cache loses the Avatar's record, so no map has an Avatar.
void drop_avatar(SaveFile& save) {
  // The entry is itself an archive whose entry 0 holds the NPC records. It is taken apart, the
  // Avatar's record in entry 0 is overwritten with an empty item, and the whole is put together
  // again.
  const auto entry = save::get(save, "ITEMCACH.DAT");
  ASSERT_TRUE(entry);
  auto cache = flex::parse(Bytes(entry->begin(), entry->end()));
  ASSERT_TRUE(cache);
  const auto first = flex::entry(*cache, 0);
  ASSERT_TRUE(first);
  Bytes slots(first->begin(), first->end());
  ASSERT_TRUE(map::store_npc(slots, kAvatar, StoredItem{}, 0));
  std::vector<flex::WriteEntry> entries;
  // Entries are found by their position, so all of them are passed on in the old order and only
  // number 0 is exchanged.
  for (std::size_t i = 0; i < cache->count(); ++i)
    entries.push_back(i == 0 ? flex::WriteEntry(slots) : flex::entry(*cache, i));
  auto rewritten = flex::write(flex::header(*cache), entries);
  ASSERT_TRUE(rewritten);
  save::insert(save, "ITEMCACH.DAT", std::move(rewritten).value());
}

// A load that would make a new game of a save, or leave the player no one
// to play, is refused with the cause; nothing of it is started.
TEST(StartOrLoad, ASaveWithoutAClockOrAnAvatarIsRefused) {
  struct Case {
    const char* what;
    std::function<void(SaveFile&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"no clock", drop_clock, "save 6: it holds no game clock, so it would start as a new game"},
      {"no Avatar", drop_avatar, "save 6: the game has no Avatar: item 1 is not on map 3"},
      {"neither",
       [](SaveFile& s) {
         // With both damages the error names the clock, so the clock is checked before the Avatar.
         drop_clock(s);
         drop_avatar(s);
       },
       "save 6: it holds no game clock, so it would start as a new game"},
  };
  for (const Case& c : cases) {
    FixtureFolder f;
    write_damaged(f.dir.path(), c.damage);
    testing::internal::CaptureStderr();
    auto g = game::start_or_load(f.dir.path(), true, 6, std::nullopt);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_FALSE(g) << c.what;
    // The whole text is compared, including the slot number and the map on which the Avatar was
    // looked for.
    EXPECT_EQ(g.error().to_string(), c.error) << c.what;
  }
}

// A new game has no clock by nature, slot 0 is the new game that ships with
// the game, and a map asked for may lie away from the Avatar.
TEST(StartOrLoad, NewGamesAndAMapAskedForAreNotRefused) {
  FixtureFolder f;
  write_damaged(f.dir.path(), drop_clock);
  auto damaged = gamedata::find_file(f.dir.path(), "SAVEGAME/TQSAVE.006");
  ASSERT_TRUE(damaged);
  // The same save that is refused as slot 6 now stands in as slot 0, where a missing clock is no
  // reason to refuse it.
  fs::copy_file(*damaged, damaged->parent_path() / save::slot_file_name(0));
  auto zero = game::start_or_load(f.dir.path(), true, 0, std::nullopt);
  ASSERT_TRUE(zero) << zero.error().to_string();
  EXPECT_EQ(zero->flags.new_game, 1);
  // Without this file GAMEDAT holds no game, so the next start has to take slot 0, this time by
  // falling back and not by a load.
  f.remove("GAMEDAT/NPCDATA.DAT");
  auto fallen_back = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(fallen_back) << fallen_back.error().to_string();
  EXPECT_EQ(fallen_back->flags.new_game, 1);

  auto one = game::start_or_load(f.dir.path(), true, 1, std::nullopt);
  ASSERT_TRUE(one) << one.error().to_string();
  const std::uint16_t avatar_map = one->world.map();
  // Picks a map other than the one the Avatar was saved on, whatever that map is in the fixture.
  const auto other = std::find_if(one->maps.list.begin(), one->maps.list.end(),
                                  [&](std::uint16_t m) { return m != avatar_map; });
  ASSERT_NE(other, one->maps.list.end());
  auto elsewhere = game::start_or_load(f.dir.path(), true, 1, *other);
  ASSERT_TRUE(elsewhere) << elsewhere.error().to_string();
  // Without a map argument a missing Avatar would stop the load. Here the caller chose the map, so
  // the game starts without it.
  EXPECT_EQ(world::find(elsewhere->world, kAvatar), nullptr);
}

// A game saved with the Avatar standing in a teleporter and a usecode egg
// comes back as it was: neither fires on the first ticks, both once the
// Avatar has left them and come back.
TEST(StartOrLoad, EggsTheAvatarWasSavedStandingInWaitUntilItLeavesAndComesBack) {
  namespace shape = support::fixture_shape;
  FixtureFolder f;
  auto g = game::start_or_load(f.dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  // A copy, because it has to outlast the moves and the second game below, where it serves as the
  // place to come back to.
  const StoredItem at = world::find(g->world, kAvatar)->stored;
  StoredItem egg;
  egg.x = at.x;
  egg.y = at.y;
  egg.z = at.z;
  egg.npc_array = 0x11;
  egg.shape = shape::kMonsterEgg;
  // Both eggs lie exactly on the Avatar's place. The hatching egg is added first, and the query at
  // the end also reports it first.
  const auto hatch = world::add_item(g->world, *g->world_data, egg, true);
  egg.shape = shape::kTeleportEgg;
  egg.quality = 1;  // the destination on map 3
  egg.map_array = 3;
  ASSERT_TRUE(hatch && world::add_item(g->world, *g->world_data, egg, true));
  ASSERT_TRUE(game::save_to_slot(*g, f.dir.path(), 5, "on the eggs"));

  auto back = game::start_or_load(f.dir.path(), true, 5, std::nullopt);
  ASSERT_TRUE(back) << back.error().to_string();
  // Set by the load, just as a teleport by an egg sets it. The queries below are handed this flag.
  EXPECT_EQ(back->flags.teleport_arrival, 1);
  testing::internal::CaptureStderr();
  // If the teleporter fired in any of these ticks, the map or the Avatar's place would change, and
  // both are compared afterwards.
  for (int i = 0; i < 3; ++i) game::tick(*back);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(back->world.map(), g->world.map());
  const Item* avatar = world::find(back->world, kAvatar);
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(std::tie(avatar->stored.x, avatar->stored.y), std::tie(at.x, at.y));

  World& w = back->world;
  world::place_in_world(w, *back->world_data, kAvatar, at.x + 500, at.y, at.z);
  // This query has to come between the two moves. It is the one that sees the Avatar outside the
  // eggs, and only after that can coming back set them off.
  EXPECT_TRUE(world::egg_query(w, *back->world_data, back->flags.teleport_arrival).empty());
  world::place_in_world(w, *back->world_data, kAvatar, at.x, at.y, at.z);
  const auto entries = world::egg_query(w, *back->world_data, back->flags.teleport_arrival);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<EggHatch>(entries[0]));
  // The teleport names map 3 and destination 1, the egg's map_array and quality.
  EXPECT_EQ(entries[1], (EggEntry{EggTeleport{3, 1}}));
}

}  // namespace
