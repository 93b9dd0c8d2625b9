// The tool's script runs: one event followed tick by tick with every
// question, bark and readable answered at once, and the smoke run over every
// scripted item of a map.

#include "tqtool/src/uc_run.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/fixture_game.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqtool/src/uc_script.hpp"

namespace {

namespace fs = std::filesystem;
using support::run_tool;
using support::TempDir;
using support::ToolRun;

// Event texts are raw bytes, so the helper copies exactly the characters of the view, without a
// terminating zero.
Bytes uc_run_text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The demo game as it is written, its own classes on the shapes of map 0.
class DemoGame : public support::FixtureGameSuite {};

// The words after the event name serve both as options and as answers. Neither cut=40 nor png is
// an unsigned number, so the answers left are 2 and 0: index 2 of the first question is "leave",
// index 0 of the second is "now". A bare png without "=" writes no picture, which is why no
// "wrote" line is expected. The closing line reports the item's new shape and frame, frame 0
// having become 1.
TEST_F(DemoGame, TheDoorAsksTwiceTakesTheNumberedAnswersAndStandsOpen) {
  const ToolRun r = run({"uc", "run", "0", "s", "19", "use", "cut=40", "2", "png", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "item 269: shape 19 (Door) frame 0 at (420, 300, 0)\n"
            "started pid 1\n"
            "[t0] ask [\"open\", \"knock\", \"leave\"] -> Some(\"leave\")\n"
            "[t1] ask [\"now\", \"later\"] -> Some(\"now\")\n"
            "all processes done after 2 ticks\n"
            "item 269 is now Some((19, 1))\n");
}

TEST_F(DemoGame, EachDemoClassPrintsWhatAPlayerWouldSee) {
  struct Case {
    std::vector<std::string> words;
    std::string out;
  };
  // Items are chosen by shape (s) or by item number (id), and events by name, by number or with a
  // leading plus. The sword's row gives no event and gets event 0, look. The last row ends after
  // the item line with no process started, because that shape has no code for hatch.
  const Case cases[] = {
      {{"s", "6", "use"},
       "item 270: shape 6 (Strongbox) frame 0 at (700, 700, 0)\nstarted pid 1\n"
       "[t0] open window 12 for 270\n[t0] 270 says: It creaks open.\n"
       "all processes done after 0 ticks\n"},
      {{"id", "294", "look"},
       "item 294: shape 7 (Satchel) frame 0 at (8, 8, 0)\nstarted pid 1\n"
       "[t0] read Scroll: Meet me at the fountain.\nall processes done after 0 ticks\n"},
      {{"s", "14"},
       "item 271: shape 14 (Sword) frame 0 at (500, 480, 0)\nstarted pid 1\n"
       "[t0] read Book: The Blade of Mirrow\nall processes done after 0 ticks\n"},
      {{"s", "8", "1"},
       "item 273: shape 8 (Purse) frame 2 at (330, 230, 0)\nstarted pid 1\n"
       "[t0] slider: 10\nall processes done after 1 ticks\n"},
      {{"s", "12", "use"},
       "item 267: shape 12 (Torch) frame 0 at (320, 320, 8)\nstarted pid 1\n"
       "[t0] music 4\n[t0] sfx 5 at 0\n[t0] stop sfx 5 at Some(0)\n"
       "all processes done after 0 ticks\n"},
      {{"id", "2", "+0"},
       "item 2: shape 3 (Bell) frame 2 at (360, 360, 0)\nstarted pid 1\n"
       "all processes done after 0 ticks\n"},
      {{"id", "1", "use"},
       "item 1: shape 2 (Keeper) frame 4 at (600, 640, 0)\nstarted pid 1\n"
       "[t0] open window 1 for 1\nall processes done after 0 ticks\n"},
      {{"id", "1", "hatch"}, "item 1: shape 2 (Keeper) frame 4 at (600, 640, 0)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"uc", "run", "0"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolRun r = run(words);
    // The status is not compared in this loop, as the last row does not start a script. The shape
    // or item number in words[1] tells which row failed.
    EXPECT_EQ(r.out, c.out) << c.words[1];
  }
}

// The last bark, 73, comes from the machine's random numbers. It can stand in the expected text
// only because a new machine begins the same sequence on each run, so a change to the seed or to
// the generator shows up here. The -32768 covers the lowest signed 16-bit number turned into text.
TEST_F(DemoGame, TheKeysTagBarksNumbersAsTextAndTheFirstRandomNumberOfANewMachine) {
  const ToolRun r = run({"uc", "run", "0", "s", "21", "look"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "item 276: shape 21 (Tally) frame 0 at (710, 650, 0)\n"
            "started pid 1\n"
            "[t0] 276 says: -32768\n"
            "[t0] 276 says: -7\n"
            "[t0] 276 says: 0\n"
            "[t0] 276 says: 73\n"
            "all processes done after 0 ticks\n");
}

// Here the first two numbers are a screen point, not an item, and the event follows them. The two
// ones after it are answers: index 1 of each question, "knock" and then "later".
TEST_F(DemoGame, PicksTheTopmostItemUnderAScreenPoint) {
  // The door at (420, 300, 0) stands at screen (30, 89); its picture reaches up.
  const ToolRun r = run({"uc", "run", "0", "30", "85", "use", "1", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The 52 characters are the whole item line, its line break and the first letter of the next
  // line. That "s" belongs to "started", so the check also shows that the script was begun.
  EXPECT_EQ(r.out.substr(0, 52), "item 269: shape 19 (Door) frame 0 at (420, 300, 0)\ns");
  EXPECT_NE(r.out.find("-> Some(\"knock\")\n[t1] ask [\"now\", \"later\"] -> Some(\"later\")"),
            std::string::npos)
      << r.out;
}

// With a script that does not finish, the run gives up after its tick limit and leaves out the
// "all processes done" line. That is not an error: the status stays 0 and the picture is still
// written.
TEST_F(DemoGame, ARunThatNeverEndsStopsAfterItsTicksAndStillDrawsAndReports) {
  TempDir out;
  const fs::path png = out.path() / "fountain.png";
  const ToolRun r = run({"uc", "run", "0", "s", "17", "use", "png=" + png.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "item 268: shape 17 (Fountain) frame 0 at (200, 360, 0)\n"
            "started pid 1\n"
            "wrote " +
                png.string() + " (640x480)\n");
  // The picture is decoded again instead of trusting the printed size. The assertion stops the
  // test here if reading failed, since the lines below dereference the result.
  const auto picture = support::read_png_file(png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 640u);
  EXPECT_EQ(picture->height, 480u);
  // The fountain is drawn about the picture's centre, twice as large.
  std::size_t drawn = 0;
  // The window is 120 by 100 pixels around the centre (320, 240), 12000 pixels in all, of which
  // more than 1000 must not be black. The threshold leaves room for the picture's outline and for
  // whichever frame the endless animation has reached.
  for (std::size_t y = 200; y < 300; ++y) {
    for (std::size_t x = 260; x < 380; ++x) {
      // Four bytes make a pixel, row after row. Only red, green and blue are added up; alpha is
      // left out because an opaque black pixel would otherwise count as drawn.
      const std::size_t at = (y * 640 + x) * 4;
      if (picture->rgba[at] + picture->rgba[at + 1] + picture->rgba[at + 2] != 0) ++drawn;
    }
  }
  EXPECT_GT(drawn, 1000u);
}

// A script still alive at 1500 ticks is named with its item and event, counted, and left behind so
// that the smoke run goes on; the status remains 0. The totals depend on the items and scripts of
// map 0, so adding a scripted item to the demo changes them. Nothing after "unimplemented:" means
// that no script called an intrinsic the engine lacks, but the space before the line break is
// still printed.
TEST_F(DemoGame, SmokeCountsTheRunsBarksAndReadablesAndTheOneThatNeverEnds) {
  const ToolRun r = run({"uc", "smoke", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "still running after 1500 ticks: item 268 shape 17 (Fountain) event 1\n"
      "map 0: 38 runs, 1 still running, 10 barks/reads\n"  // with the Keeper's and the bag's use
      "unimplemented: \n");
}

TEST_F(DemoGame, RefusesBadArgumentsAndMissingItemsBeforeRunningAnything) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  // The words follow "uc". Numbers are parsed before anything is looked up: 70000 is turned down
  // as not being a number for an item, while 999 parses and fails only when no such item is found.
  // Event names are matched with their case, so "Use" is not "use". Options do not count as
  // missing positions: cut=3 in the place of x is an error, not a default. Map 9 without a point
  // falls back to (0, 0), hence that message.
  const Case cases[] = {
      {{"run", "0", "id", "999"}, "no item 999"},
      {{"run", "0", "id", "3"}, "no item 3"},  // an NPC on another map
      {{"run", "0", "s", "99"}, "no shape 99 near the Avatar"},
      {{"run", "0", "1", "2"}, "nothing at (1, 2)"},
      {{"run", "9"}, "nothing at (0, 0)"},  // a map the game does not have
      {{"run", "0", "cut=3"}, "x must be a number, got cut=3"},
      {{"run", "0", "5", "png=a.png"}, "y must be a number, got png=a.png"},
      {{"run", "0", "id", "-1"}, "id must be a number, got -1"},
      {{"run", "0", "id", "70000"}, "id must be a number, got 70000"},
      {{"run", "0", "s", "x"}, "shape must be a number, got x"},
      {{"run", "map"}, "map must be a number, got map"},
      {{"run", "0", "s", "19", "jump"}, "event must be a number, got jump"},
      {{"run", "0", "s", "19", "Use"}, "event must be a number, got Use"},
      {{"run", "0", "s", "19", "use", "cut=top"}, "cut must be a number, got top"},
      {{"smoke", "9"}, "no map 9 in FIXED.DAT"},
      {{"smoke"}, "no map 40 in FIXED.DAT"},  // the default
      {{"smoke", "-1"}, "map must be a number, got -1"},
      {{"smoke", "cut=3"}, "map must be a number, got cut=3"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"uc"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolRun r = run(words);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, fmt::format("Error: {}\n", c.message));
    // Empty output shows that the refusal came before the item line, unlike an event without code,
    // which fails after it.
    EXPECT_EQ(r.out, "") << c.message;
  }
}

// The numbers are valid as numbers but lead to no code. The largest, 18446744073709551615, is the
// top of the unsigned 64-bit range and must come back whole in the message; cut down to fewer bits
// it would name a different event.
TEST_F(DemoGame, AnEventWithoutCodeFailsAfterTheItemLineWithoutTicking) {
  for (const char* event : {"hatch", "31", "32", "18446744073709551615"}) {
    const ToolRun r = run({"uc", "run", "0", "s", "19", event});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "item 269: shape 19 (Door) frame 0 at (420, 300, 0)\n");
    // The message gives the event's number even when a name was typed, and hatch is event 7.
    const std::string number = std::string(event) == "hatch" ? "7" : event;
    EXPECT_EQ(r.err, fmt::format("Error: no handler for event {}\n", number));
  }
}

// The script runs to its end before the picture is written, so the run's lines are already in the
// output when the write fails. The command then ends with status 1 and an error that contains the
// path.
TEST_F(DemoGame, APictureThatCannotBeWrittenIsTheCommandsError) {
  const ToolRun r =
      run({"uc", "run", "0", "s", "12", "use", "png=" + (folder() / "no/such/dir/x.png").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/such/dir/x.png"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("all processes done after 0 ticks\n"), std::string::npos);
}

// A game of its own scripts: an egg with a look and a hatch, a gate that asks
// three times and once with no answers, and a rusty key that calls what the
// engine lacks and then fails.
constexpr std::string_view kScripts = R"(
  class Omen 10           ; the glob egg's shape: an egg is only hatched
  event 0
    init 0
    push str "looked"
    push.d bp 6
    calli 6 0x49
    end
  event 7
    init 0
    push str "hatched"
    push.d bp 6
    calli 6 0x49
    end
  class Gate 19
  event 0
    init 0
    create list 2 0
    push.d bp 6
    calli 6 0x4A
    end
  event 1
    init 0
    push str "a"
    push str "b"
    push str "c"
    create list 2 3
    push.d bp 6
    calli 6 0x4A
    push pid
    push ret.w
    implies
    suspend
    push str "d"
    push str "e"
    create list 2 2
    push.d bp 6
    calli 6 0x4A
    push pid
    push ret.w
    implies
    suspend
    push str "f"
    push str "g"
    create list 2 2
    push.d bp 6
    calli 6 0x4A
    end
  class Rusty 21
  event 0
    init 0
    calli 0 0x3B
    calli 0 0x17
    calli 0 0x3B
    op 0x04
    end
)";

// Runs the same fixture game with the scripts above in place of its own, so the items and their
// positions stay those of the demo tests while the class names and behaviour differ.
class OwnScripts : public support::FixtureGameSuite {
 public:
  // This static function hides the base's one of the same name, so the base has to be called by
  // hand. It must come first: it prepares the game folder into which the archive is then written.
  static void SetUpTestSuite() {
    FixtureGameSuite::SetUpTestSuite();
    support::write_file(folder() / "usecode" / "eusecode.flx", support::assemble(kScripts).archive);
  }
};

TEST(Smoke, OnAMapWithoutScriptsPrintsZerosAndAnEmptyTally) {
  TempDir dir;
  support::write_fixture_game(dir.path());
  // The one class belongs to shape 500, which no item of map 0 has. The smoke run therefore finds
  // nothing to start and must still print its totals and succeed.
  support::write_file(dir.path() / "usecode" / "eusecode.flx",
                      support::assemble("class Nobody 500\nevent 0\n  end\n").archive);
  const ToolRun r = run_tool(dir.path(), {"uc", "smoke", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "map 0: 0 runs, 0 still running, 0 barks/reads\nunimplemented: \n");
}

TEST_F(OwnScripts, AnswersComeFromTheListInOrderClampedThenTheFirstAnswer) {
  struct Case {
    std::vector<std::string> answers;
    // The texts expected for the three questions, in the order in which the script asks them.
    const char* picks[3];
  };
  // In the second row cut=1 and walk=2 are skipped, leaving 9, 1 and 1. The 9 is clamped to the
  // last index, 2, and gives "c"; the ones give "e" and "g". In the last row -1 and x are skipped,
  // so the 1 answers the first question with "b". Once the numbers are used up, each further
  // question gets index 0, as the row without answers shows from the start.
  const Case cases[] = {
      {{"2", "0"}, {"c", "d", "f"}},
      {{"9", "cut=1", "1", "walk=2", "+1"}, {"c", "e", "g"}},
      {{}, {"a", "d", "f"}},
      {{"-1", "x", "1"}, {"b", "d", "f"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"uc", "run", "0", "s", "19", "use"};
    words.insert(words.end(), c.answers.begin(), c.answers.end());
    const ToolRun r = run(words);
    EXPECT_EQ(r.status, 0) << r.err;
    // The questions fall on ticks 0, 1 and 2 because the script suspends after each of the first
    // two until it is answered. Answering at once still costs one tick before the script goes on.
    EXPECT_EQ(r.out, fmt::format("item 269: shape 19 (Gate) frame 0 at (420, 300, 0)\n"
                                 "started pid 1\n"
                                 "[t0] ask [\"a\", \"b\", \"c\"] -> Some(\"{}\")\n"
                                 "[t1] ask [\"d\", \"e\"] -> Some(\"{}\")\n"
                                 "[t2] ask [\"f\", \"g\"] -> Some(\"{}\")\n"
                                 "all processes done after 2 ticks\n",
                                 c.picks[0], c.picks[1], c.picks[2]));
  }
}

// The look event asks with an empty list. The answer 3 has no last index to be clamped to, so
// nothing is chosen, and the run must end normally rather than read past the list.
TEST_F(OwnScripts, AQuestionWithoutAnswersShowsNone) {
  const ToolRun r = run({"uc", "run", "0", "s", "19", "look", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "item 269: shape 19 (Gate) frame 0 at (420, 300, 0)\nstarted pid 1\n"
            "[t0] ask [] -> None\nall processes done after 0 ticks\n");
}

// The script calls 0x3B, 0x17 and 0x3B again and then meets an opcode that the machine does not
// have. The tally is sorted by number, not by the order of the calls, and repeated calls add up. A
// single run still ends with status 0 and does not mention the script error.
TEST_F(OwnScripts, MissingIntrinsicsAreTalliedInOrderAndScriptErrorsCounted) {
  const ToolRun one = run({"uc", "run", "0", "s", "21"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out,
            "item 276: shape 21 (Rusty) frame 0 at (710, 650, 0)\nstarted pid 1\n"
            "all processes done after 0 ticks\n"
            "unimplemented intrinsics: 0x017×1 0x03b×2\n");
  // The smoke run gathers the tallies of its scripts and, unlike the single run, prints a count of
  // script errors. The one bark is the egg's "hatched"; the gate's questions are not counted as
  // barks or reads.
  const ToolRun smoke = run({"uc", "smoke", "0"});
  EXPECT_EQ(smoke.status, 0) << smoke.err;
  // The egg is hatched, not looked at; the gate is looked at and used, the
  // key in the world looked at; the key inside the chest is off the map and
  // not tried.
  EXPECT_EQ(smoke.out,
            "map 0: 4 runs, 0 still running, 1 barks/reads\n"
            "script errors: 1\n"
            "unimplemented: 0x017×1 0x03b×2\n");
}

// Numbers are padded to three hex digits, so 10 becomes 0x00a, and wider ones keep all their
// digits, as 0x1234 does. The pairs are given out of order and come out ascending. No pairs give
// an empty text.
TEST(UcForms, TheUnimplementedTextListsEachNumberInHexWithItsCount) {
  EXPECT_EQ(uc::unimplemented_text({}), "");
  EXPECT_EQ(uc::unimplemented_text({{10, 1}}), "0x00a×1");
  EXPECT_EQ(uc::unimplemented_text({{0x4C, 2}, {0x17, 1}, {0x1234, 70000}}),
            "0x017×1 0x04c×2 0x1234×70000");
}

// An argument counts only if the whole of it is a number: one leading plus is allowed, a minus, a
// space or an exponent is not. 18446744073709551615 is the largest 64-bit value and is kept; one
// more is dropped instead of wrapping or being clamped. What is dropped leaves no gap, so later
// numbers move up to earlier questions.
TEST(UcForms, AnswerNumbersKeepOnlyUnsignedDecimalArguments) {
  const std::vector<std::string> args = {"2",
                                         "+7",
                                         "cut=5",
                                         "",
                                         "+",
                                         "-1",
                                         "png=3.png",
                                         "0",
                                         "18446744073709551615",
                                         "18446744073709551616",
                                         "1e3",
                                         " 4",
                                         "007"};
  EXPECT_EQ(uc::answer_numbers(args),
            (std::vector<std::uint64_t>{2, 7, 0, 18446744073709551615u, 7}));
}

// A World of map 0 of the demo game with its machine, for the rules that
// the tool's output does not show.
class ScriptRunRules : public DemoGame {
 protected:
  // Each test loads its own world, so removing items or adding processes in one test does not
  // reach the next.
  void SetUp() override {
    data_ = std::make_unique<cli::LoadedData>(*cli::load_data(folder().string()));
    view_ = std::make_unique<WorldData>(data_->game);
    file_ = std::make_unique<UsecodeFile>(*usecode::load(folder()));
    auto w = world::load_map(data_->game, *view_, 0);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests do not meet an
    // empty run_.
    ASSERT_TRUE(w);
    // The loaded world is moved into the run. From here on it is reached through run_->world(),
    // not through w.
    run_ = std::make_unique<uc::ScriptRun>(data_->game, *view_, *file_, std::move(*w));
  }

  // The order of these members matters: they are destroyed from last to first, so run_ goes before
  // the file, the view and the game data it was built from.
  std::unique_ptr<cli::LoadedData> data_;
  std::unique_ptr<WorldData> view_;
  std::unique_ptr<UsecodeFile> file_;
  std::unique_ptr<uc::ScriptRun> run_;
};

// One step takes the whole request queue, but only some kinds end the process that waits for them.
// The BringHere request is dropped too, yet its process stays alive, so a live count of 1 is what
// remains of the four.
TEST_F(ScriptRunRules, OnlyCameraScrollsLaunchesAndSpritesFinishTheirWaitingProcess) {
  UsecodeVm& m = run_->machine();
  std::vector<std::uint16_t> pids;
  // The four processes have empty native bodies. Each request below carries the pid of one of
  // them, so whichever is finished afterwards was finished by its request.
  for (int i = 0; i < 4; ++i) pids.push_back(procs::insert(m, std::nullopt, NativeBody{}, 0, 0));
  requests::append(m.requests, ScriptRequest::CameraScroll{pids[0], {}});
  requests::append(m.requests, ScriptRequest::Launch{0, pids[1], 0, 0, 0, 0});
  requests::append(m.requests, ScriptRequest::Sprite{pids[2], 1, 0, 0, 1, 1, {}});
  requests::append(m.requests, ScriptRequest::BringHere{1, pids[3], {}});
  EXPECT_TRUE(run_->step().empty());
  EXPECT_TRUE(m.requests.empty());
  EXPECT_EQ(vm::live_count(m), 1u);
  // This must stop the test on failure, because the next line dereferences the same lookup.
  ASSERT_NE(vm::find(m, pids[3]), nullptr);
  EXPECT_FALSE(vm::find(m, pids[3])->finished);
}

// The distance is the sum of the differences on both axes. From (600, 640) item 270 is 100 + 60 =
// 160 away and item 261 is 344 + 384 = 728 away, so 270 wins.
TEST_F(ScriptRunRules, TheNearestItemOfAShapeWinsAndTiesGoToTheFirstListed) {
  const World& w = run_->world();
  const std::vector<ItemNumber> chests = {261, 270};  // (256, 256) and (700, 700)
  EXPECT_EQ(uc::nearest_of_shape(chests, w, 6, 600, 640), 270);
  EXPECT_EQ(uc::nearest_of_shape(chests, w, 6, 0, 0), 261);
  EXPECT_EQ(uc::nearest_of_shape(chests, w, 6, 478, 478), 261);  // 444 both ways
  // With the list turned round the same tie goes to 270: the place in the list decides, not the
  // lower item number.
  const std::vector<ItemNumber> reversed = {270, 261};
  EXPECT_EQ(uc::nearest_of_shape(reversed, w, 6, 478, 478), 270);
  EXPECT_EQ(uc::nearest_of_shape(chests, w, 7, 0, 0), std::nullopt);
  // Number 999 names no item in this world. It is passed over and the search goes on to 270.
  EXPECT_EQ(uc::nearest_of_shape(std::vector<ItemNumber>{999, 270}, w, 6, 0, 0), 270);
}

// Item 1, which a run by number finds on this map at (600, 640, 0), is not among the positions;
// item 2 is the sole entry. Once it is removed from the world its position must go as well, so a
// removed NPC leaves no stale point behind.
TEST_F(ScriptRunRules, NpcPositionsHoldTheLiveOnMapNpcsOnly) {
  World& w = run_->world();
  EXPECT_EQ(uc::npc_positions(w), (std::map<std::uint16_t, WorldPoint>{{2, {360, 360, 0}}}));
  world::remove_item(w, 2);
  EXPECT_TRUE(uc::npc_positions(w).empty());
}

TEST(UcEventLines, EveryKindPrintsItsLineLedByTheTick) {
  struct Case {
    GameEvent event;
    // The index of the picked answer. It matters for a question; the other rows pass 0.
    std::size_t chosen;
    const char* line;
  };
  // The slider's 0xFFF6 is read as a signed 16-bit number: 65526 - 65536 = -10. Barks are printed
  // as they are, with their own quotes and line breaks, while a question's texts are quoted and
  // escaped. A sound whose first field is 1 gets "(loop)". StopSound's second field decides
  // whether its item is named: with 0 the line says None although 300 is given. An ItemSound
  // yields an empty line, so nothing is printed for it.
  const Case cases[] = {
      {{GameEvent::OpenGump{300, 12}}, 0, "[t5] open window 12 for 300\n"},
      {{GameEvent::CloseGump{300}}, 0, "[t5] close window of 300\n"},
      {{GameEvent::CloseAllGumps{}}, 0, "[t5] close every item window\n"},
      {{GameEvent::Slider{3, 0xFFF6, 100, 5}}, 0, "[t5] slider: -10\n"},
      {{GameEvent::Bark{3, 666, uc_run_text(" Hi \"you\"\n")}},
       0,
       "[t5] 666 says:  Hi \"you\"\n\n"},
      {{GameEvent::Ask{3, 300, {uc_run_text("y\"es"), uc_run_text("n\\o")}}},
       1,
       "[t5] ask [\"y\\\"es\", \"n\\\\o\"] -> Some(\"n\\\\o\")\n"},
      {{GameEvent::Ask{3, 300, {}}}, 0, "[t5] ask [] -> None\n"},
      {{GameEvent::Readable{2, 3, 300, 9, uc_run_text("R.I.P.")}}, 0, "[t5] read Grave: R.I.P.\n"},
      {{GameEvent::Readable{3, 3, 300, 9, uc_run_text("Inn")}}, 0, "[t5] read Plaque: Inn\n"},
      {{GameEvent::Music{7}}, 0, "[t5] music 7\n"},
      {{GameEvent::Sound{0, 20, 300}}, 0, "[t5] sfx 20 at 300\n"},
      {{GameEvent::Sound{1, 20, 300}}, 0, "[t5] sfx 20 at 300 (loop)\n"},
      {{GameEvent::ItemSound{1, 20, 300}}, 0, ""},
      {{GameEvent::StopSound{20, 1, 300}}, 0, "[t5] stop sfx 20 at Some(300)\n"},
      {{GameEvent::StopSound{20, 0, 300}}, 0, "[t5] stop sfx 20 at None\n"},
      {{GameEvent::SoundVolume{128, 20}}, 0, "[t5] sfx 20 volume 128\n"},
      {{GameEvent::Target{3}}, 0, "[t5] target (declined)\n"},
      {{GameEvent::Endgame{}}, 0, "[t5] the ending film\n"},
      {{GameEvent::EnemyDefeated{}}, 0, "[t5] victory fanfare\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uc::event_line(5, c.event, c.chosen), c.line) << int(c.event.kind());
  }
}

}  // namespace
