/*
 * Runs the tool's info, avatar, weapons and saves commands in this process and checks their
 * output, error text and exit status. The fixtures hold the game folder in game_, which run()
 * passes to the tool, so a derived fixture redirects its tests by changing that one field. The
 * load tests use bare temporary folders instead, and the clock test calls its formatter directly.
 */
#include "tqtool/src/reports.hpp"
#include "tests/tqtool/tool_run.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tests/support/save_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/save_entries.hpp"
#include "tqdata/src/slots.hpp"
#include "tqtool/src/cli.hpp"

namespace {

using support::ToolRun;

namespace fs = std::filesystem;
using support::TempDir;

// Needs no fixture, so the load tests can pass folders that hold no game.
ToolRun run_report(const fs::path& folder, const std::string& word) {
  return support::run_tool(folder, {word});
}

// The fixture game is written once for the suite; the tests only read it.
class Reports : public support::FixtureGameSuite {
 protected:
  // Kept in a field rather than asked of folder() at each run, so that ChangedReports can point it
  // elsewhere.
  void SetUp() override { game_ = folder(); }
  const fs::path& game() const { return game_; }
  // Hides the base class's static run, which takes a list of words.
  ToolRun run(const std::string& word) const { return run_report(game(), word); }

  fs::path game_;
};

// Tests that change the game work on their own copy of the suite's one.
class ChangedReports : public Reports {
 protected:
  // The base SetUp has to come first: it sets game_ to the suite's folder, the source of the copy.
  // Only after copying may game_ move to the copy, or the tests would change files the whole suite
  // shares.
  void SetUp() override {
    Reports::SetUp();
    fs::copy(game_, own_.path(), fs::copy_options::recursive);
    game_ = own_.path();
  }

 private:
  TempDir own_;
};

// The total of 4 maps includes the absent map 2, so only three map lines follow it.
TEST_F(Reports, InfoCountsShapesFramesMapsGlobsAndEachMapsItems) {
  // The this-> is needed because the local variable run already hides the method within its own
  // initializer.
  const ToolRun run = this->run("info");
  EXPECT_EQ(run.status, 0) << run.err;
  // Map 0: eleven items with glob 0's four members; map 1: two with glob
  // 1's two cobwebs; map 2 is absent and prints nothing.
  EXPECT_EQ(run.out,
            "shapes: 28, frames: 74, maps: 4, globs: 2\n"
            "  map 0: 15 items\n"
            "  map 1: 4 items\n"
            "  map 3: 25 items\n");
}

TEST_F(Reports, AvatarGivesTheMapWorldAndScreenPosition) {
  const ToolRun run = this->run("avatar");
  EXPECT_EQ(run.status, 0) << run.err;
  // Screen x = 600/4 - 640/4, y = 600/8 + 640/8 - 0.
  EXPECT_EQ(run.out, "map 0 world (600, 640, 0) screen (-10, 155) shape 2 frame 4\n");
}

TEST_F(ChangedReports, AvatarIsReportedMissingWithoutAPlacedAvatar) {
  // First case: no cache file at all.
  fs::remove(game() / "GAMEDAT" / "ItemCach.dat");
  EXPECT_EQ(this->run("avatar").out, "no Avatar in GAMEDAT/ITEMCACH.DAT\n");

  // Second case: the cache exists and slot 1 has a record of shape 2, the shape the avatar report
  // shows for the fixture game, but at (0, 0) it still counts as no Avatar.
  support::ObjectCacheWriter cache;
  cache.slot(1, {0, 0, 3, 2, 0, 0, 0, 0, 0, 0});  // shape 2 at (0, 0)
  support::write_file(game() / "GAMEDAT" / "ItemCach.dat", cache.archive());
  const ToolRun run = this->run("avatar");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no Avatar in GAMEDAT/ITEMCACH.DAT\n");
}

TEST_F(Reports, WeaponsListTheExecutablesTable) {
  const ToolRun run = this->run("weapons");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "overlay shapes by hold type: [241, 243, 244, 245, 250]\n"
            "shape  hold  damage      dex+atk dex+def armour  type\n"
            "   14     1   2+0..4           1       0      0  0x01\n"
            "   15     0   0+0..0           0       2      3  0x02\n");
}

// Unlike a missing palette, a missing executable doesn't stop the load, so the status stays 0.
TEST_F(ChangedReports, WeaponsWithoutTheExecutableIsOneLine) {
  fs::remove(game() / "Tq.Exe");
  const ToolRun run = this->run("weapons");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no weapon table (TQ.EXE isn't in the install, or isn't one we know)\n");
}

TEST_F(Reports, SavesListNumberDescriptionAvatarAndTime) {
  const ToolRun run = this->run("saves");
  EXPECT_EQ(run.status, 0) << run.err;
  // Columns are padded by characters, not bytes: the é takes two bytes but one column. The gap
  // before the day is the empty column for the Avatar's name.
  EXPECT_EQ(run.out,
            "  1  By the north gate                         day 1 02:05\n"
            "  2  Caf\xC3\xA9 at dawn                              day 1 09:00\n");
}

