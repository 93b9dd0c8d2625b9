/*
 * Carries out a change to one option row. apply_change first asks row_text whether the row
 * applies, then sends it by number to the handler of its group. Stepped values are turned into an
 * index, moved by stepped and turned back, which keeps them on their grid and within their ends;
 * switches ignore the step. Values owned by audio, zoom, the window or the text layer go through
 * those modules, and nearly all others are set directly. Saving is mostly left to the caller, but
 * the language is written here.
 */
#include "tqview/src/ui/panel/option_apply.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "tqdata/src/datafolder.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/panel/option_rows.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view.hpp"
#include "tqview/src/ui/view/view_reset.hpp"
#include "tqview/src/ui/view/zoom.hpp"

namespace book {

namespace {

// The index of value v on the steps low, low + unit, ...
std::int64_t index_of(double v, double low, double unit) { return std::llround((v - low) / unit); }

// A value on steps of `unit` from `low`, `count` of them.
float stepped_value(float v, float low, float unit, std::int64_t count, std::int32_t step,
                    bool wrap) {
  // Snaps to the nearest step before moving: 0.5 from 0.1 in tenths is index 4, and one step up
  // gives index 5, or 0.6.
  const std::int64_t i = stepped(index_of(v, low, unit), step, count, wrap);
  return static_cast<float>(low + unit * static_cast<double>(i));
}

void flip(bool& b) { b = !b; }

// As the full-screen key: borderless on the current monitor, or windowed.
void full_screen(App& a) {
  flip(a.options.fullscreen);
  if (a.services.window) a.services.window->set_fullscreen(a.options.fullscreen);
  a.frame.dirty = true;
}

// As the editor-view key: the painter's switch and the item windows' copy.
void editor_view(App& a) {
  flip(a.view.paint_options.editor);
  a.screens.gumps.editor = a.view.paint_options.editor;
  a.frame.dirty = true;
}

void interface_size(App& a, std::int32_t step, bool wrap) {
  // Sizes 1 to 6 are indices 0 to 5, so a wrapping step up from 6 returns to 1. Choosing a size
  // ends automatic scaling; otherwise the snapshot would go on saving 0 for automatic.
  const std::int64_t i = stepped(std::int64_t{a.view.interface_scale} - 1, step, 6, wrap);
  a.view.interface_scale = static_cast<std::uint32_t>(i + 1);
  a.options.auto_scale = false;
}

void brightness(App& a, std::int32_t step, bool wrap) {
  // The 28 steps run from 0.3 to 3.0. The result is rounded to tenths again, so repeated steps do
  // not gather error: 2.2 is index 19, and the next is 2.3.
  const std::int64_t i = stepped(index_of(a.options.gamma, 0.3, 0.1), step, 28, wrap);
  a.options.gamma = static_cast<float>(std::round((0.3 + 0.1 * static_cast<double>(i)) * 10) / 10);
}

void audio_change(App& a, std::uint8_t row, std::int32_t step, bool wrap) {
  if (!a.services.audio) return;
  audio::Audio& au = *a.services.audio;
  switch (row) {
    case 8:
      audio::toggle_music(au, audio::dozirazo_index(au.songs).value_or(0));
      a.frame.dirty = true;
      break;
    case 9: {
      const std::int64_t i = stepped(index_of(au.volume, 0, 0.05), step, 21, wrap);
      // step_volume takes a difference, so the current volume is subtracted from the target: from
      // 0.5, index 10 becomes 11 and 0.05 is passed. The 21 steps cover 0 to 1.
      audio::step_volume(au, static_cast<float>(0.05 * static_cast<double>(i)) - au.volume);
      break;
    }
    case 10:
      // Only the sign counts: a step moves one song whatever its size, and zero goes forward.
      audio::step_song(au, step < 0 ? -1 : 1);
      a.frame.dirty = true;
      break;
    case 11:
      audio::toggle_effects(au);
      a.frame.dirty = true;
      break;
    case 12: flip(au.footsteps_on); break;
    default: audio::set_ambience(au, stepped_value(au.ambience, 0, 0.1f, 11, step, wrap)); break;
  }
}

void video_change(App& a, std::uint8_t row, std::int32_t step, bool wrap) {
  LiveOptions& o = a.options;
  switch (row) {
    case 0:
      // The look goes round even when the caller asks to stop at the ends: one step up from index
      // 4 gives 0.
      o.upscaler = static_cast<std::uint8_t>(stepped(o.upscaler, step, kUpscalers, true));
      break;
    case 1: interface_size(a, step, wrap); break;
    case 2: view::wheel_zoom(a, static_cast<float>(step)); break;
    case 3: full_screen(a); break;
    case 4: brightness(a, step, wrap); break;
    case 5: flip(o.colour_fix); break;
    case 6: flip(o.smooth_camera); break;
    default: flip(o.frame_time_in_title); break;
  }
}

void control_change(App& a, std::uint8_t row, std::int32_t step, bool wrap) {
  LiveOptions& o = a.options;
  switch (row) {
    case 14: flip(o.left_handed); break;
    case 15: flip(o.pad); break;
    // Ten steps cover 0.1 to 1.0; the dead zone below has four, 0.1 to 0.4. Neither can reach
    // zero.
    case 16: o.pad_speed = stepped_value(o.pad_speed, 0.1f, 0.1f, 10, step, wrap); break;
    case 17: o.pad_deadzone = stepped_value(o.pad_deadzone, 0.1f, 0.1f, 4, step, wrap); break;
    case 18: flip(o.swap_sticks); break;
    default: flip(o.touch_buttons); break;
  }
}

void text_change(App& a, std::uint8_t row, std::int32_t step, bool wrap) {
  // Still needed after the check in apply_change, since the Replies row has a value text even
  // without a text layer.
  if (!a.services.text) return;
  UiLayer& t = *a.services.text;
  const bool enhanced = t.speech_font != nullptr;
  if (row == 20) {
    flip(t.classic_replies);
  } else if (row == 21) {
    pagefont::speech_font(t, !enhanced, t.size_index);
  } else {
    // A size index past the last is brought down to 3 before stepping, so a step down from it
    // gives 2. The font choice is passed on unchanged.
    const std::int64_t i = stepped(std::min<std::uint32_t>(t.size_index, 3), step, 4, wrap);
    pagefont::speech_font(t, enhanced, static_cast<std::uint64_t>(i));
  }
}

// Following always lets go; following again needs the Avatar in the
// player's hands.
void camera(App& a) {
  if (a.view.camera_follows) {
    a.view.camera_follows = false;
  } else if (a.services.game && ui::avatar_control_present(*a.services.game)) {
    a.view.camera_follows = true;
    view::recentre(a);
  }
  a.frame.dirty = true;
}

void game_switch(App& a, bool& flag, std::string_view on, std::string_view off) {
  // The flag lies in the App's options, so it must flip before the push, which receives only the
  // App.
  flip(flag);
  ui::push_game_switches(a);
  if (!on.empty()) keys::say(a, flag ? on : off);
  a.frame.dirty = true;
}

// The choice takes effect at the next start, so it is written at once.
void language(App& a, std::int32_t step) {
  const auto installed = gamedata::available_languages(a.services.data_folder);
  auto& copy = a.services.settings_copy;
  const char current = copy.language.size() == 1
                           ? copy.language[0]
                           : gamedata::effective_language(a.services.data_folder);
  const auto found = std::find(installed.begin(), installed.end(), current);
  const std::int64_t at = found == installed.end() ? 0 : found - installed.begin();
  // At least 1, so the step has a valid range; with nothing installed the index stays 0, fails the
  // test below, and no file is written.
  const auto count = static_cast<std::int64_t>(std::max<std::size_t>(installed.size(), 1));
  const std::int64_t next = stepped(at, step, count, true);
  if (next < static_cast<std::int64_t>(installed.size())) {
    copy.language = std::string(1, installed[static_cast<std::size_t>(next)]);
    // The snapshot takes the language from this same copy, so save_if_changed would see no
    // difference and would not write the new choice.
    settings::save(copy);
  }
  if (installed.size() < 2) keys::say(a, "Only English is installed.");
}

void game_change(App& a, std::uint8_t row, std::int32_t step) {
  LiveOptions& o = a.options;
  switch (row) {
    case 23: flip(o.see_inside); break;
    case 24: flip(o.roofs_hidden); break;
    case 25: camera(a); break;
    case 26: game_switch(a, o.cheats, "Cheats on: click the Avatar.", "Cheats off."); break;
    case 27:
      game_switch(a, o.restored, "Restored content on: no longer the original game.",
                  "Restored content off.");
      break;
    case 28: game_switch(a, o.climbing_classic, "", ""); break;
    case 29: flip(o.rich_presence); break;
    case 30: editor_view(a); break;
    default: language(a, step); break;
  }
}

}  // namespace

std::int64_t stepped(std::int64_t index, std::int32_t step, std::int64_t count, bool wrap) {
  if (count <= 0) return 0;
  const std::int64_t n = index + step;
  // The remainder of a negative number is negative in C++, hence the added count: from 0 one step
  // back among 5 is -1, then 4. Without wrap the same step stays at 0.
  if (wrap) return ((n % count) + count) % count;
  return std::clamp<std::int64_t>(n, 0, count - 1);
}

void apply_change(App& a, std::uint8_t row, std::int32_t step, bool wrap) {
  // Also stops numbers past the last row, which would otherwise reach the default case of
  // game_change and step the language.
  if (!row_text(a, row)) return;
  if (row < 8) return video_change(a, row, step, wrap);
  if (row < 14) return audio_change(a, row, step, wrap);
  if (row < 20) return control_change(a, row, step, wrap);
  if (row < 23) return text_change(a, row, step, wrap);
  game_change(a, row, step);
}

}  // namespace book
