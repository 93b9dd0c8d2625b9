/*
 * Checks how the game's folder is found. A folder from the command line is taken as it is;
 * otherwise the remembered one is tried, then the folders near the program, and last the player is
 * asked through zenity until a pick holds the game, the dialog is cancelled or something fails. A
 * good pick is written to the settings. The fixture points the home, settings and PATH variables
 * into a temporary folder, and a shell script plays zenity and records each run for the checks.
 */
#include "tqview/src/platform/game_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/recording_boxes.hpp"
#include "tqview/src/platform/settings.hpp"

namespace {

namespace fs = std::filesystem;
using support::ScopedEnv;

// A cancelled dialog gives exactly this text; a missing or failing one adds its reason after a
// colon.
constexpr std::string_view kNotFound =
    "couldn't find Talvex Q's files (STATIC/TQSHAPES.FLX); pass the game folder, e.g. tqview "
    "~/Games/TQ";

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// the same to the callers.
std::string read_text(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Only the presence of the shapes file marks a folder as the game; its content plays no part.
// Callers vary the letter case of the path to show that the search ignores it.
void make_game(const fs::path& folder, std::string_view shapes = "STATIC/TQSHAPES.FLX") {
  support::write_file(folder / shapes, std::string_view("shapes"));
}

// A stand-in for the desktop's folder picker, first on PATH. Each run gives
// the next answer: the text it prints and its exit status; past the last
// answer it cancels. It keeps the arguments of each run.
class FakeZenity {
 public:
  struct Answer {
    std::string output;
    int status = 0;
  };

  // Answers are numbered from 1, because the script raises its count before using it.
  FakeZenity(const fs::path& dir, const std::vector<Answer>& answers) : dir_(dir) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      support::write_file(dir_ / fmt("out", i + 1), answers[i].output);
      support::write_file(dir_ / fmt("status", i + 1), std::to_string(answers[i].status));
    }
    // Resets the count, so a new fake over the same folder starts again at run 1 and writes over
    // the old arguments.
    support::write_file(dir_ / "count", std::string_view("0"));
    const fs::path script = dir_ / "bin/zenity";
    // The folder stands between single quotes in the script, so its path may hold spaces but no
    // single quote. The arguments are written before the status is looked up, so a run that
    // cancels keeps them too. A run without a status file exits with 1, which is how the answers
    // come to an end.
    support::write_file(script,
                        "#!/bin/sh\n"
                        "dir='" +
                            dir_.string() +
                            "'\n"
                            "n=$(($(cat \"$dir/count\") + 1)); echo $n > \"$dir/count\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args$n\"\n"
                            "[ -f \"$dir/status$n\" ] || exit 1\n"
                            "cat \"$dir/out$n\"\n"
                            "exit $(cat \"$dir/status$n\")\n");
    // Without the execute permission the script couldn't be started through PATH.
    fs::permissions(script, fs::perms::owner_all);
  }

  // The fake's folder comes first so that it wins over an installed zenity; the system folders
  // must follow because the script itself calls cat.
  std::string path_variable() const { return (dir_ / "bin").string() + ":/usr/bin:/bin"; }
  int runs() const { return std::stoi(read_text(dir_ / "count")); }
  std::string arguments(int run) const { return read_text(dir_ / fmt("args", run)); }

 private:
  static std::string fmt(const char* name, std::size_t n) { return name + std::to_string(n); }
  fs::path dir_;
};

// A player's machine: a home, a settings folder and a PATH whose folder
// dialog is the fake one (or, without answers, no dialog at all).
class GameFolderSearch : public ::testing::Test {
 protected:
  // Must stay the first member: the ones below build their paths from it, and members are
  // initialised in the order they are declared.
  support::TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};
  ScopedEnv home{"HOME", (dir / "home").c_str()};
  // No test makes this folder, so zenity can't be found until search() puts the fake on PATH.
  ScopedEnv path{"PATH", (dir / "empty").c_str()};
  support::RecordingBoxes boxes;
  fs::path settings_file = dir / "config/veltmoorgate/settings.cfg";

  // Builds a fresh fake each time, so runs() and arguments() speak of the latest search only. PATH
  // names the fake just for the length of the call.
  ErrorResult<fs::path> search(const std::vector<FakeZenity::Answer>& answers,
                               const std::optional<fs::path>& program = std::nullopt) {
    zenity.emplace(dir / "zenity", answers);
    ScopedEnv with_zenity("PATH", zenity->path_variable().c_str());
    return settings::find_game_folder(std::nullopt, boxes, program);
  }

  std::optional<FakeZenity> zenity;
};

TEST_F(GameFolderSearch, ReturnsTheCommandLineFolderUntested) {
  const auto found = settings::find_game_folder("/no/such/folder", boxes, std::nullopt);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, fs::path("/no/such/folder"));
}

