#include "tqengine/src/run/save_game.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/save_check.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/objcache.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/slots.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/game/vitals.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/load.hpp"

namespace {

namespace fs = std::filesystem;

// Applies the side file a load of the slot picks, as a load does once its
// Worlds stand; true when it is bound to the slot's bytes.
bool applies_bound(Game& g, const fs::path& slot) {
  const auto side = game::find_side_file(slot);
  return side && game::apply_side_lines(g, *side);
}

namespace art = support::fixture_shape;

Bytes read(const fs::path& p) {
  auto bytes = gamedata::read_file(p);
  return bytes ? *bytes : Bytes{};
}

// The side file bound to the save file's present bytes.
fs::path side_of(const fs::path& save_file) {
  return game::side_file_path(save_file, game::save_hash(read(save_file)));
}

std::optional<ItemNumber> save_game_first_of_shape(const World& w, std::uint32_t s,
                                                   bool in_world = true) {
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!it.removed && it.stored.shape == s && (it.holder.kind == holder::kWorld) == in_world)
      return w.numbers()[i];
  }
  return std::nullopt;
}

class SaveGame : public savetest::SavedGames {
 protected:
  fs::path slot_path(std::uint32_t slot) const {
    return dir.path() / "Savegame" / save::slot_file_name(slot);
  }

  // Moves an item, puts another into a bag, changes an NPC, the clock, the
  // globals and what the side file carries.
  void play(Game& g) {
    World& w = g.world;
    const WorldData& data = *g.world_data;
    const auto sword = save_game_first_of_shape(w, art::kSword);
    const auto bag = save_game_first_of_shape(w, art::kBag);
    const auto armour = save_game_first_of_shape(w, art::kArmour);
    ASSERT_TRUE(sword && bag && armour);
    world::place_in_world(w, data, *sword, 640, 600, 0);
    contents::put_into(w, data, *armour, *bag, 7, 9);
    g.npc_stats[2].strength = 33;
    g.npc_stats[2].hit_points = 7;
    g.npc_stats[1].mana = 99;
    game::clock::set_time(g.clock, g.clock.time + 12345);
    ASSERT_TRUE(g.scripts);
    g.scripts->machine.global_bytes.at(3) = 0x5A;
    game::vitals::set_practice(g.vitals, {4, 5, 6});
    game::vitals::set_recovery(g.vitals, 300, 20);
    game::restored::add(g.restored, {"torch", 5});
    game::restored::add(g.restored, {"has-heart", 77});
    ASSERT_TRUE(world::index_of(w, 2));
    combat::restore_targets(w, 1, {2, 2});
    combat::restore_targets(w, 2, {1, 0});
    game::combat_records::set_changeling(g.combat_records, 2, 3, 40, 50);
  }
};

TEST_F(SaveGame, ALoadedSaveGivesBackTheItemsStatsGlobalsClockAndSideFileState) {
  Game g = new_game();
  play(g);
  auto path = game::save_to_slot(g, dir.path(), 3, "Round trip");
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_EQ(*path, slot_path(3));
  EXPECT_TRUE(fs::exists(side_of(*path)));

  Game back = load(3);
  EXPECT_EQ(back.world.map(), g.world.map());
  EXPECT_EQ(support::inventory(back.world), support::inventory(g.world));
  std::vector<NpcStats> stats = g.npc_stats;
  for (const ItemNumber fighter : {1, 2}) {  // the save notes who is in combat
    stats[fighter].flag_b3 = true;
    stats[fighter].raw_b |= 0x08;
  }
  EXPECT_EQ(back.npc_stats, stats);
  EXPECT_EQ(back.scripts->machine.global_bytes, g.scripts->machine.global_bytes);
  EXPECT_EQ(back.clock.time, g.clock.time);
  EXPECT_EQ(back.vitals.practice, g.vitals.practice);
  EXPECT_EQ(back.vitals.regeneration, g.vitals.regeneration);
  EXPECT_EQ(back.vitals.hunger, g.vitals.hunger);
  EXPECT_EQ(back.restored.entries, g.restored.entries);
  EXPECT_EQ(combat::fighters(back.world), combat::fighters(g.world));
  // The roster gives each fighter a fresh record at the start; the side file
  // puts the changeling state back into it.
  ASSERT_EQ(back.combat_records.size(), 1u);
  const CombatRecord& r = back.combat_records.at(2);
  const CombatRecord& saved = g.combat_records.at(2);
  EXPECT_EQ(std::tie(r.changeling, r.changeling_kind, r.disguise, r.hiding),
            std::tie(saved.changeling, saved.changeling_kind, saved.disguise, saved.hiding));
}

