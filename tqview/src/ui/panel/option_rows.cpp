/*
 * Builds the text of each option row from the App's live values without changing them. row_text
 * checks the number, value_text picks the group's function by range, and a missing value makes the
 * whole row disappear. The same row numbers index the labels, fill the tab lists and choose the
 * cases in option_apply.cpp, so all of these must change together. The default case of a group's
 * switch stands for its last row.
 */
#include "tqview/src/ui/panel/option_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tqdata/src/datafolder.hpp"

namespace book {

namespace {

// Indexed by row number, so inserting a label in the middle shifts the meaning of every later row.
constexpr std::array<std::string_view, kOptionRows> kLabels{
    "Look",          "Interface size",
    "Zoom",          "Full screen",
    "Brightness",    "Colour fix",
    "Smooth camera", "Frame time in the title",
    "Music",         "Music volume",
    "Song",          "Sound effects",
    "Footsteps",     "Background sounds",
    "Mouse buttons", "Controller",
    "Pointer speed", "Stick dead zone",
    "Walk with",     "Touch screen buttons",
    "Replies",       "Speech text",
    "Text size",     "See inside buildings",
    "Roofs",         "Camera",
    "Cheats",        "Restored content",
    "Climbing",      "Discord status",
    "Editor view",   "Language",
};

// Indexed by the stored upscaler number. The snapshot writes these names to the settings, so they
// are more than display text.
constexpr std::array<std::string_view, kUpscalers> kUpscalerNames{"nearest", "smooth",
                                                                  "xBRZ sprites", "xBR", "CRT"};
constexpr std::array<std::string_view, 4> kTextSizeNames{"small", "medium", "large", "huge"};

constexpr std::array<std::uint8_t, 8> kVideoRows{0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::array<std::uint8_t, 6> kSoundRows{8, 9, 10, 11, 12, 13};
constexpr std::array<std::uint8_t, 6> kControlRows{14, 15, 16, 17, 18, 19};
// The order here is the order on screen and need not follow the numbers: Climbing, 28, comes
// before Cheats, 26. The three text rows are listed here too.
constexpr std::array<std::uint8_t, 12> kGameRows{20, 21, 22, 23, 24, 25, 28, 26, 27, 29, 30, 31};

// "x" and the value with at most two decimals and no trailing zeros.
std::string times(double value) { return fmt::format("x{}", std::round(value * 100.0) / 100.0); }

std::string with_auto(std::string text, bool automatic) {
  return automatic ? text + " (auto)" : text;
}

std::optional<std::string> audio_value(const App& a, std::uint8_t row) {
  if (!a.services.audio) return std::nullopt;
  const audio::Audio& au = *a.services.audio;
  switch (row) {
    case 8: return au.music_available ? on_off_label(!au.music_off) : "no SoundFont";
    // Volume moves in steps of 0.05, so it needs whole percents; percent_label would round 0.55 to
    // "60%".
    case 9: return fmt::format("{}%", std::lround(double{au.volume} * 100.0));
    case 10:
      // The stored index is checked against the list, so an index past its end reads "none"
      // instead of going out of bounds.
      if (au.current_song && *au.current_song < au.songs.size())
        return au.songs[*au.current_song].name;
      return "none";
    case 11: return on_off_label(au.effects_on);
    case 12: return on_off_label(au.footsteps_on);
    default: return percent_label(au.ambience);
  }
}

std::optional<std::string> text_value(const App& a, std::uint8_t row) {
  const auto& t = a.services.text;
  // This row has a value even without a text layer, when it reads "numbered"; the two after it
  // vanish.
  if (row == 20) return t && t->classic_replies ? "classic" : "numbered";
  if (!t) return std::nullopt;
  if (row == 21) return t->speech_font ? "enhanced" : "original";
  // The table has four names, so a larger size index reads as "huge".
  return std::string(kTextSizeNames[std::min<std::size_t>(t->size_index, 3)]);
}

std::string language_value(const App& a) {
  const char running = gamedata::effective_language(a.services.data_folder);
  const char shown = shown_language(a);
  const std::string name(gamedata::language_name(shown));
  // The mark shows that the saved choice differs from the language in use, as a change takes
  // effect only at the next start.
  return shown == running ? name : name + " (next start)";
}

std::string view_value(const App& a, std::uint8_t row) {
  const LiveOptions& o = a.options;
  switch (row) {
    case 0: return std::string(upscaler_name(o.upscaler));
    case 1: return with_auto(fmt::format("x{}", a.view.interface_scale), o.auto_scale);
    case 2: return with_auto(times(a.view.target_zoom), o.auto_zoom);
    case 3: return on_off_label(o.fullscreen);
    case 4: return fmt::format("{:.1f}", o.gamma);
    case 5: return on_off_label(o.colour_fix);
    case 6: return on_off_label(o.smooth_camera);
    default: return on_off_label(o.frame_time_in_title);
  }
}

std::string control_value(const App& a, std::uint8_t row) {
  const LiveOptions& o = a.options;
  switch (row) {
    case 14: return o.left_handed ? "left-handed" : "right-handed";
    case 15: return on_off_label(o.pad);
    case 16: return percent_label(o.pad_speed);
    case 17: return percent_label(o.pad_deadzone);
    case 18: return o.swap_sticks ? "right stick" : "left stick";
    default: return on_off_label(o.touch_buttons);
  }
}

std::string game_value(const App& a, std::uint8_t row) {
  const LiveOptions& o = a.options;
  switch (row) {
    case 23: return on_off_label(o.see_inside);
    case 24: return o.roofs_hidden ? "hidden" : "shown";
    case 25: return a.view.camera_follows ? "on the Avatar" : "free";
    case 26: return on_off_label(o.cheats);
    case 27: return on_off_label(o.restored);
    case 28: return o.climbing_classic ? "Classic" : "Enhanced";
    case 29: return on_off_label(o.rich_presence);
    case 30: return on_off_label(a.view.paint_options.editor);
    default: return language_value(a);
  }
}

// The bounds must match those in apply_change, or a row would show one value and change another.
std::optional<std::string> value_text(const App& a, std::uint8_t row) {
  if (row < 8) return view_value(a, row);
  if (row < 14) return audio_value(a, row);
  if (row < 20) return control_value(a, row);
  if (row < 23) return text_value(a, row);
  return game_value(a, row);
}

}  // namespace

std::optional<OptionRow> row_text(const App& a, std::uint8_t row) {
  // Must come first: a number past the end would index outside the labels and be taken for the
  // language row.
  if (row >= kOptionRows) return std::nullopt;
  auto value = value_text(a, row);
  if (!value) return std::nullopt;
  return OptionRow{std::string(kLabels[row]), row, std::move(*value)};
}

std::span<const std::uint8_t> tab_rows(std::uint8_t tab) {
  switch (tab) {
    case 0: return kVideoRows;
    case 1: return kSoundRows;
    case 2: return kControlRows;
    case 3: return kGameRows;
    default: return {};
  }
}

std::string on_off_label(bool flag) { return flag ? "on" : "off"; }

std::string percent_label(float x) {
  // The inner rounding goes to whole tenths, halves away from zero: 0.25 gives 2.5, then 3, then
  // "30%".
  return fmt::format("{}%", std::lround(std::round(double{x} * 10.0) * 10.0));
}

std::string_view upscaler_name(std::uint8_t index) {
  // An index out of range falls back to the first name, "nearest".
  return kUpscalerNames[index < kUpscalers ? index : 0];
}

char shown_language(const App& a) {
  const std::string& chosen = a.services.settings_copy.language;
  // Only a single character counts as a saved choice; an empty or longer text shows the running
  // language.
  if (chosen.size() == 1) {
    const auto installed = gamedata::available_languages(a.services.data_folder);
    if (std::find(installed.begin(), installed.end(), chosen[0]) != installed.end())
      return chosen[0];
  }
  return gamedata::effective_language(a.services.data_folder);
}

}  // namespace book