TEST_F(GameFolderSearch, TakesTheRememberedFolderOrItsTqSubFolder) {
  make_game(dir / "games/one/tq", "static/TqShapes.flx");
  settings::Settings s;
  s.data = (dir / "games/one").string();
  settings::save(s);
  // With no answers a dialog would cancel at once, but the run would still be counted; zero runs
  // below show that none was opened.
  const auto found = search({});
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, dir / "games/one/tq");
  EXPECT_EQ(zenity->runs(), 0);
}

TEST_F(GameFolderSearch, LooksInTheProgramsFolderAndThreeOfItsParents) {
  make_game(dir / "game");
  // The program's folder is game/a/b/c, and its third parent is game, which holds the files. From
  // game/a/b/c/d below, the third parent is game/a, one short of it.
  const auto near = search({}, dir / "game/a/b/c/tqview");
  ASSERT_TRUE(near) << near.error().to_string();
  EXPECT_EQ(*near, dir / "game");

  // A stale remembered folder falls through to the search, and one level
  // too deep falls through to the dialog.
  settings::Settings s;
  s.data = (dir / "gone").string();
  settings::save(s);
  const auto deep = search({{"", 1}}, dir / "game/a/b/c/d/tqview");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().to_string(), kNotFound);
  EXPECT_EQ(zenity->runs(), 1);
}

TEST_F(GameFolderSearch, AsksAgainAfterAWrongPickAndRemembersTheRightOne) {
  make_game(dir / "games/two/tq", "Static/tqshapes.FLX");
  settings::Settings s;
  // A setting that has nothing to do with the folder, to show that remembering the pick keeps the
  // rest of the file's settings.
  s.gamma = 2.0f;
  settings::save(s);
  const std::string wrong = (dir / "home").string();
  // Like the real dialog, the fake ends its answer with a line break, which has to be cut off
  // before the path can match a folder.
  const auto found = search({{wrong + "\n"}, {(dir / "games/two").string() + "\n"}});
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, dir / "games/two/tq");

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].level, dialogs::Level::Warning);
  EXPECT_EQ(boxes.shown[0].title, "Not Talvex Q");
  EXPECT_EQ(boxes.shown[0].text, wrong +
                                     " doesn't have Talvex Q's files in it (STATIC, USECODE, "
                                     "SOUND…). Pick the folder the game is installed in.");
  // The slash at the end makes the dialog open inside the home folder instead of marking it in its
  // parent.
  EXPECT_EQ(zenity->arguments(1),
            "--file-selection\n--directory\n"
            "--title=Where is Talvex Q? Pick the game's folder (the one with STATIC in it)\n"
            "--filename=" +
                (dir / "home").string() + "/\n");
  // What is remembered is the folder that really holds the files, with its tq part, not the one
  // picked above it.
  s.data = (dir / "games/two/tq").string();
  EXPECT_EQ(settings::load(), s);
}

TEST_F(GameFolderSearch, StartsTheDialogInTheUserProfileWithoutAHome) {
  ScopedEnv no_home("HOME", nullptr);
  ScopedEnv profile("USERPROFILE", "/users/me");
  ASSERT_FALSE(search({{"", 1}}));
  EXPECT_NE(zenity->arguments(1).find("\n--filename=/users/me/\n"), std::string::npos);

  ScopedEnv no_profile("USERPROFILE", nullptr);
  ASSERT_FALSE(search({{"", 1}}));
  // The fake was built anew for the second search, so run 1 is that search's. With neither
  // variable set the option is left out altogether, not passed empty.
  EXPECT_EQ(zenity->arguments(1).find("--filename"), std::string::npos);
}

TEST_F(GameFolderSearch, FailsWithoutWritingWhenTheDialogIsCancelled) {
  const auto found = search({{"", 1}});
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().to_string(), kNotFound);
  EXPECT_FALSE(fs::exists(settings_file));
}

TEST_F(GameFolderSearch, ExplainsAMissingOrFailingDialog) {
  // Called directly and not through search(), so PATH still names the empty folder.
  const auto missing = settings::find_game_folder(std::nullopt, boxes, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(),
            std::string(kNotFound) + ": can't open the folder dialog: zenity is not installed");

  // Status 1 means cancelled and adds nothing to the message; another status, such as this 5,
  // counts as a failure and is named.
  const auto failed = search({{"", 5}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(),
            std::string(kNotFound) + ": the folder dialog failed with exit status 5");
}

// Without a box the refusal would go unsaid and the dialog open again and
// again: the search ends with the refusal and why no box showed.
TEST_F(GameFolderSearch, EndsWithTheRefusalWhenItsBoxCannotBeShown) {
  boxes.refusal = "no display";
  const std::string wrong = (dir / "home").string();
  // The second answer is there to stay unused: a single run shows that the search ended and didn't
  // ask again.
  const auto found = search({{wrong + "\n"}, {wrong + "\n"}});
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().to_string(),
            wrong +
                " doesn't have Talvex Q's files in it (STATIC, USECODE, SOUND…). Pick the folder "
                "the game is installed in.: no display");
  EXPECT_EQ(zenity->runs(), 1);
  EXPECT_FALSE(fs::exists(settings_file));
}