// Scripts may put every item of a map in combat: a target line for each
// item number makes the side file larger than a megabyte, and the load
// still reads it whole.
TEST_F(SaveGame, ASideFileWithATargetForEveryItemNumberIsReadBack) {
  Game g = new_game();
  game::vitals::set_practice(g.vitals, {7, 8, 9});
  for (std::uint32_t n = 1; n <= 0xFFFF; ++n) {
    combat::restore_targets(g.world, static_cast<ItemNumber>(n), {0xFFFF, 0xFFFF});
  }
  auto path = game::save_to_slot(g, dir.path(), 3, "crowded");
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_GT(fs::file_size(side_of(*path)), std::uintmax_t{1} << 20);

  Game back = load(3);
  EXPECT_EQ(back.vitals.practice, g.vitals.practice);
  EXPECT_EQ(combat::fighters(back.world).at(2), (CombatTargets{0xFFFF, 0xFFFF}));
}

// The first save files a new game's items square by square, as the object
// cache holds them; from then on a save and its load change nothing.
TEST_F(SaveGame, SavingALoadedGameAgainWritesTheSameBytes) {
  Game g = new_game();
  play(g);
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "same"));
  Game once = load(3);
  ASSERT_TRUE(game::save_to_slot(once, dir.path(), 4, "same"));
  Game twice = load(4);
  ASSERT_TRUE(game::save_to_slot(twice, dir.path(), 5, "same"));
  EXPECT_EQ(support::inventory(twice.world), support::inventory(g.world));
  EXPECT_EQ(read(slot_path(4)), read(slot_path(3))) << "the loaded game saves what it was saved as";
  EXPECT_EQ(read(slot_path(5)), read(slot_path(4)));
  EXPECT_EQ(read(side_of(slot_path(5))), read(side_of(slot_path(4))));
}

}  // namespace

namespace {

std::vector<std::string> folder_listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SaveGame, SlotZeroIsRefusedAndNothingIsWritten) {
  Game g = new_game();
  const auto before = folder_listing(dir.path() / "Savegame");
  auto saved = game::save_to_slot(g, dir.path(), 0, "never");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_string(),
            "saving to slot 0: slot 0 is the new game the original ships with; pick another");
  EXPECT_EQ(folder_listing(dir.path() / "Savegame"), before);
}

TEST_F(SaveGame, AReadOnlySaveFolderKeepsTheOldSlotAndSideFile) {
  Game g = new_game();
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "old"));
  const Bytes old_save = read(slot_path(3));
  const Bytes old_side = read(side_of(slot_path(3)));
  game::clock::set_time(g.clock, g.clock.time + 1);
  const fs::path folder = dir.path() / "Savegame";
  // A read-only folder stops everyone but root at the side file, the first
  // file a save writes; for root, a folder where the slot's temporary file
  // must go stops the save at the slot.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;
  if (root) fs::create_directories(folder / "TQSAVE.003.tmp");
  auto saved = game::save_to_slot(g, dir.path(), 3, "new");
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().to_string().starts_with(root ? "saving to slot 3: "
                                                         : "saving the side file for slot 3: "))
      << saved.error().to_string();
  EXPECT_EQ(read(slot_path(3)), old_save);
  EXPECT_EQ(read(side_of(slot_path(3))), old_side);
}

