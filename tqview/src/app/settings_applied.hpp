#pragma once
// The settings file's values as the running player uses them, applied once
// at start-up: the upscaler by its index, the interface scale and zoom
// within their ranges, the switches, and the sound options on the audio.

#include <cstdint>
#include <string_view>

#include "tqview/src/platform/settings.hpp"
#include "tqview/src/ui/app.hpp"

namespace startup {

// The live values the settings give, before they land in the App.
struct AppliedSettings {
  LiveOptions options;
  std::uint32_t interface_scale = 2;
  float zoom = 2.0f;  // both the shown and the target zoom
  bool finished = false;
  bool classic_text = false;
  bool speech_font = false;  // true = the enhanced page font
  std::uint64_t speech_size = 1;
};

// The index of an upscaler's name (exact case); an unknown name is nearest.
// The older name "xBRZ full-frame" is read as xBR.
std::uint8_t upscaler_index(std::string_view name);

// `colour_fix_variable`: whether TQ_COLOUR_FIX is set, which turns the
// colour fix on whatever the setting says.
AppliedSettings applied_settings(const settings::Settings& s, bool colour_fix_variable);

// Whether TQ_COLOUR_FIX is set, to any value (an empty one too).
bool colour_fix_variable();

// The settings applied to the App: live values, view, the switches the Game
// and the script state take at once, the menu's finished mark and the
// sound options. The settings become the App's last-written copy.
void apply_settings(App& a, const settings::Settings& s);

}  // namespace startup
