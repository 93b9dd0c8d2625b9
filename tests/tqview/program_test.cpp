// The built player run as a program: what it prints and its exit status.
// SDL's dummy video driver keeps any message box from waiting on a person.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_text(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Single quotes around each word, so the shell passes it on unchanged.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Program : public ::testing::Test {
 protected:
  support::TempDir dir;
  // The video settings of the run, as words for env(1).
  std::string video = "SDL_VIDEODRIVER=dummy";
  // The run's PATH: no program, so no zenity.
  fs::path path = dir / "empty";

  ProgramRun run(const std::vector<std::string>& args) {
    std::string command = "env " + video + " SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
                          quoted((dir / "config").string()) + " PATH=" + quoted(path.string()) +
                          " " + quoted(TQVIEW_PROGRAM);
    for (const auto& a : args) command += " " + quoted(a);
    command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text(dir / "out");
    r.err = read_text(dir / "err");
    return r;
  }
};

TEST_F(Program, EndsWithTheCommandLinesErrorsAndStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--save"}, "--save needs a slot number"},
      {{"/games/tq", "--save"}, "--save needs a slot number"},
      {{"--save", "x"}, "save slot must be a number, got x"},
      {{"--save", "-1", "/games/tq"}, "save slot must be a number, got -1"},
      {{"/games/tq", "70000"}, "map must be a number, got 70000"},
      {{"--save", "2", "/games/tq", "12a"}, "map must be a number, got 12a"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, "Error: " + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Program, PrintsTheUsageAndSucceedsWithoutLookingForTheGame) {
  for (const auto& args :
       {std::vector<std::string>{"--help"}, {"--save", "3", "-h"}, {"/no/game", "70000", "-h"}}) {
    const ProgramRun r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "usage: tqview [TQ data dir] [map] [--save N]\n"
              "  map: default is wherever the Avatar is in the game being played\n"
              "  --save N: play saved game N from SAVEGAME/ (0 = new game; `tqtool TQ saves` "
              "lists them)\n");
  }
}

// A folder on the command line is never tested on the way in: the game's
// start is what fails, and its error ends the player.
TEST_F(Program, EndsWithTheStartsErrorForAFolderWithoutTheGame) {
  fs::create_directories(dir / "nothing");
  const ProgramRun r = run({(dir / "nothing").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find((dir / "nothing").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(Program, SaysPlainlyWhenTheFolderGivenIsNotThere) {
  support::write_file(dir / "a-file", "x");
  struct Case {
    fs::path folder;
    std::string error;
  };
  const Case cases[] = {
      {dir / "absent", "the game folder " + (dir / "absent").string() + " does not exist"},
      {dir / "a-file", "the game folder " + (dir / "a-file").string() + " is not a folder"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run({c.folder.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: " + c.error + "\n");
  }
}

// Started with no display, the player can show no box, with or without
// zenity (which exits 1 when it can't open a display, as when its box is
// closed): the error stream says so after the reason, rather than the
// reason alone.
TEST_F(Program, SaysWhenTheErrorBoxCouldNotBeShown) {
  video = "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY";
  support::write_file(dir / "bin/zenity", "#!/bin/sh\necho 'cannot open display' >&2\nexit 1\n");
  fs::permissions(dir / "bin/zenity", fs::perms::owner_all);
  for (const fs::path& programs : {dir / "empty", dir / "bin"}) {
    path = programs;
    const ProgramRun r = run({(dir / "absent").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: the game folder " + (dir / "absent").string() +
                         " does not exist\n(the error box couldn't be shown: no display to show "
                         "it on: neither DISPLAY nor WAYLAND_DISPLAY is set)\n")
        << programs;
  }
}

}  // namespace