// The side file lands before the save: one that cannot be written stops the
// save, and the slot keeps its old save beside its own side file.
TEST_F(SaveGame, ASideFileThatCannotBeWrittenKeepsTheOldSaveAndItsSideFile) {
  Game g = new_game();
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "old"));
  const Bytes old_save = read(slot_path(3));
  const Bytes old_side = read(side_of(slot_path(3)));
  game::vitals::set_practice(g.vitals, {1, 1, 1});
  game::clock::set_time(g.clock, g.clock.time + 1);
  const auto next = save::write(game::collect_save_state(g).entries);
  ASSERT_TRUE(next);
  fs::path blocked = game::side_file_path(slot_path(3), game::save_hash(*next));
  blocked += ".tmp";
  fs::create_directories(blocked);
  auto saved = game::save_to_slot(g, dir.path(), 3, "new");
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().to_string().starts_with("saving the side file for slot 3: "))
      << saved.error().to_string();
  EXPECT_EQ(read(slot_path(3)), old_save);
  EXPECT_EQ(read(side_of(slot_path(3))), old_side);
  Game back = load(3);
  EXPECT_EQ(back.clock.time + 1, g.clock.time);
  EXPECT_EQ(back.vitals.practice, (std::array<std::uint32_t, 3>{}));
}

// A description that cannot be written is the save's last step: the slot
// and its side file stand, and the error says only the description failed.
TEST_F(SaveGame, ADescriptionThatCannotBeWrittenLeavesTheSaveWrittenAndSaysSo) {
  Game g = new_game();
  game::vitals::set_practice(g.vitals, {4, 5, 6});
  fs::create_directories(dir.path() / "Savegame/SGHEADER.DAT.tmp");
  auto saved = game::save_to_slot(g, dir.path(), 3, "undescribed");
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().to_string().starts_with(
      "the save in slot 3 was written, but not its description: "))
      << saved.error().to_string();
  ASSERT_TRUE(fs::exists(side_of(slot_path(3))));
  Game back = load(3);
  EXPECT_EQ(back.vitals.practice, (std::array<std::uint32_t, 3>{4, 5, 6}));
}

TEST_F(SaveGame, ItemsThatFindNoCacheSlotFailTheSaveAndKeepTheOldSlot) {
  Game g = new_game();
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "old"));
  const Bytes old_save = read(slot_path(3));
  const Bytes old_side = read(side_of(slot_path(3)));
  const Item* avatar = world::find(g.world, kAvatar);
  ASSERT_NE(avatar, nullptr);
  // Carried by the Avatar: only the object cache holds what NPCs carry.
  StoredItem key;
  key.shape = art::kKey;
  key.x = key.y = 1;
  for (int i = 0; i < static_cast<int>(map::kCacheSlots); ++i)
    ASSERT_TRUE(world::create_item(g.world, *g.world_data, key, kAvatar));
  auto saved = game::save_to_slot(g, dir.path(), 3, "full");
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().to_string().starts_with("saving to slot 3: "))
      << saved.error().to_string();
  EXPECT_NE(saved.error().to_string().find("found no free slot in the object cache"),
            std::string::npos)
      << saved.error().to_string();
  EXPECT_EQ(read(slot_path(3)), old_save);
  EXPECT_EQ(read(side_of(slot_path(3))), old_side);
}

TEST_F(SaveGame, AReplacedSaveFileKeepsOnlyTheRestoredLinesOfItsSideFile) {
  Game g = new_game();
  game::vitals::set_practice(g.vitals, {9, 9, 9});
  game::restored::add(g.restored, {"torch", 5});
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "mine"));
  fs::copy_file(slot_path(1), slot_path(3), fs::copy_options::overwrite_existing);
  Game back = load(3);
  EXPECT_EQ(back.vitals.practice, (std::array<std::uint32_t, 3>{}));
  EXPECT_EQ(back.restored.entries, g.restored.entries);
}

