/*
 * Checks how a Settings value turns into the live options the program runs on. The tests of
 * applied_settings feed it a Settings and compare the returned AppliedSettings, so they need no
 * App. The tests of apply_settings build an App, put in the service they look at, and read the
 * result back from the audio, the game, the view and the stored copy. The order matters there: the
 * service has to exist before the settings are applied, or there is nothing to read afterwards.
 */
#include "tqview/src/app/settings_applied.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"
#include "tests/support/scoped_env.hpp"
#include "tqview/src/audio/audio.hpp"

namespace {

using settings::Settings;
using startup::AppliedSettings;

// Every live value in one line, so that a difference shows which.
std::string describe(const AppliedSettings& a) {
  // Floats print in fmt's shortest form that reads back to the same value, so two different floats
  // give different text. A value left out of this line is not compared by the case table that
  // relies on it, so a new option belongs here too.
  const LiveOptions& o = a.options;
  return fmt::format(
      "gamma {} inside {} smooth {} fix {} up {} autoscale {} autozoom {} left {} cheats {} "
      "restored {} classic {} presence {} full {} touch {} pad {} swap {} speed {} dead {} | "
      "scale {} zoom {} finished {} classic_text {} font {} size {}",
      o.gamma, o.see_inside, o.smooth_camera, o.colour_fix, o.upscaler, o.auto_scale, o.auto_zoom,
      o.left_handed, o.cheats, o.restored, o.climbing_classic, o.rich_presence, o.fullscreen,
      o.touch_buttons, o.pad, o.swap_sticks, o.pad_speed, o.pad_deadzone, a.interface_scale, a.zoom,
      a.finished, a.classic_text, a.speech_font, a.speech_size);
}

// Names match whole and with their case: "CRT" gives 4, while "crt" and a name with a trailing
// space fall to 0, the same index as "nearest". Two names share index 3, "xBR" and "xBRZ
// full-frame".
TEST(SettingsApplied, ChoosesTheUpscalerByItsExactName) {
  struct Case {
    const char* name;
    std::uint8_t index;
  };
  const Case cases[] = {
      {"nearest", 0}, {"smooth", 1},          {"xBRZ sprites", 2}, {"xBR", 3},
      {"CRT", 4},     {"xBRZ full-frame", 3}, {"XBR", 0},          {"crt", 0},
      {"", 0},        {"xBRZ sprites ", 0},   {"xBRZ", 0},
  };
  for (const auto& c : cases) {
    Settings s;
    s.upscaler = c.name;
    EXPECT_EQ(startup::applied_settings(s, false).options.upscaler, c.index) << c.name;
  }
}

// Scale is held to 1 to 6 and zoom to 1 to 8, so 9 becomes 6, 0.5 becomes 1 and 12 becomes 8. Zero
// is taken out before the clamp: it sets the automatic flag, and the value shown meanwhile is 2
// for either. Each flag follows its own number, as the rows with only one zero show.
TEST(SettingsApplied, KeepsScaleAndZoomInTheirRangesAndZeroMeansAutomatic) {
  struct Case {
    std::uint32_t scale;
    float zoom;
    bool auto_scale;
    std::uint32_t interface_scale;
    bool auto_zoom;
    float shown_zoom;
  };
  const Case cases[] = {
      {9, 0.5f, false, 6, false, 1.0f}, {0, 12.0f, true, 2, false, 8.0f},
      {1, 0.0f, false, 1, true, 2.0f},  {6, 8.0f, false, 6, false, 8.0f},
      {3, 2.5f, false, 3, false, 2.5f}, {0xFFFFFFFF, 1.0f, false, 6, false, 1.0f},
  };
  // The floats are compared exactly, which works because every expected zoom here has an exact
  // binary form.
  for (const auto& c : cases) {
    Settings s;
    s.scale = c.scale;
    s.zoom = c.zoom;
    const auto a = startup::applied_settings(s, false);
    EXPECT_EQ(a.options.auto_scale, c.auto_scale) << c.scale;
    EXPECT_EQ(a.interface_scale, c.interface_scale) << c.scale;
    EXPECT_EQ(a.options.auto_zoom, c.auto_zoom) << c.zoom;
    EXPECT_EQ(a.zoom, c.shown_zoom) << c.zoom;
  }
}

// The second argument carries the variable's state, and either source alone is enough to turn the
// fix on.
TEST(SettingsApplied, TurnsTheColourFixOnFromTheVariableOrTheSetting) {
  Settings off;
  Settings on;
  on.colour_fix = true;
  EXPECT_FALSE(startup::applied_settings(off, false).options.colour_fix);
  EXPECT_TRUE(startup::applied_settings(off, true).options.colour_fix);
  EXPECT_TRUE(startup::applied_settings(on, false).options.colour_fix);

  {
    // The block ends this guard before the next one for the same variable is made, so the two
    // never overlap.
    support::ScopedEnv empty("TQ_COLOUR_FIX", "");
    EXPECT_TRUE(startup::colour_fix_variable());
    EXPECT_TRUE(startup::applied_settings(off, startup::colour_fix_variable()).options.colour_fix);
  }
  support::ScopedEnv unset("TQ_COLOUR_FIX", nullptr);
  EXPECT_FALSE(startup::colour_fix_variable());
}

// Each setting flipped from its default changes exactly the value it names.
TEST(SettingsApplied, CarriesEachSettingToItsOwnValue) {
  // Each case starts again from this result, so one case's change can't hide in the next.
  const auto base = startup::applied_settings(Settings{}, false);
  using Change = void (*)(Settings&);
  using Expect = void (*)(AppliedSettings&);
  // Each pair holds a change to the settings and the one change it should cause. The new value
  // must differ from the default, or the case would pass even if the setting were ignored. Some
  // names differ between the two sides: cutaway drives see_inside, climbing drives
  // climbing_classic and discord drives rich_presence.
  const std::pair<Change, Expect> cases[] = {
      {[](Settings& s) { s.cutaway = false; },
       [](AppliedSettings& a) { a.options.see_inside = false; }},
      {[](Settings& s) { s.smooth_camera = false; },
       [](AppliedSettings& a) { a.options.smooth_camera = false; }},
      {[](Settings& s) { s.gamma = 1.5f; }, [](AppliedSettings& a) { a.options.gamma = 1.5f; }},
      {[](Settings& s) { s.left_handed = true; },
       [](AppliedSettings& a) { a.options.left_handed = true; }},
      {[](Settings& s) { s.cheats = true; }, [](AppliedSettings& a) { a.options.cheats = true; }},
      {[](Settings& s) { s.restored = true; },
       [](AppliedSettings& a) { a.options.restored = true; }},
      {[](Settings& s) { s.climbing = false; },
       [](AppliedSettings& a) { a.options.climbing_classic = false; }},
      {[](Settings& s) { s.discord = false; },
       [](AppliedSettings& a) { a.options.rich_presence = false; }},
      {[](Settings& s) { s.fullscreen = true; },
       [](AppliedSettings& a) { a.options.fullscreen = true; }},
      {[](Settings& s) { s.pad = false; }, [](AppliedSettings& a) { a.options.pad = false; }},
      {[](Settings& s) { s.swap_sticks = true; },
       [](AppliedSettings& a) { a.options.swap_sticks = true; }},
      {[](Settings& s) { s.pad_speed = 0.9f; },
       [](AppliedSettings& a) { a.options.pad_speed = 0.9f; }},
      {[](Settings& s) { s.pad_deadzone = 0.4f; },
       [](AppliedSettings& a) { a.options.pad_deadzone = 0.4f; }},
      {[](Settings& s) { s.touch_buttons = false; },
       [](AppliedSettings& a) { a.options.touch_buttons = false; }},
      {[](Settings& s) { s.finished = true; }, [](AppliedSettings& a) { a.finished = true; }},
      {[](Settings& s) { s.classic_text = true; },
       [](AppliedSettings& a) { a.classic_text = true; }},
      {[](Settings& s) { s.speech_font = true; }, [](AppliedSettings& a) { a.speech_font = true; }},
      {[](Settings& s) { s.speech_size = 3; }, [](AppliedSettings& a) { a.speech_size = 3; }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Settings s;
    cases[i].first(s);
    auto expected = base;
    cases[i].second(expected);
    // Comparing the whole line also catches a setting that disturbs a value other than its own.
    EXPECT_EQ(describe(startup::applied_settings(s, false)), describe(expected)) << "case " << i;
  }
}

TEST(SettingsApplied, RoundsTheMusicVolumeToTwentiethsOnTheAudio) {
  struct Case {
    float setting;
    float volume;
  };
  // 0.33 is 6.6 twentieths, which rounds to 7 and gives 0.35; 0.32 is 6.4, which rounds to 6 and
  // gives 0.3. Values outside 0 to 1 end at the nearer limit.
  const Case cases[] = {{0.33f, 0.35f}, {0.32f, 0.3f}, {1.4f, 1.0f}, {-0.2f, 0.0f}};
  for (const auto& c : cases) {
    App a;
    a.services.audio.emplace();
    Settings s;
    s.volume = c.setting;
    startup::apply_settings(a, s);
    EXPECT_NEAR(a.services.audio->volume, c.volume, 1e-6) << c.setting;
  }
}

// The switches reach the Game and its script state at once, the view takes
// the scale and zoom, and the reading becomes the last-written copy.
TEST(SettingsApplied, ReachesTheGameTheViewAndTheSettingsCopy) {
  App a;
  // The game is built with scripts because the checks below read the script machine's cheat switch
  // through g.scripts.
  a.services.game.emplace(support::GameBuilder().scripts().build());
  a.options.colour_fix = true;  // TQ_COLOUR_FIX was set at start-up
  Settings s;
  s.cheats = true;
  s.restored = true;
  s.climbing = false;
  s.scale = 4;
  s.zoom = 3.0f;
  startup::apply_settings(a, s);
  // The reference stays good across the second apply_settings only while the game in the optional
  // is not replaced.
  const Game& g = *a.services.game;
  EXPECT_TRUE(g.scripts->machine.cheat_allowed);
  EXPECT_EQ(g.restored.flag, 1);
  EXPECT_EQ(g.world.classic_climbing, 0);
  // The settings themselves leave the fix off, so this holds only if applying them keeps what was
  // turned on at start-up.
  EXPECT_TRUE(a.options.colour_fix);
  EXPECT_EQ(a.view.interface_scale, 4u);
  EXPECT_EQ(a.view.shown_zoom, 3.0f);
  // Shown and target zoom end up equal, so no difference is left for the view to close.
  EXPECT_EQ(a.view.target_zoom, 3.0f);
  EXPECT_EQ(a.services.settings_copy, s);

  // A second pass the other way shows that the switches are written each time and not just turned
  // on.
  s.cheats = false;
  s.climbing = true;
  startup::apply_settings(a, s);
  EXPECT_FALSE(g.scripts->machine.cheat_allowed);
  EXPECT_EQ(g.world.classic_climbing, 1);
}

}  // namespace