// A name with a line break would add lines of its own to the settings file,
// so such a pick is refused even when it holds the game, and asked again.
TEST_F(GameFolderSearch, RefusesAPickWithALineBreakInItsName) {
  const fs::path odd = dir / "games/odd\nversion = 1";
  make_game(odd);
  make_game(dir / "games/plain");
  settings::Settings s;
  s.data = (dir / "old").string();
  settings::save(s);
  // Only the dialog's own line break at the end may be cut off. The one inside the name has to
  // survive, since it is what gets the pick refused, and the box shows the name whole.
  const auto found = search({{odd.string() + "\n"}, {(dir / "games/plain").string() + "\n"}});
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, dir / "games/plain");
  EXPECT_EQ(zenity->runs(), 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].level, dialogs::Level::Warning);
  EXPECT_EQ(boxes.shown[0].title, "Not Talvex Q");
  EXPECT_EQ(boxes.shown[0].text, odd.string() +
                                     " has a line break in its name, which the settings file "
                                     "can't keep. Rename the folder, or pass it on the command "
                                     "line.");
  s.data = (dir / "games/plain").string();
  EXPECT_EQ(settings::load(), s);
  // The raw text is compared as well, so a stray line would show even if loading passed over it.
  EXPECT_EQ(read_text(settings_file), settings::format(s));
}

TEST_F(GameFolderSearch, RefusesACarriageReturnAndFailsWhenThenCancelled) {
  const fs::path odd = dir / "games/odd\rname";
  make_game(odd);
  // There is one answer only: after the refusal the dialog runs again, finds no status file and
  // cancels.
  const auto found = search({{odd.string() + "\n"}});
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().to_string(), kNotFound);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(fs::exists(settings_file));
}

TEST_F(GameFolderSearch, FindsTheGameInTheCurrentFolder) {
  make_game(dir / "here");
  // The current folder belongs to the whole process. It is put back before the checks, because a
  // failing ASSERT_TRUE leaves the test at once and later tests would run in the wrong place.
  const fs::path before = fs::current_path();
  fs::current_path(dir / "here");
  const auto found = search({});
  fs::current_path(before);
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(*found, fs::path("."));
}

TEST(GameFolder, ListsTheCandidatesNearestFirst) {
  using Paths = std::vector<fs::path>;
  struct Case {
    std::optional<fs::path> program;
    Paths folders;
  };
  // The program's own folder and three parents make four at most, so /a is not listed for the deep
  // path. Near the root the list ends at / without repeating it. A relative path is not made
  // absolute: bin/tqview adds only bin, and a bare name has no folder to add.
  const Case cases[] = {
      {std::nullopt, {"."}},
      {fs::path("/a/b/c/d/e/tqview"), {".", "/a/b/c/d/e", "/a/b/c/d", "/a/b/c", "/a/b"}},
      {fs::path("/a/b/tqview"), {".", "/a/b", "/a", "/"}},
      {fs::path("/tqview"), {".", "/"}},
      {fs::path("bin/tqview"), {".", "bin"}},
      {fs::path("tqview"), {"."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(settings::candidate_folders(c.program), c.folders)
        << (c.program ? c.program->string() : "none");
  }
}

TEST(GameFolder, ChecksTheTqSubFolderFirstInAnyCase) {
  support::TempDir dir;
  make_game(dir / "plain");
  make_game(dir / "nested/Tq", "sTaTiC/TQSHAPES.flx");
  make_game(dir / "both");
  make_game(dir / "both/TQ");
  // A sub-folder of the right name is not enough: here it lacks the shapes file, and in filesub it
  // is a plain file. Both fall back to the folder itself.
  make_game(dir / "emptysub");
  support::write_file(dir / "emptysub/TQ/readme", std::string_view("x"));
  make_game(dir / "filesub");
  support::write_file(dir / "filesub/tq", std::string_view("x"));
  // STATIC alone doesn't make a game folder either; the shapes file has to be in it.
  support::write_file(dir / "none/STATIC/OTHER.FLX", std::string_view("x"));

  EXPECT_EQ(settings::check_game_folder(dir / "plain"), dir / "plain");
  EXPECT_EQ(settings::check_game_folder(dir / "nested"), dir / "nested/Tq");
  EXPECT_EQ(settings::check_game_folder(dir / "both"), dir / "both/TQ");
  EXPECT_EQ(settings::check_game_folder(dir / "emptysub"), dir / "emptysub");
  EXPECT_EQ(settings::check_game_folder(dir / "filesub"), dir / "filesub");
  EXPECT_EQ(settings::check_game_folder(dir / "none"), std::nullopt);
  EXPECT_EQ(settings::check_game_folder(dir / "missing"), std::nullopt);
  EXPECT_EQ(settings::check_game_folder(""), std::nullopt);
}

TEST(GameFolder, KnowsTheProgramsOwnFile) {
  const auto program = settings::program_file();
  ASSERT_TRUE(program);
  // This is the name of the test binary itself, so renaming that target means changing this line.
  EXPECT_EQ(program->filename(), "tqview_tests");
}

}  // namespace