TEST_F(ChangedReports, SavesShowTheDayHourMinuteAndTheAvatarsName) {
  auto save = save::open_slot(game(), 1);
  ASSERT_TRUE(save);
  // cli::save_avatar_name reads at most 32 bytes from offset 6, so 40 bytes have room for the
  // whole name.
  Bytes avatar(40, 0);
  save::set_avatar_name(avatar, "Rowan");
  save::insert(*save, "AVATAR.DAT", avatar);
  save->erase("KERNEL.DAT");
  // Two full days, five hours and seven minutes; days are counted from 1, so this prints as day 3
  // 05:07.
  save::write_vmgate(*save, {{"clock", std::to_string(648000 * 2 + 27000 * 5 + 450 * 7)}});
  // At 43 characters it overruns the 30-character column: it is printed whole and pushes the name
  // to the right.
  const std::string long_name = "A description longer than thirty characters";
  ASSERT_TRUE(save::write_slot(game(), 11, long_name, *save));
  // With this entry gone as well as KERNEL.DAT, slot 12 shows a dash for its time.
  save->erase("VMGATE.DAT");
  ASSERT_TRUE(save::write_slot(game(), 12, "past the header's slots", *save));

  const ToolRun run = this->run("saves");
  EXPECT_EQ(run.status, 0) << run.err;
  // Slot 12 has no description: only slots 1 to 11 keep one.
  const std::string tail = run.out.substr(run.out.find("\n 11"));
  EXPECT_EQ(tail, "\n 11  " + long_name + " Rowan      day 3 05:07\n" +
                      " 12                                 Rowan      -\n");
}

TEST_F(ChangedReports, SavesReadTheAvatarsNameInTheCodePageTheEngineWrites) {
  auto save = save::open_slot(game(), 1);
  ASSERT_TRUE(save);
  Bytes avatar(40, 0);
  // The name goes in and is expected back as UTF-8. The literal is split because the e after the
  // escape is a hex digit.
  save::set_avatar_name(avatar,
                        "Ren\xC3\xA9"
                        "e");  // "Renée"
  save::insert(*save, "AVATAR.DAT", avatar);
  ASSERT_TRUE(save::write_slot(game(), 3, "Renamed", *save));

  const ToolRun run = this->run("saves");
  EXPECT_EQ(run.status, 0) << run.err;
  // If slot 3 were not listed, find would return npos and substr would throw, failing the test.
  const std::string tail = run.out.substr(run.out.find("\n  3"));
  EXPECT_EQ(tail,
            "\n  3  Renamed                        Ren\xC3\xA9"
            "e      day 1 02:05\n");
}

TEST_F(ChangedReports, SavesReportEachSaveThatCannotBeOpenedAndGoOn) {
  // Replaces the fixture's good slot 2 and adds a bad slot 3, so the listing has to get past one
  // failure to reach the next.
  support::write_file(game() / "Savegame" / "TQSAVE.002", std::string_view("not a save"));
  support::write_file(game() / "Savegame" / "TQSAVE.003", std::string_view("nor this"));
  const std::string second = "save slot 2 (" + (game() / "Savegame" / "TQSAVE.002").string() +
                             "): save file: not a Talvex Q save";
  const std::string third = "save slot 3 (" + (game() / "Savegame" / "TQSAVE.003").string() +
                            "): save file: not a Talvex Q save";
  const ToolRun run = this->run("saves");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "  1  By the north gate                         day 1 02:05\n"
            "  2  cannot be opened: " +
                second +
                "\n"
                "  3  cannot be opened: " +
                third + "\n");
  // Both failures are in the listing, but only the first becomes the error.
  EXPECT_EQ(run.err, "Error: bad data: " + second + "\n");
}

// A slot number written without its leading zeros is listed under that
// number and opened as the file that was listed.
TEST_F(ChangedReports, SavesOpenTheFileTheyListed) {
  const fs::path folder = game() / "Savegame";
  fs::copy_file(folder / "TQSAVE.001", folder / "TQSAVE.13");
  const ToolRun run = this->run("saves");
  // A save that can't be opened gives status 1, so 0 shows that TQSAVE.13 itself was opened and
  // not looked for as TQSAVE.013.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n 13  "), std::string::npos) << run.out;
}

TEST(ReportsLoad, AMissingFolderIsALoadErrorUnderItsContext) {
  TempDir dir;
  const fs::path missing = dir / "nowhere";
  const ToolRun run = run_report(missing, "info");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The last line is the system's own text for a path that doesn't exist.
  EXPECT_EQ(run.err, "Error: loading data from " + missing.string() +
                         "\n\nCaused by:\n    io: No such file or directory\n");
}

TEST(ReportsLoad, AFolderWithoutThePaletteNamesIt) {
  TempDir dir;
  // Static exists but is empty, so the load fails on the palette. The weapons command gets this
  // error because loading comes before any report.
  fs::create_directories(dir / "Static");
  const ToolRun run = run_report(dir.path(), "weapons");
  EXPECT_EQ(run.err, "Error: loading data from " + dir.path().string() +
                         "\n\nCaused by:\n    bad data: missing " + "TQPAL.PAL in " +
                         (dir / "Static").string() + "\n");
}

TEST(ClockText, IsDayHourAndMinute) {
  EXPECT_EQ(cli::clock_text(0), "day 1 00:00");
  // A day is 648000 units, an hour 27000 and a minute 450. One unit short of a day is 23 hours
  // with 26999 left, which is 59 whole minutes: the clock rounds down.
  EXPECT_EQ(cli::clock_text(648000 - 1), "day 1 23:59");
  EXPECT_EQ(cli::clock_text(648000 * 2 + 27000 * 5 + 450 * 7), "day 3 05:07");
}

}  // namespace
