/*
 * Checks the way from the program's arguments to a running game: arguments are stripped of the
 * program name, read into a launch with a folder, slot and map, and then used to start a new game
 * or load a save. Reading has three outcomes, an error, an empty result after the usage was
 * printed, or a launch, and the tests tell them apart. Fatal errors are followed to the message
 * box and the error stream. The environment is redirected to a temporary folder so the machine's
 * own settings play no part.
 */
#include "tqview/src/app/startup.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/fixture_game.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/recording_boxes.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/slots.hpp"

namespace {

namespace fs = std::filesystem;
using startup::Args;
using support::ScopedEnv;

// No settings and no folder dialog, so any search for the game fails.
class CommandLine : public ::testing::Test {
 protected:
  // Must stay the first member: the two environment variables below are built from it, and members
  // are destroyed in reverse order, so the variables are restored before the folder goes.
  support::TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};
  ScopedEnv path{"PATH", (dir / "empty").c_str()};
  support::RecordingBoxes boxes;
  std::ostringstream out;

  ErrorResult<std::optional<startup::Launch>> read(const Args& args) {
    return startup::read_command_line(args, out, boxes, std::nullopt);
  }
};

// Help wins over any mistake around it. In the last two cases --help stands where a slot belongs
// and 70000 is too large for a map, and both still print the usage and return an empty launch
// instead of an error.
TEST_F(CommandLine, PrintsTheUsageForHelpWhereverItStands) {
  const Args cases[] = {{"-h"},
                        {"--help"},
                        {"--save", "3", "-h"},
                        {"--save", "--help"},
                        {"/games/tq", "70000", "-h"}};
  for (const auto& args : cases) {
    // The stream is shared by all cases, so it is emptied to keep one usage text from running into
    // the next.
    out.str("");
    const auto launch = read(args);
    ASSERT_TRUE(launch) << launch.error().to_string();
    EXPECT_FALSE(*launch);
    EXPECT_EQ(out.str(),
              "usage: tqview [TQ data dir] [map] [--save N]\n"
              "  map: default is wherever the Avatar is in the game being played\n"
              "  --save N: play saved game N from SAVEGAME/ (0 = new game; `tqtool TQ saves` "
              "lists them)\n");
  }
}

// The slot option can stand before, between or after the folder and map, which are taken in order
// from what remains. The largest values of 32 and 16 bits are accepted, as is a leading plus, and
// a surplus argument is ignored. Map 0 is a real choice and differs from giving no map.
TEST_F(CommandLine, TakesTheSlotAndMapWhereverTheSlotStands) {
  struct Case {
    Args args;
    std::optional<std::uint32_t> slot;
    std::optional<std::uint16_t> map;
  };
  const Case cases[] = {
      {{"--save", "2", "D:/Game", "12"}, 2, 12},
      {{"D:/Game", "12", "--save", "2"}, 2, 12},
      {{"D:/Game", "--save", "+7"}, 7, std::nullopt},
      {{"D:/Game", "--save", "4294967295", "65535"}, 4294967295u, 65535},
      {{"D:/Game", "0", "extra"}, std::nullopt, 0},
      {{"D:/Game"}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto launch = read(c.args);
    ASSERT_TRUE(launch) << launch.error().to_string();
    ASSERT_TRUE(*launch);
    EXPECT_EQ((*launch)->folder, fs::path("D:/Game"));
    EXPECT_EQ((*launch)->slot, c.slot) << c.args.back();
    EXPECT_EQ((*launch)->map, c.map) << c.args.back();
  }
}

// The whole argument has to be a number in range: 4294967296 is one past the largest slot, and
// spaces, a second sign or a hexadecimal prefix are refused. The word after --save is taken as its
// value even when it is another --save. A bad slot is reported even without a folder, ahead of the
// search that would fail here.
TEST_F(CommandLine, RefusesSlotsAndMapsThatAreNotNumbers) {
  struct Case {
    Args args;
    const char* error;
  };
  const Case cases[] = {
      {{"D:/Game", "--save"}, "--save needs a slot number"},
      {{"--save", "-1", "D:/Game"}, "save slot must be a number, got -1"},
      {{"--save", "abc"}, "save slot must be a number, got abc"},
      {{"--save", ""}, "save slot must be a number, got "},
      {{"--save", "++1"}, "save slot must be a number, got ++1"},
      {{"--save", " 1"}, "save slot must be a number, got  1"},
      {{"--save", "4294967296"}, "save slot must be a number, got 4294967296"},
      {{"--save", "--save", "1"}, "save slot must be a number, got --save"},
      {{"D:/Game", "70000"}, "map must be a number, got 70000"},
      {{"D:/Game", "-3", "--save", "1"}, "map must be a number, got -3"},
      {{"D:/Game", "0x10"}, "map must be a number, got 0x10"},
  };
  for (const auto& c : cases) {
    const auto launch = read(c.args);
    ASSERT_FALSE(launch) << c.error;
    EXPECT_EQ(launch.error().to_string(), c.error);
  }
}

TEST_F(CommandLine, SearchesForTheGameBeforeReadingTheMap) {
  const auto launch = read({});
  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().message(),
            "couldn't find Talvex Q's files (STATIC/TQSHAPES.FLX); pass the game folder, e.g. "
            "tqview ~/Games/TQ");
}

