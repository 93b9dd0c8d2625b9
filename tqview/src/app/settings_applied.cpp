/*
 * Turns the settings record into the values the running player works with, in two stages. A pure
 * conversion first brings scale and zoom into range, replaces 0 by a default and maps the
 * upscaler's name to its number; the second stage stores the result in the App and passes it on to
 * the game switches, the text layer and the audio. The text layer and the audio are skipped when
 * they did not start.
 */
#include "tqview/src/app/settings_applied.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "tqview/src/audio/audio.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace startup {

namespace {

constexpr std::uint32_t kMaxInterfaceScale = 6;
constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 8.0f;

// Index 3 stands here under two names, so an index can't be turned back into a single name.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 6> kUpscalers{{
    {"nearest", 0},
    {"smooth", 1},
    {"xBRZ sprites", 2},
    {"xBR", 3},
    {"CRT", 4},
    {"xBRZ full-frame", 3},
}};

LiveOptions live_options(const settings::Settings& s, bool colour_fix_variable) {
  LiveOptions o;
  o.gamma = s.gamma;
  o.see_inside = s.cutaway;
  o.smooth_camera = s.smooth_camera;
  o.colour_fix = colour_fix_variable || s.colour_fix;
  o.upscaler = upscaler_index(s.upscaler);
  // A scale or zoom of 0 means automatic: the flag is set here, while applied_settings still
  // supplies 2 as the value to start from.
  o.auto_scale = s.scale == 0;
  o.auto_zoom = s.zoom == 0.0f;
  o.left_handed = s.left_handed;
  o.cheats = s.cheats;
  o.restored = s.restored;
  o.climbing_classic = s.climbing;
  o.rich_presence = s.discord;
  o.fullscreen = s.fullscreen;
  o.touch_buttons = s.touch_buttons;
  o.pad = s.pad;
  o.swap_sticks = s.swap_sticks;
  o.pad_speed = s.pad_speed;
  o.pad_deadzone = s.pad_deadzone;
  return o;
}

}  // namespace

std::uint8_t upscaler_index(std::string_view name) {
  for (const auto& [known, index] : kUpscalers) {
    if (known == name) return index;
  }
  return 0;
}

AppliedSettings applied_settings(const settings::Settings& s, bool colour_fix_variable) {
  AppliedSettings a;
  a.options = live_options(s, colour_fix_variable);
  a.interface_scale = s.scale == 0 ? 2 : std::min(s.scale, kMaxInterfaceScale);
  // A zoom that is no number (the file never holds one) would pass the clamp.
  const bool no_zoom = s.zoom == 0.0f || std::isnan(s.zoom);
  // 0.5 becomes 1, 12 becomes 8, and 0 becomes 2 rather than the lower limit.
  a.zoom = no_zoom ? 2.0f : std::clamp(s.zoom, kMinZoom, kMaxZoom);
  a.finished = s.finished;
  a.classic_text = s.classic_text;
  a.speech_font = s.speech_font;
  a.speech_size = s.speech_size;
  return a;
}

bool colour_fix_variable() { return std::getenv("TQ_COLOUR_FIX") != nullptr; }

void apply_settings(App& a, const settings::Settings& s) {
  // The colour fix is already on when TQ_COLOUR_FIX was set at start-up.
  const AppliedSettings applied = applied_settings(s, a.options.colour_fix);
  // The whole record is replaced, so an option that live_options does not fill goes back to its
  // default.
  a.options = applied.options;
  a.view.interface_scale = applied.interface_scale;
  a.view.shown_zoom = applied.zoom;
  a.view.target_zoom = applied.zoom;
  // Takes nothing but the App, so the new options have to be stored in it first.
  ui::push_game_switches(a);
  if (a.services.text) {
    a.services.text->classic_replies = s.classic_text;
    pagefont::speech_font(*a.services.text, s.speech_font, s.speech_size);
  }
  // The menu's finished mark lands here once its record holds it.
  if (a.services.audio) audio::apply_settings(*a.services.audio, s);
  // Keeps the settings as they were read, not the limited values: a scale of 9 stays 9 here while
  // the view uses 6.
  a.services.settings_copy = s;
}

}  // namespace startup