TEST_F(SaveGame, UnreadableSideFilesArePassedOver) {
  Game g = new_game();
  game::restored::add(g.restored, {"torch", 5});
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "mine"));
  const fs::path side = side_of(slot_path(3));
  std::string text;
  {
    const Bytes b = read(side);
    text.assign(b.begin(), b.end());
  }
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"not UTF-8", text + "restored caf\xE9 1\n"},
      {"too large", text + std::string(game::kMaxSideFileBytes, '\n')},
  };
  for (const Case& c : cases) {
    support::write_file(side, c.content);
    Game back = load(3);
    EXPECT_TRUE(back.restored.entries.empty()) << c.name;
  }
  fs::remove(side);
  EXPECT_TRUE(load(3).restored.entries.empty());
}

TEST_F(SaveGame, AnNpcFightingOnAMapLeftEarlierIsSavedInCombat) {
  Game g = new_game();
  auto left = world::load_map(*g.data, *g.world_data, 1);
  ASSERT_TRUE(left);
  constexpr ItemNumber kOther = 3;  // the fixture puts NPC 3 on map 1
  ASSERT_TRUE(world::index_of(*left, kOther));
  combat::set_in_combat(*left, kOther, true);
  game::maps::keep(g.maps, std::move(left).value());
  ASSERT_FALSE(g.npc_stats[kOther].flag_b3);
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "fight"));
  EXPECT_FALSE(g.npc_stats[kOther].flag_b3) << "the game itself is left alone";
  Game back = load(3);
  EXPECT_TRUE(back.npc_stats[kOther].flag_b3);
  EXPECT_FALSE(back.npc_stats[2].flag_b3);
}

}  // namespace

namespace {

// A fixed item keeps its holder class when it is moved: once in a bag it
// must be saved with the bag only, not also lying at its position inside it.
TEST_F(SaveGame, AFixedItemPutIntoABagComesBackOnceInsideIt) {
  Game g = new_game();
  World& w = g.world;
  const auto torch = save_game_first_of_shape(w, art::kTorch);
  const auto bag = save_game_first_of_shape(w, art::kBag);
  ASSERT_TRUE(torch && bag);
  ASSERT_EQ(world::find(w, *torch)->holder_class, holderclass::kFixed);
  contents::put_into(w, *g.world_data, *torch, *bag, 3, 4);
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "moved"));
  Game back = load(3);
  EXPECT_EQ(support::inventory(back.world), support::inventory(g.world));
  EXPECT_FALSE(save_game_first_of_shape(back.world, art::kTorch)) << "a torch lies in the world";
}

}  // namespace

namespace {

std::vector<std::string> side_files(const fs::path& folder, std::string_view slot_file) {
  std::vector<std::string> names;
  for (const std::string& name : folder_listing(folder)) {
    if (name.starts_with(slot_file) && name != slot_file) names.push_back(name);
  }
  return names;
}

// A save moves through its steps one by one; a kill after any of them leaves
// the files as they are, and a load of the slot must still find each save
// beside its own side file.
TEST_F(SaveGame, AKillAtAnyStepOfASaveLeavesTheSlotWithItsOwnSideFile) {
  Game g = new_game();
  game::vitals::set_practice(g.vitals, {1, 1, 1});
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "old"));
  game::vitals::set_practice(g.vitals, {2, 2, 2});
  game::clock::set_time(g.clock, g.clock.time + 1);
  const auto next = save::write(game::collect_save_state(g).entries);
  ASSERT_TRUE(next);
  const std::uint64_t hash = game::save_hash(*next);
  const std::string text = game::write_side_file(g, hash);
  const ByteView side(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const fs::path side_path = game::side_file_path(slot_path(3), hash);
  fs::path side_temp = side_path;
  side_temp += ".tmp";

  struct Step {
    const char* done;
    std::function<void()> run;
    std::uint32_t practice;  // what the load finds
  };
  const Step steps[] = {
      {"the side file's temporary file written", [&] { support::write_file(side_temp, text); }, 1},
      {"the side file moved into place", [&] { fs::rename(side_temp, side_path); }, 1},
      {"the slot written", [&] { ASSERT_TRUE(save::write_slot(dir.path(), 3, "new", *next)); }, 2},
      {"the stale side files removed", [&] { game::remove_stale_side_files(slot_path(3), hash); },
       2},
  };
  for (const Step& step : steps) {
    step.run();
    Game back = load(3);
    EXPECT_EQ(back.vitals.practice[0], step.practice) << step.done;
    EXPECT_TRUE(applies_bound(back, slot_path(3))) << step.done;
  }
  EXPECT_EQ(side_files(dir.path() / "Savegame", "TQSAVE.003"),
            (std::vector<std::string>{side_path.filename().string()}));
  EXPECT_EQ(read(side_path), Bytes(side.begin(), side.end()));
}

