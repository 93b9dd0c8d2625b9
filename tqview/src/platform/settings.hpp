#pragma once
// The player's options in its own settings file, "settings.cfg": one
// "key = value" line per option under a header and a version line, always
// written whole from one record.
//
// Reading never fails: a missing file, a line that doesn't read or a value
// out of range leaves the default or the previous value. Writing never fails
// loudly: a folder that can't be written costs one line on the error stream.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

struct Settings {
  std::string upscaler = "nearest";
  std::uint32_t scale = 0;  // 0 = automatic
  float zoom = 0.0f;        // 0 = automatic
  bool classic_text = false;
  bool music = true;
  bool effects = true;
  bool footsteps = true;
  float volume = 0.5f;  // the music volume
  float ambience = 0.5f;
  bool cutaway = true;
  bool smooth_camera = true;
  bool fullscreen = false;
  bool left_handed = false;
  float gamma = 1.0f;
  bool colour_fix = false;
  bool cheats = false;
  bool restored = false;
  bool climbing = true;  // true = classic, false = enhanced
  bool discord = true;
  std::string data;  // the remembered game folder
  bool finished = false;
  bool pad = true;
  float pad_speed = 0.5f;
  float pad_deadzone = 0.2f;
  bool swap_sticks = false;
  bool touch_buttons = true;
  std::string language;           // empty (automatic) or one character
  bool speech_font = false;       // true = enhanced
  std::uint64_t speech_size = 1;  // 0 small, 1 medium, 2 large, 3 huge

  bool operator==(const Settings&) const = default;
};

// The settings folder: $XDG_CONFIG_HOME, else $APPDATA, else $HOME/.config,
// joined with "veltmoorgate". A variable that is empty or holds a relative
// path counts as unset, so the file never lands in whatever folder the
// player was started from. None when no variable serves.
std::optional<std::filesystem::path> folder();
// "settings.cfg" in the settings folder.
std::optional<std::filesystem::path> file_path();

// The settings file's text read into a record.
Settings parse(std::string_view text);
// The whole file's text for a record.
std::string format(const Settings& settings);

// Whether a text value can be stored: text with a line break would add
// lines of its own, and text that isn't UTF-8 would make the whole file
// unreadable. Such values are written as their defaults.
bool storable(std::string_view value);

// The settings file read, or the defaults.
Settings load();
// Writes the whole file; a failure is printed on `errors` and goes no
// further.
void save(const Settings& settings, std::ostream& errors);
void save(const Settings& settings);

}  // namespace settings
