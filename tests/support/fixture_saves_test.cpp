/*
 * Writes the whole fixture game to a temporary folder and checks its two saves through the slot
 * functions: their listing, entries, clocks and the backup made on overwriting.
 */
#include "tests/support/fixture_saves.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"

namespace {

TEST(FixtureSaves, ListsAnEngineSaveAndAnOriginalSave) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  EXPECT_EQ(save::list_slots(dir.path()),
            (std::vector<SaveSlot>{{1, "By the north gate"}, {2, "Caf\xC3\xA9 at dawn"}}));

  const SaveFile gamedat = gamedata::gamedat_entries(dir.path());
  // With no entries the comparison loop below would pass without checking anything.
  ASSERT_FALSE(gamedat.empty());
  for (std::uint32_t slot : {1u, 2u}) {
    auto s = save::open_slot(dir.path(), slot);
    ASSERT_TRUE(s) << slot << ": " << s.error().to_string();
    for (const auto& [name, data] : gamedat) EXPECT_EQ(s->at(name), data) << slot << " " << name;
    EXPECT_EQ(save::vmgate_value(*s, "version").has_value(), slot == 1);
  }
  // Slot 1 stands at 02:05, 2 * 27000 + 5 * 450 ticks; slot 2 at 09:00, 9 * 27000.
  EXPECT_EQ(save::game_clock(*save::open_slot(dir.path(), 1)), 56250u);
  EXPECT_EQ(save::game_clock(*save::open_slot(dir.path(), 2)), 243000u);
}

TEST(FixtureSaves, OverwritingTheOriginalSaveKeepsABackup) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  // The bytes must be read before the write, which replaces the file under this name.
  const auto before = gamedata::read_file(*gamedata::find_file(dir.path(), "SAVEGAME/TQSAVE.002"));
  ASSERT_TRUE(before);
  ASSERT_TRUE(save::write_slot(dir.path(), 2, "later", *save::open_slot(dir.path(), 1)));
  EXPECT_EQ(
      gamedata::read_file(*gamedata::find_file(dir.path(), "SAVEGAME/TQSAVE.002.BAK")).value(),
      *before);
}

}  // namespace
