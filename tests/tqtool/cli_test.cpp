/*
 * Runs the tool inside the test process and checks what a user meets: the usage text, unknown
 * commands, error reports and the exit status. `run_tool` returns the status with the two output
 * texts, and the last stream test calls `cli::main` directly to supply an output of its own. Help
 * and too few words are answered before the data folder matters, so those cases name a folder that
 * need not exist. Tests of command words need data that loads and share one fixture folder, which
 * they must leave as they found it.
 */
#include "tqtool/src/cli.hpp"
#include "tests/tqtool/tool_run.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqtool/src/load.hpp"
#include "tqtool/src/usage.hpp"

namespace {

using support::run_tool;
using support::ToolRun;

using cli::Args;

// The usage, line by line as the user sees it.
const char* const kUsage =
    "usage: tqtool <data-dir> <command>\n"
    "  info                                       archive stats\n"
    "  shape <n> [scale] [out-dir]                export every frame of shape n as PNG\n"
    "  sheet <first> <count> [scale] [out.png]    contact sheet of shapes (frame 0)\n"
    "  anim <shape> <action> [scale] [out.png] [weapon kind]\n"
    "                                             sheet of an actor animation: 8 directions \u00d7 "
    "frames\n"
    "                                             (with a weapon's overlay shape held the WPNOVLAY "
    "way `kind`)\n"
    "  fonts [text] [out.png]                     every font rendering a line of text\n"
    "  cursors [out.png]                          every mouse cursor (numbered)\n"
    "  gumps [out.png] [n,n\u2026]                     every gump (windows, books, menus), or all "
    "frames of some\n"
    "  film <intro|endgame> [seconds,\u2026] [out-prefix]   stills of a film at those times "
    "(default 5,20,40,60,80)\n"
    "  map <map> <x|c> <y|c> <w|all> <h|all> [scale] [out.png] [editor] [cut=Z]\n"
    "                                             render a map area (screen coords; c = centre, "
    "all = whole map)\n"
    "  map <map> all [scale] [out.png] [editor] [cut=Z]   render the whole map\n"
    "  items <map> <x> <y>                        list items under a screen point, topmost first\n"
    "  eggs <map>                                 triggers on a map: usecode eggs, monster eggs, "
    "teleporters\n"
    "  avatar                                     where the Avatar is in the saved game\n"
    "  weapons                                    TQ.EXE's weapon table (damage, bonuses, how "
    "held)\n"
    "  saves                                      saved games (use one with tqview --save N, or uc "
    "live \u2026 save=N)\n"
    "  kit <slot> [from=N] [at=place]             a tester's save (slots 1\u201311 show in the "
    "diary): STR/DEX/INT 25, "
    "every school's\n"
    "                                             magic in a bag, the recall item (and its "
    "places); from saved game N\n"
    "                                             (default: new); at dozirazo, plateau, catacombs, "
    "deephall,\n"
    "                                             silverstone, mirrow, mirrow-drained or crag\n"
    "  uc list | uc dis <class> [event|@hexoffset|all]   list / disassemble usecode classes\n"
    "  uc run <map> <x> <y> <look|use|hatch|N> [cut=Z] [png=out.png] [answers\u2026]\n"
    "                                             run an event on the item under a screen point\n"
    "                                             (`s <shape>` / `id <id>` instead of x y picks by "
    "shape or id)\n"
    "  uc smoke <map>                             look at and use every scripted item, hatch every "
    "egg; report "
    "problems\n"
    "  uc live <map> [ticks] [walk=DIR] [at=x,y,z] [save=N] [write=N]\n"
    "                                             play headless: eggs, fast area and scripts run; "
    "prints what happens\n"
    "                                             (write=N saves the result to slot N)\n"
    "  music [name|list] [out.wav] [seconds]      render a song to WAV with a GM SoundFont "
    "($TQ_SOUNDFONT)\n"
    "  sfx list | sfx <n|name> [out.wav]          sound effects (SOUND.FLX)\n"
    "  speech <shape> list | speech <shape> <n> [out.wav]   spoken lines (SOUND/E<shape>.FLX)\n"
    "scale: 1 = original, N = xBRZ N\u00d7 (2\u20136 native), nN = nearest N\u00d7 (e.g. n3)\n"
    "env: UC_TRACE=1 traces every instruction, UC_CALLS=1 every intrinsic call";

// A loadable data folder, for the checks that come after the data load.
const std::string& game_folder() {
  // Both objects are static, so the fixture is written once, on the first call, and the folder
  // stays for the whole test run. The lambda can use `dir` without capturing it for the same
  // reason.
  static const support::TempDir dir;
  static const std::string folder = [] {
    support::write_fixture_game(dir.path());
    return dir.path().string();
  }();
  return folder;
}

// Directories add 0 and regular files 1, so only a change in the number of files shows.
std::size_t files_below(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

// The text has 35 line breaks for 36 lines because the last line ends without one; the error
// report adds it when printing.
TEST(Usage, IsTheExactThirtySixLineText) {
  EXPECT_EQ(cli::usage_text(), kUsage);
  EXPECT_EQ(std::count(cli::usage_text().begin(), cli::usage_text().end(), '\n'), 35);
}

// Asking for help is handled like an error: the usage goes to the error stream behind "Error: ",
// the status is 1 and the standard output stays empty.
TEST(Usage, EndsTheToolWhenArgumentsAreTooFewOrHelpIsAsked) {
  const std::string expected = std::string("Error: ") + kUsage + "\n";
  // A help word counts at any position, even in place of the data folder or deep inside a `uc
  // run`. It also wins over a wrong command: the last case prints the bare usage without the
  // "unknown command" line.
  const Args cases[] = {
      {},
      {"data"},
      {"-h"},
      {"--help"},
      {"data", "-h"},
      {"data", "uc", "run", "40", "-h"},
      {"--help", "info"},
      {"data", "nonsense", "--help"},
  };
  for (const auto& args : cases) {
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 1) << args.size();
    EXPECT_EQ(run.err, expected) << args.size();
    EXPECT_EQ(run.out, "") << args.size();
  }
}

// Near misses are taken as ordinary command words, so they get past the help check and are
// reported as unknown, with the usage in the same message.
TEST(Usage, HelpIsOnlyTheExactWords) {
  for (const char* near : {"-H", "-help", "--help=1", "-hh"}) {
    const ToolRun run = run_tool({game_folder(), near});
    EXPECT_EQ(run.err, std::string("Error: unknown command \"") + near + "\"\n" + kUsage + "\n")
        << near;
  }
}

TEST(Dispatch, AWordOutsideTheTableIsUnknownInItsQuotedForm) {
  struct Case {
    const char* word;
    const char* quoted;
  };
  // Command words are matched with their case, so "Map" is unknown. Quotes and tabs are escaped in
  // the message, which keeps it on one line and makes an empty word visible. "list" has a meaning
  // after some commands but is no command itself.
  const Case cases[] = {
      {"Map", "\"Map\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"tab\there", "\"tab\\there\""},
      {"list", "\"list\""},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool({game_folder(), c.word});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("Error: unknown command ") + c.quoted + "\n" + kUsage + "\n")
        << c.word;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Dispatch, EveryCommandWordOfTheUsageReachesItsOwnHandler) {
  // A word is never an unknown command, and every one has its handler.
  // Exports write into the current folder, so the run happens in a scratch one.
  support::TempDir scratch;
  // The current folder belongs to the whole process, so it is put back at the end; otherwise later
  // tests would run in the scratch folder. The checks in between are EXPECTs, which do not leave
  // the test early and skip that step.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  const std::size_t files = files_below(game_folder());
  const char* const words[] = {"uc",    "info", "map",   "items", "eggs",  "avatar", "weapons",
                               "saves", "kit",  "shape", "sheet", "anim",  "fonts",  "cursors",
                               "gumps", "film", "music", "sfx",   "speech"};
  // "list" is no sensible argument for many of these commands, so they may fail. Only the two
  // messages that would mean a missing handler are ruled out, and the status is not checked.
  for (const char* word : words) {
    const ToolRun run = run_tool({game_folder(), word, "list"});
    EXPECT_EQ(run.err.find("unknown command"), std::string::npos) << word;
    EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << word;
  }
  // These four need no further arguments, so they must succeed and print something.
  for (const char* word : {"info", "avatar", "weapons", "saves"}) {
    const ToolRun run = run_tool({game_folder(), word});
    EXPECT_EQ(run.status, 0) << word << run.err;
    EXPECT_NE(run.out, "") << word;
  }
  // Compared with the count taken before the runs: no command may add files to the data folder or
  // remove them, since other tests use it too.
  EXPECT_EQ(files_below(game_folder()), files);
  std::filesystem::current_path(previous);
}

// The one word "all" at index 3 becomes the four words "c c all all", so everything after it moves
// up by three places: the scale goes from index 4 to 7, where the long form has it. Nothing else
// is rewritten, including a line already in the long form, whose "all" words stand further on.
TEST(MapAll, IsRewrittenIntoTheCentredWholeMapForm) {
  EXPECT_EQ(cli::expand_map_all({"d", "map", "5", "all", "2", "out.png"}),
            (Args{"d", "map", "5", "c", "c", "all", "all", "2", "out.png"}));
  EXPECT_EQ(cli::expand_map_all({"d", "map", "3", "all"}),
            (Args{"d", "map", "3", "c", "c", "all", "all"}));
  const Args unchanged[] = {
      {"d", "map", "3", "c", "c", "all", "all"},
      {"d", "map", "3"},
      {"d", "Map", "3", "all"},
      {"d", "map", "3", "ALL"},
      {"d", "sheet", "3", "all"},
  };
  for (const auto& args : unchanged) EXPECT_EQ(cli::expand_map_all(args), args);
}

// The message added last is the outermost and becomes the headline. A single cause is printed
// without a number, and two or more are numbered from 0, starting with the one nearest the
// headline.
TEST(ErrorReport, PrintsTheCausesUnderTheOutermostMessage) {
  EXPECT_EQ(cli::error_report(Error("shape 9 out of range")), "Error: shape 9 out of range\n");
  EXPECT_EQ(cli::error_report(Error("invalid digit found in string").context("from=N")),
            "Error: from=N\n\nCaused by:\n    invalid digit found in string\n");
  EXPECT_EQ(cli::error_report(Error("c").context("b").context("a")),
            "Error: a\n\nCaused by:\n    0: b\n    1: c\n");
  Error deep("innermost");
  // Eleven contexts around one error give the headline "level 0" and eleven causes, numbered 0 to
  // 10. That is just enough to reach two digits and show that the numbers are aligned on the
  // right, with "9:" set one column further in than "10:".
  for (int i = 10; i >= 0; --i) {
    Error outer = std::move(deep).context("level " + std::to_string(i));
    deep = std::move(outer);
  }
  const std::string report = cli::error_report(deep);
  EXPECT_NE(report.find("\n    9: level 10\n   10: innermost\n"), std::string::npos) << report;
}

// Later lines start below the text of the first one: 4 spaces in without a number, 7 when "1: "
// stands in front.
TEST(ErrorReport, KeepsTheLaterLinesOfACauseUnderItsFirst) {
  EXPECT_EQ(cli::error_report(Error("one\ntwo").context("outer")),
            "Error: outer\n\nCaused by:\n    one\n    two\n");
  EXPECT_EQ(cli::error_report(Error("one\ntwo").context("middle").context("outer")),
            "Error: outer\n\nCaused by:\n    0: middle\n    1: one\n       two\n");
}

// The folder appears twice because two layers name it: the context added by `load_failure` and the
// loader's own message, which `DataError` opens with "bad data: ". No data is loaded here.
TEST(ErrorReport, ALoadFailureNamesTheFolderThenTheLoadsMessage) {
  const Error error = cli::load_failure("/games/tq", DataError::bad("missing STATIC in /games/tq"));
  EXPECT_EQ(cli::error_report(error),
            "Error: loading data from /games/tq\n\nCaused by:\n    bad data: missing STATIC in "
            "/games/tq\n");
}

// A standard output on a full disk: every byte is refused.
class FullBuffer : public std::streambuf {
 protected:
  // The buffer has no space of its own, so every character written arrives here. Returning
  // end-of-file makes the stream mark itself as bad; it throws nothing, so the tool has to look at
  // the stream's state to notice.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// `info` itself succeeds on this folder, as the dispatch test shows, so the status 1 comes from
// the failed output alone.
TEST(ExitStatus, IsOneWhenTheStandardOutputCannotBeWritten) {
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(cli::main({game_folder(), "info"}, out, err), 1);
  EXPECT_EQ(err.str(), "Error: cannot write the standard output\n");
}

// The empty word must be kept, as dropping it would shift every later position. This array has no
// closing null pointer, so the count is what ends the list; a count of 1 leaves only the program
// path and gives no arguments.
TEST(Arguments, AreTheTextsAfterTheProgramPath) {
  const char* argv[] = {"/usr/bin/tqtool", "data", "", "map"};
  EXPECT_EQ(cli::args(4, argv), (Args{"data", "", "map"}));
  EXPECT_EQ(cli::args(1, argv), Args{});
}

}  // namespace
