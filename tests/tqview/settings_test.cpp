/*
 * Checks the settings file from text to disk. The first tests work on strings alone, with parse
 * and format as opposites, and compare whole Settings values or the whole default text. The folder
 * tests steer the search through environment variables. The store tests then run save and load
 * against a temporary folder, which the fixture names in XDG_CONFIG_HOME before any test body
 * runs.
 */
#include "tqview/src/platform/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using settings::Settings;
using support::ScopedEnv;

// The exact bytes expected for default settings, so key order, spacing and the number of decimals
// all count. Adding a key or changing a default means changing this text and the line count
// checked below.
constexpr std::string_view kDefaultFile =
    "# Veltmoorgate settings (written by the game; edit while it isn't running)\n"
    "version = 2\n"
    "upscaler = nearest\n"
    "scale = 0\n"
    "zoom = 0.00\n"
    "classic_text = false\n"
    "music = true\n"
    "effects = true\n"
    "footsteps = true\n"
    "volume = 0.50\n"
    "ambience = 0.5\n"
    "cutaway = true\n"
    "smooth_camera = true\n"
    "fullscreen = false\n"
    "left_handed = false\n"
    "gamma = 1.0\n"
    "colour_fix = false\n"
    "cheats = false\n"
    "restored = false\n"
    "climbing = classic\n"
    "discord = true\n"
    "data = \n"
    "finished = false\n"
    "pad = true\n"
    "pad_speed = 0.5\n"
    "pad_deadzone = 0.20\n"
    "swap_sticks = false\n"
    "touch_buttons = true\n"
    "language = \n"
    "speech_font = false\n"
    "speech_size = 1\n";

// Counts line breaks, so a last line without one would not be counted.
std::size_t line_count(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SettingsFile, ReadsEachLineByTheRulesOfItsKey) {
  // The expectation is a function that edits a default Settings, so a case names only what its
  // text should change.
  struct Case {
    const char* text;
    std::function<void(Settings&)> expect;
  };
  // A number beyond its range clamps, but one that doesn't fit its type is skipped: speech_size 7
  // gives 3, while scale 4294967296 changes nothing. For the on/off keys tried here, any word but
  // an exact "true" reads as false, whereas an unknown climbing word keeps the default. Language
  // keeps one whole character, upper-cased for "french" and both bytes of the accented letter.
  // Without a usable zoom line the zoom follows the scale, but not below 2: scale 5 gives 5.0 and
  // scale 1 gives 2.0.
  const Case cases[] = {
      {"", [](Settings&) {}},
      {"volume = 2", [](Settings& s) { s.volume = 1.0f; }},
      {"gamma = 0.1", [](Settings& s) { s.gamma = 0.3f; }},
      {"pad_deadzone = 0.7\npad_speed = 0",
       [](Settings& s) { s.pad_deadzone = 0.5f, s.pad_speed = 0.1f; }},
      {"speech_size = 7", [](Settings& s) { s.speech_size = 3; }},
      {"speech_size = 99999999999999999999", [](Settings&) {}},
      {"scale = -1", [](Settings&) {}},
      {"scale = +4", [](Settings& s) { s.scale = 4, s.zoom = 4.0f; }},
      {"scale = 4294967296", [](Settings&) {}},
      {"music = yes\neffects = True\nfootsteps = 1",
       [](Settings& s) { s.music = false, s.effects = false, s.footsteps = false; }},
      {"climbing = Enhanced", [](Settings&) {}},
      {"climbing = enhanced", [](Settings& s) { s.climbing = false; }},
      {"language = french", [](Settings& s) { s.language = "F"; }},
      {"language = \xC3\xA9t\xC3\xA9", [](Settings& s) { s.language = "\xC3\xA9"; }},
      {"language = x\nlanguage =", [](Settings&) {}},
      // Duplicate keys: the later line wins, and one that doesn't read keeps
      // the earlier value.
      {"music = false\nmusic = true\nvolume = 0.2\nvolume = loud",
       [](Settings& s) { s.volume = 0.2f; }},
      // Zoom: the last line decides, and a bad one cancels a good one.
      {"version = 2\nzoom = 3.5\nzoom = abc", [](Settings&) {}},
      {"version = 2\nzoom = abc\nzoom = 3.5", [](Settings& s) { s.zoom = 3.5f; }},
      {"version = 2\nscale = 5\nzoom = inf", [](Settings& s) { s.scale = 5, s.zoom = 5.0f; }},
      {"version = 2\nscale = 5\nzoom = nan", [](Settings& s) { s.scale = 5, s.zoom = 5.0f; }},
      {"zoom = -3", [](Settings&) {}},
      // Negative numbers read, and clamp like any other.
      {"scale = 4\nzoom = -3", [](Settings& s) { s.scale = 4, s.zoom = 0.0f; }},
      {"volume = -0.5\ngamma = -2\npad_deadzone = -0.1",
       [](Settings& s) { s.volume = 0.0f, s.gamma = 0.3f, s.pad_deadzone = 0.05f; }},
      {"volume = +-1\nambience = --1\ngamma = - 2", [](Settings&) {}},
      {"scale = 1", [](Settings& s) { s.scale = 1, s.zoom = 2.0f; }},
      // Files from before the version line wrote 2.00 for an automatic zoom.
      {"scale = 0\nzoom = 2.00", [](Settings&) {}},
      {"version = 1\nzoom = 2.00", [](Settings&) {}},
      {"version = 2\nversion = two\nzoom = 2.00", [](Settings&) {}},
      {"version = 2\nscale = 0\nzoom = 2.00", [](Settings& s) { s.zoom = 2.0f; }},
      {"version = 1\nscale = 2\nzoom = 2.00", [](Settings& s) { s.scale = 2, s.zoom = 2.0f; }},
      // Not-a-number passes no clamp, so it doesn't read; infinity clamps.
      {"volume = 0.25\nvolume = nan\nambience = inf",
       [](Settings& s) { s.volume = 0.25f, s.ambience = 1.0f; }},
      {"music = false\r\nupscaler = xBR\r\nvolume = 0.25\r\n",
       [](Settings& s) { s.music = false, s.upscaler = "xBR", s.volume = 0.25f; }},
      {"data = /games/a=b = c", [](Settings& s) { s.data = "/games/a=b = c"; }},
      {"  gamma=2.5  \n\n# comment\nno equals sign\n# a = b\nMusic = false",
       [](Settings& s) { s.gamma = 2.5f; }},
      {"upscaler =\ndata=   ", [](Settings& s) { s.upscaler = ""; }},
  };
  for (const auto& c : cases) {
    Settings expected;
    c.expect(expected);
    // The failing text is printed with the message, since the cases have no names.
    EXPECT_EQ(settings::parse(c.text), expected) << c.text;
  }
}