// A save leaves one side file for its slot: the older name, the side files
// of other saves of the slot and the temporary files of side files that never
// landed go; other slots' files, and files that only look alike, stay.
TEST_F(SaveGame, ASaveLeavesItsSlotOneSideFile) {
  Game g = new_game();
  const fs::path folder = dir.path() / "Savegame";
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 30, "other slot"));
  const std::vector<std::string> stale = {"TQSAVE.003.vmg", "TQSAVE.003.0000000000000000.vmg",
                                          "TQSAVE.003.00000000000000ff.vmg.tmp",
                                          "TQSAVE.003.vmg.tmp"};
  const std::vector<std::string> kept = {"TQSAVE.003.vmgx", "TQSAVE.003.00000000000000FF.vmg",
                                         "TQSAVE.003.0.vmg", "TQSAVE.0030.vmg", "TQSAVE.003x.vmg"};
  for (const std::string& name : stale) support::write_file(folder / name, "veltmoorgate 1\n");
  for (const std::string& name : kept) support::write_file(folder / name, "veltmoorgate 1\n");
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "mine"));
  std::vector<std::string> expected = kept;
  expected.push_back(side_of(slot_path(3)).filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(side_files(folder, "TQSAVE.003"), expected);
  EXPECT_TRUE(fs::exists(side_of(slot_path(30))));
}

// Saves made before side files carried the hash in their name keep theirs as
// "TQSAVE.nnn.vmg": it still applies whole when its hash matches.
TEST_F(SaveGame, AnOlderSaveSideFileStillAppliesWhenItsHashMatches) {
  Game g = new_game();
  game::vitals::set_practice(g.vitals, {7, 8, 9});
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "older"));
  fs::rename(side_of(slot_path(3)), game::side_file_path(slot_path(3)));
  Game back = load(3);
  EXPECT_EQ(back.vitals.practice, (std::array<std::uint32_t, 3>{7, 8, 9}));
  EXPECT_TRUE(applies_bound(back, slot_path(3)));
}

// A side file under the hash's name that another save's text took does
// not hide the older name's side file, which is bound to these bytes.
TEST_F(SaveGame, TheOlderNameAppliesWhenTheHashNamedSideFileDoesNotMatch) {
  Game g = new_game();
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 4, "other"));
  game::vitals::set_practice(g.vitals, {7, 8, 9});
  game::clock::set_time(g.clock, g.clock.time + 1);  // other bytes, another hash
  ASSERT_TRUE(game::save_to_slot(g, dir.path(), 3, "older"));
  const fs::path own = side_of(slot_path(3));
  fs::rename(own, game::side_file_path(slot_path(3)));
  fs::copy_file(side_of(slot_path(4)), own);
  Game back = load(3);
  EXPECT_EQ(back.vitals.practice, (std::array<std::uint32_t, 3>{7, 8, 9}));
}

}  // namespace
