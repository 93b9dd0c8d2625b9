// The settings file kept in step with the live options: written only when a
// value changed, whole, with what the live values do not hold taken from
// the copy last written; the colour fix of TQ_COLOUR_FIX never reaches it;
// the language choice written at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scoped_env.hpp"
#include "tests/tqview/options_fixture.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/files.hpp"
#include "tqview/src/app/settings_applied.hpp"

namespace {

namespace fs = std::filesystem;
using app::KeyCode;
using options_test::OptionsRig;
using support::ScopedEnv;

// The defaults applied as start-up applies them, with the settings folder in
// the rig's own folder.
struct SaveRig : OptionsRig {
  explicit SaveRig(std::string_view languages = "E") : OptionsRig(languages) {
    startup::apply_settings(a, settings::Settings{});
  }
  bool written() const { return fs::exists(file); }
  std::string text() const {
    const auto bytes = gamedata::read_file(file);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  fs::path config = dir / "config";
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.c_str()};
  ScopedEnv no_fix{"TQ_COLOUR_FIX", nullptr};
  fs::path file = config / "veltmoorgate" / "settings.cfg";
};

constexpr std::string_view kSmoothLook =
    "# Veltmoorgate settings (written by the game; edit while it isn't running)\n"
    "version = 2\n"
    "upscaler = smooth\n"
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

TEST(SettingsSave, F1ThenRightOnTheLookRowRewritesTheFile) {
  SaveRig rig;
  rig.key(KeyCode::F1);
  ASSERT_TRUE(rig.a.screens.panel);
  EXPECT_FALSE(rig.written()) << "opening the panel changes no value";
  rig.key(KeyCode::ArrowRight);
  EXPECT_EQ(rig.a.options.upscaler, 1);
  EXPECT_EQ(rig.a.screens.panel->rows.front().value, "smooth");
  EXPECT_EQ(rig.text(), kSmoothLook);
  EXPECT_EQ(rig.a.services.settings_copy.upscaler, "smooth");
}

TEST(SettingsSave, NothingIsWrittenWhileTheValuesMatchTheCopy) {
  SaveRig rig;
  book::open_settings(rig.a, false);
  rig.key(KeyCode::ArrowRight);
  ASSERT_TRUE(rig.written());
  fs::remove(rig.file);
  book::save_if_changed(rig.a);
  rig.key(KeyCode::ArrowDown);  // a move, no change
  rig.key(KeyCode::KeyX);       // nothing
  EXPECT_FALSE(rig.written());
  rig.key(KeyCode::ArrowLeft);
  ASSERT_TRUE(rig.written()) << "interface size 1 is a change";
  EXPECT_NE(rig.text().find("scale = 1\n"), std::string::npos);
}

// A key command in the world is followed by the same check.
TEST(SettingsSave, AKeyCommandIsWrittenToo) {
  SaveRig rig;
  rig.key(KeyCode::F10);  // colour fix
  EXPECT_NE(rig.text().find("colour_fix = true\n"), std::string::npos);
}

TEST(SettingsSave, TheColourFixOfTheVariableNeverReachesTheFile) {
  SaveRig rig;
  ScopedEnv fix{"TQ_COLOUR_FIX", "1"};
  rig.change(5, 1);
  EXPECT_TRUE(rig.a.options.colour_fix) << "the picture changes";
  EXPECT_FALSE(rig.written());
  EXPECT_FALSE(book::snapshot(rig.a).colour_fix);
}

// Without audio and a text layer their values stay as last written, and so
// do the game folder, the finished mark and the language.
TEST(SettingsSave, WhatTheLiveValuesLackComesFromTheCopy) {
  SaveRig rig;
  rig.a.services.audio.reset();
  rig.a.services.text.reset();
  settings::Settings& copy = rig.a.services.settings_copy;
  copy.music = false;
  copy.volume = 0.3f;
  copy.speech_font = true;
  copy.speech_size = 3;
  copy.classic_text = true;
  copy.data = "/games/tq";
  copy.finished = true;
  copy.language = "G";
  const settings::Settings s = book::snapshot(rig.a);
  EXPECT_FALSE(s.music);
  EXPECT_EQ(s.volume, 0.3f);
  EXPECT_TRUE(s.speech_font);
  EXPECT_EQ(s.speech_size, 3u);
  EXPECT_FALSE(s.classic_text) << "without a text layer the replies are numbered";
  EXPECT_EQ(s.data, "/games/tq");
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.language, "G");
}

TEST(SettingsSave, ZoomIsWrittenRoundedAndAutomaticAsZero) {
  SaveRig rig;
  rig.a.options.auto_zoom = false;
  rig.a.view.target_zoom = 1.3333f;
  EXPECT_EQ(book::snapshot(rig.a).zoom, 1.33f);
  rig.a.options.auto_zoom = true;
  EXPECT_EQ(book::snapshot(rig.a).zoom, 0.0f);
}

// A folder that cannot be made costs a line; the copy still becomes the
// snapshot, so the same values are not tried again on every key.
TEST(SettingsSave, AFailedWriteStillReplacesTheCopy) {
  SaveRig rig;
  support::write_file(rig.dir / "blocked", "a file where a folder should be");
  ScopedEnv xdg{"XDG_CONFIG_HOME", (rig.dir / "blocked").c_str()};
  rig.change(6, 1);
  EXPECT_FALSE(rig.a.services.settings_copy.smooth_camera);
  EXPECT_EQ(rig.a.services.settings_copy, book::snapshot(rig.a));
}

TEST(LanguageRow, AChoiceIsWrittenAtOnceForTheNextStart) {
  gamedata::set_language(std::nullopt);
  SaveRig rig("EG");
  EXPECT_EQ(rig.value(31), "German") << "without a choice the first other language runs";
  EXPECT_EQ(rig.change(31, 1), "English (next start)");
  EXPECT_EQ(rig.a.services.settings_copy.language, "E");
  EXPECT_NE(rig.text().find("language = E\n"), std::string::npos);
  EXPECT_EQ(rig.change(31, -1), "German");
  EXPECT_EQ(rig.toasts(), 0u);
}

TEST(LanguageRow, WithOneLanguageOnlySaysSo) {
  gamedata::set_language(std::nullopt);
  SaveRig rig("E");
  EXPECT_EQ(rig.change(31, 1), "English");
  EXPECT_EQ(rig.toasts(), 1u);
  rig.a.services.settings_copy.language = "J";  // not installed
  EXPECT_EQ(rig.value(31), "English");
}

}  // namespace