TEST(SettingsFile, WritesTheDefaultsAsThirtyOneLines) {
  const std::string text = settings::format(Settings{});
  EXPECT_EQ(text, kDefaultFile);
  // The text already matched the constant, so this guards the constant itself against a line lost
  // or added by mistake.
  EXPECT_EQ(line_count(text), 31u);
}

// The numbers have no more decimals than their lines carry, two for zoom and volume and one for
// gamma. A finer value would come back rounded and the exact comparison would fail. The path
// contains " = " to show that only the first equals sign splits a line.
TEST(SettingsFile, ReadsBackWhatItWrote) {
  Settings s;
  s.upscaler = "xBRZ sprites";
  s.scale = 3;
  s.zoom = 2.75f;
  s.music = false;
  s.volume = 0.35f;
  s.ambience = 0.7f;
  s.gamma = 1.5f;
  s.climbing = false;
  s.data = "/home/me/Games/TQ = old";
  s.pad_speed = 0.9f;
  s.pad_deadzone = 0.15f;
  s.language = "G";
  s.speech_size = 3;
  s.finished = true;
  EXPECT_EQ(settings::parse(settings::format(s)), s);
}

// A minus zero read from the file, or held by the player, goes back as a
// plain zero: the lines are those of a zero of the defaults' form.
TEST(SettingsFile, WritesAMinusZeroAsZero) {
  const Settings read = settings::parse("version = 2\nvolume = -0\nambience = -0.0\nzoom = -0");
  // The sign bit is checked because -0.0f == 0.0f is true, so a plain comparison could not tell
  // them apart.
  EXPECT_FALSE(std::signbit(read.volume));
  EXPECT_FALSE(std::signbit(read.ambience));
  Settings held;
  held.volume = -0.0f;
  held.ambience = -0.0f;
  held.zoom = -0.0f;
  held.pad_deadzone = -0.001f;  // not read from a file, but never "-0.00" either
  // One value went through parse and the other was set directly, so format has to drop the sign by
  // itself.
  for (const Settings& s : {read, held}) {
    const std::string text = settings::format(s);
    EXPECT_NE(text.find("\nvolume = 0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nambience = 0.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nzoom = 0.00\n"), std::string::npos) << text;
    // Searching the whole text also covers pad_deadzone, whose -0.001 rounds to zero at two
    // decimals.
    EXPECT_EQ(text.find("-0"), std::string::npos) << text;
  }
}