// "--save 0" is the new game, as the usage and the diary's first slot say:
// a game folder without SAVEGAME/TQSAVE.000 starts from GAMEDAT rather than
// ending on the save it lacks; where GAMEDAT holds none, TQSAVE.000 is the
// new game. Other slots load their saves.
TEST_F(CommandLine, SaveZeroStartsTheNewGameAndOtherSlotsTheirSaves) {
  const fs::path game = dir / "game";
  support::write_fixture_game(game);
  // Joins reading and starting into one result. A failed or empty launch gets its own fixed
  // message, so it cannot be confused with an error from start_game.
  const auto start = [&](const Args& args) -> ErrorResult<Game> {
    const auto launch = read(args);
    if (!launch || !*launch) return fail(Error("the command line names no game"));
    return startup::start_game(**launch);
  };
  struct Case {
    Args args;
    bool new_game;
  };
  const Case cases[] = {
      {{game.string()}, true},
      {{game.string(), "--save", "0"}, true},
      {{game.string(), "--save", "1"}, false},
  };
  for (const Case& c : cases) {
    auto g = start(c.args);
    ASSERT_TRUE(g) << c.args.back() << ": " << g.error().to_string();
    EXPECT_EQ(g->flags.new_game != 0, c.new_game) << c.args.back();
  }
  // The fixture has no save 3. The error must name the slot the player asked for, and the game
  // must not fall back to a new one.
  const auto missing = start({game.string(), "--save", "3"});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().to_string().starts_with("save 3: ")) << missing.error().to_string();

  // Both paths are looked up before anything is changed. Removing the NPC data leaves GAMEDAT
  // without a complete new game, and copying save 1 to slot 0 supplies the file that slot 0 should
  // then fall back to.
  auto npcs = gamedata::find_file(game, "GAMEDAT/NPCDATA.DAT");
  auto saved = gamedata::find_file(game, "SAVEGAME/" + save::slot_file_name(1));
  ASSERT_TRUE(npcs && saved);
  fs::remove(*npcs);
  fs::copy_file(*saved, saved->parent_path() / save::slot_file_name(0));
  auto one = start({game.string(), "--save", "1"});
  auto zero = start({game.string(), "--save", "0"});
  // If zero succeeded the failure lies in one, so the expression picks whichever result actually
  // holds an error.
  ASSERT_TRUE(one && zero) << (zero ? one : zero).error().to_string();
  // Save 0 is a copy of save 1, so equal clocks show that the copied file was loaded.
  EXPECT_EQ(zero->clock.time, one->clock.time) << "the game that TQSAVE.000 holds";
}

// A count of 0 has to give an empty list without touching the null array, as there is then no
// program name to skip.
TEST(Startup, SkipsTheProgramsOwnName) {
  const char* argv[] = {"tqview", "D:/Game", "--save", "1"};
  EXPECT_EQ(startup::arguments(4, argv), (Args{"D:/Game", "--save", "1"}));
  EXPECT_EQ(startup::arguments(0, nullptr), Args{});
}

// The return value 1 is the exit status for the process. Context is put in front of the original
// message, and only the stream adds the "Error: " prefix, since the box already shows its level.
TEST(Startup, ReportsAFatalErrorInABoxAndOnTheErrorStream) {
  support::RecordingBoxes boxes;
  std::ostringstream errors;
  const Error error = Error("no such file").context("loading the game");
  EXPECT_EQ(startup::report_fatal(error, boxes, errors), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].level, dialogs::Level::Error);
  EXPECT_EQ(boxes.shown[0].title, "Veltmoorgate");
  EXPECT_EQ(boxes.shown[0].text, "loading the game: no such file");
  EXPECT_EQ(errors.str(), "Error: loading the game: no such file\n");
}

// On a desktop without a box the player would vanish with nothing said
// where its user looks: the error stream names the reason and the missing
// box, and why it is missing.
TEST(Startup, SaysBesideTheErrorWhenItsBoxCouldNotBeShown) {
  support::RecordingBoxes boxes;
  // Makes the box report a failure. The attempt is still recorded, so one box is expected below,
  // and the exit status stays 1 while the reason follows the error on a line of its own.
  boxes.refusal = "zenity reported error or failed to launch: 129";
  std::ostringstream errors;
  const Error error = Error("the game folder /no/such/folder does not exist");
  EXPECT_EQ(startup::report_fatal(error, boxes, errors), 1);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(errors.str(),
            "Error: the game folder /no/such/folder does not exist\n"
            "(the error box couldn't be shown: zenity reported error or failed to launch: 129)\n");
}

}  // namespace