TEST(SettingsFile, NeverWritesLineBreaksOrBrokenTextFromAValue) {
  Settings s;
  // Written as it stands, this path would end its line early and the rest would be read back as a
  // cheats setting.
  s.data = "/games/tq\ncheats = true";
  s.upscaler = "xBR\rscale = 9";
  s.language = "\n";
  const std::string text = settings::format(s);
  // A value that can't be stored is replaced by its key's default and the line stays: the upscaler
  // line says nearest again.
  EXPECT_EQ(text, kDefaultFile);

  s = Settings{};
  // The bytes FF and FE never occur in UTF-8, so this path can't be written as text.
  s.data = "/games/\xFF\xFEtq";
  EXPECT_EQ(settings::format(s), kDefaultFile);
  EXPECT_FALSE(settings::storable("a\rb"));
  EXPECT_TRUE(settings::storable("/games/\xC3\xA9t\xC3\xA9 = x"));
}

TEST(SettingsFolder, TakesTheFirstVariableHoldingAnAbsolutePath) {
  struct Case {
    const char* xdg;
    const char* appdata;
    const char* home;
    std::optional<fs::path> folder;
  };
  // The search order is XDG_CONFIG_HOME, APPDATA, then HOME, and only HOME gets .config added.
  // With no usable value there is no folder at all.
  const Case cases[] = {
      {"/x", "/a", "/h", fs::path("/x/veltmoorgate")},
      {nullptr, "/a", "/h", fs::path("/a/veltmoorgate")},
      {nullptr, nullptr, "/h", fs::path("/h/.config/veltmoorgate")},
      {nullptr, nullptr, nullptr, std::nullopt},
      // Empty or relative values count as unset.
      {"", "", "/h", fs::path("/h/.config/veltmoorgate")},
      {"config", "app", "/h", fs::path("/h/.config/veltmoorgate")},
      {"", nullptr, "", std::nullopt},
      {nullptr, nullptr, ".", std::nullopt},
  };
  for (const auto& c : cases) {
    // All three are set on every pass, null meaning unset, so the variables of the machine running
    // the test can't decide a case.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv appdata("APPDATA", c.appdata);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(settings::folder(), c.folder)
        << (c.xdg ? c.xdg : "-") << " " << (c.appdata ? c.appdata : "-") << " "
        << (c.home ? c.home : "-");
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x");
  EXPECT_EQ(settings::file_path(), fs::path("/x/veltmoorgate/settings.cfg"));
}

class SettingsStore : public ::testing::Test {
 protected:
  // The declaration order is needed: xdg and file are initialised from dir, and members are built
  // from top to bottom. They are destroyed the other way round, so the variable's guard goes
  // before the folder it names.
  support::TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "deep/config").c_str()};
  fs::path file = dir / "deep/config/veltmoorgate/settings.cfg";
};

TEST_F(SettingsStore, GivesTheDefaultsWithoutAFile) { EXPECT_EQ(settings::load(), Settings{}); }

// Nothing has made deep/config yet, so save must create each missing level itself.
TEST_F(SettingsStore, SavesIntoNewFoldersAndLoadsItBack) {
  Settings s;
  s.gamma = 2.0f;
  s.data = "/games/tq";
  std::ostringstream errors;
  settings::save(s, errors);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(settings::load(), s);
}

TEST_F(SettingsStore, ReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
  // The old file is far longer than the new one, so writing over it without shortening it would
  // leave a tail behind.
  support::write_file(file, std::string(5000, '#') + "\nmusic = false\n");
  std::ostringstream errors;
  settings::save(Settings{}, errors);
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), kDefaultFile);
  // Counts the entries beside the settings file; a leftover temporary file would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// One bad byte rejects the whole file: the music line before it is valid, yet it isn't taken.
TEST_F(SettingsStore, ReadsTextThatIsNotUtf8AsTheDefaults) {
  support::write_file(file, std::string_view("music = false\ndata = \xFF\n"));
  EXPECT_EQ(settings::load(), Settings{});
}

TEST_F(SettingsStore, ReportsAFolderThatCannotBeMadeAndGoesOn) {
  // A plain file where a folder is needed makes creating the path below it fail on any platform.
  support::write_file(dir / "deep/config", std::string_view("a file in the way"));
  std::ostringstream errors;
  settings::save(Settings{}, errors);
  // rfind with position 0 can match only at the start, so this is a prefix test. The reason after
  // the colon is left open because its wording depends on the system.
  EXPECT_EQ(errors.str().rfind("couldn't save settings to " + file.string() + ": ", 0), 0u)
      << errors.str();
  EXPECT_EQ(errors.str().back(), '\n');
}

TEST(SettingsStoreWithoutFolder, NeitherReadsNorWrites) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "");
  ScopedEnv appdata("APPDATA", nullptr);
  ScopedEnv home("HOME", "relative");
  std::ostringstream errors;
  settings::save(Settings{}, errors);
  EXPECT_EQ(errors.str(), "");
  // A relative HOME must not lead to a folder under the current directory.
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_EQ(settings::load(), Settings{});
}

}  // namespace
