/*
 * Reads and writes the player's options as lines of "key = value". load() finds the file, checks
 * that it is UTF-8 and passes it to parse(), which feeds each line to read_line() and settles the
 * zoom at the end. save() goes the other way, through format() and a replacement of the whole
 * file. Reading looks keys up in the tables below, while format() names each key itself, so a new
 * option has to be added on both sides.
 */
#include "tqview/src/platform/settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/files.hpp"
#include "tqdata/src/text.hpp"
#include "tqview/src/platform/numbers.hpp"

namespace settings {

namespace fs = std::filesystem;

namespace {

// Holds no equals sign, so parse() passes over it like any line without one.
constexpr std::string_view kHeader =
    "# Veltmoorgate settings (written by the game; edit while it isn't running)";
constexpr std::uint32_t kVersion = 2;

struct FlagKey {
  std::string_view key;
  bool Settings::*field;
};

constexpr std::array<FlagKey, 17> kFlags{{
    {"classic_text", &Settings::classic_text},
    {"music", &Settings::music},
    {"effects", &Settings::effects},
    {"footsteps", &Settings::footsteps},
    {"cutaway", &Settings::cutaway},
    {"smooth_camera", &Settings::smooth_camera},
    {"fullscreen", &Settings::fullscreen},
    {"left_handed", &Settings::left_handed},
    {"colour_fix", &Settings::colour_fix},
    {"cheats", &Settings::cheats},
    {"restored", &Settings::restored},
    {"discord", &Settings::discord},
    {"finished", &Settings::finished},
    {"pad", &Settings::pad},
    {"swap_sticks", &Settings::swap_sticks},
    {"touch_buttons", &Settings::touch_buttons},
    {"speech_font", &Settings::speech_font},
}};

// The floats kept in a range; zoom has rules of its own.
struct FloatKey {
  std::string_view key;
  float Settings::*field;
  float low;
  float high;
};

constexpr std::array<FloatKey, 5> kFloats{{
    {"volume", &Settings::volume, 0.0f, 1.0f},
    {"ambience", &Settings::ambience, 0.0f, 1.0f},
    {"gamma", &Settings::gamma, 0.3f, 3.0f},
    {"pad_speed", &Settings::pad_speed, 0.1f, 1.0f},
    {"pad_deadzone", &Settings::pad_deadzone, 0.05f, 0.5f},
}};

// A replacement character that took one byte marks a malformed byte. A real U+FFFD in the text is
// three bytes long and passes.
bool is_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    if (text::next_code_point(s, pos) == U'\uFFFD' && pos - start == 1) return false;
  }
  return true;
}

// The first character, ASCII letters upper-cased.
std::string first_character(std::string_view value) {
  if (value.empty()) return {};
  std::size_t pos = 0;
  text::next_code_point(value, pos);
  return text::ascii_upper(value.substr(0, pos));
}

// What the reading keeps besides the record: the last zoom line and the
// last version line decide, so each later line overrides the earlier ones.
struct Reading {
  Settings settings;
  std::optional<float> zoom;
  bool is_new = false;
};

// Returns whether the key belongs to a table, not whether its value could be read; read_line()
// then looks no further.
bool read_flag_or_float(Settings& s, std::string_view key, std::string_view value) {
  for (const auto& flag : kFlags) {
    if (flag.key != key) continue;
    // Only the exact text "true" turns a flag on; "True", "1" or an empty value turns it off.
    s.*flag.field = value == "true";
    return true;
  }
  for (const auto& f : kFloats) {
    if (f.key != key) continue;
    // A not-a-number would pass any clamp unchanged, so it doesn't read; a
    // minus zero passes too, and is kept as a plain zero.
    const auto v = numbers::parse<float>(value);
    // "volume = 7" is kept as 1.0, while a value that isn't a number leaves the field as it was.
    if (v && !std::isnan(*v)) s.*f.field = std::clamp(*v, f.low, f.high) + 0.0f;
    return true;
  }
  return false;
}

void read_line(Reading& r, std::string_view key, std::string_view value) {
  Settings& s = r.settings;
  if (read_flag_or_float(s, key, value)) return;
  if (key == "climbing") {
    // Anything but "enhanced" means classic, which is also the default.
    s.climbing = value != "enhanced";
  } else if (key == "upscaler") {
    s.upscaler = value;
  } else if (key == "data") {
    s.data = value;
  } else if (key == "language") {
    // "de" is kept as "D", and an empty value stays empty, which means automatic.
    s.language = first_character(value);
  } else if (key == "scale") {
    s.scale = numbers::parse<std::uint32_t>(value).value_or(s.scale);
  } else if (key == "speech_size") {
    // Sizes over 3 are held at 3, so 9 reads as huge; an unreadable one changes nothing.
    if (const auto v = numbers::parse<std::uint64_t>(value))
      s.speech_size = std::min<std::uint64_t>(*v, 3);
  } else if (key == "zoom") {
    const auto v = numbers::parse<float>(value);
    // An unreadable or infinite value also wipes an earlier zoom line, and the zoom then follows
    // from the scale.
    r.zoom = v && std::isfinite(*v) ? v : std::nullopt;
  } else if (key == "version") {
    const auto v = numbers::parse<std::uint32_t>(value);
    r.is_new = v && *v >= kVersion;
  }
}

// Files written before the version line stored 2.0 for an automatic zoom.
float settled_zoom(const Reading& r) {
  const std::uint32_t scale = r.settings.scale;
  float zoom = 0.0f;
  if (r.zoom) {
    // Any negative zoom, minus zero included, becomes automatic.
    zoom = std::signbit(*r.zoom) ? 0.0f : *r.zoom;
  } else if (scale != 0) {
    // Without a zoom line the scale decides: 4 gives 4.0, 1 and 2 give 2.0, and 0 leaves the zoom
    // automatic.
    zoom = scale >= 3 ? static_cast<float>(scale) : 2.0f;
  }
  // Only an automatic scale marks the old 2.0 as automatic. With "scale = 2", or with a current
  // version line, a zoom of 2.0 is the player's choice and stays.
  if (!r.is_new && scale == 0 && zoom == 2.0f) zoom = 0.0f;
  return zoom;
}

// A value that prints as nothing but zeros is written without a sign, so a
// minus zero (or a tiny negative) never shows as "-0.00".
std::string fixed(float value, int decimals) {
  // Room for the longest float: a sign, 39 digits, the point and the two decimals asked for at
  // most here.
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  // -0.001 at two decimals prints as "-0.00" and loses its sign; "-0.50" has another digit and
  // keeps it.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos)
    text.remove_prefix(1);
  return std::string(text);
}

std::string_view flag(bool value) { return value ? "true" : "false"; }

std::string text_or(const std::string& value, std::string_view fallback) {
  return storable(value) ? value : std::string(fallback);
}

std::optional<fs::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<fs::path> folder() {
  if (auto xdg = absolute_variable("XDG_CONFIG_HOME")) return *xdg / "veltmoorgate";
  if (auto appdata = absolute_variable("APPDATA")) return *appdata / "veltmoorgate";
  if (auto home = absolute_variable("HOME")) return *home / ".config" / "veltmoorgate";
  return std::nullopt;
}

std::optional<fs::path> file_path() {
  auto path = folder();
  if (path) *path /= "settings.cfg";
  return path;
}

Settings parse(std::string_view text) {
  Reading r;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a line break the rest of the text is the line, so a last line that isn't ended still
    // counts.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first equals sign splits the line, so a folder such as "/games/a=b" is read back whole.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    read_line(r, text::trim(line.substr(0, equals)), text::trim(line.substr(equals + 1)));
  }
  // Has to wait for the last line, because the zoom depends on the scale and version, which may
  // stand anywhere in the file.
  r.settings.zoom = settled_zoom(r);
  return r.settings;
}

bool storable(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos && is_utf8(value);
}

std::string format(const Settings& s) {
  const Settings defaults;
  std::string out = fmt::format("{}\nversion = {}\n", kHeader, kVersion);
  const auto line = [&out](std::string_view key, std::string_view value) {
    out += fmt::format("{} = {}\n", key, value);
  };
  line("upscaler", text_or(s.upscaler, defaults.upscaler));
  line("scale", std::to_string(s.scale));
  line("zoom", fixed(s.zoom, 2));
  line("classic_text", flag(s.classic_text));
  line("music", flag(s.music));
  line("effects", flag(s.effects));
  line("footsteps", flag(s.footsteps));
  line("volume", fixed(s.volume, 2));
  // One decimal is all that lasts here: an ambience of 0.33 comes back as 0.3 after a save and a
  // load.
  line("ambience", fixed(s.ambience, 1));
  line("cutaway", flag(s.cutaway));
  line("smooth_camera", flag(s.smooth_camera));
  line("fullscreen", flag(s.fullscreen));
  line("left_handed", flag(s.left_handed));
  line("gamma", fixed(s.gamma, 1));
  line("colour_fix", flag(s.colour_fix));
  line("cheats", flag(s.cheats));
  line("restored", flag(s.restored));
  line("climbing", s.climbing ? "classic" : "enhanced");
  line("discord", flag(s.discord));
  line("data", text_or(s.data, defaults.data));
  line("finished", flag(s.finished));
  line("pad", flag(s.pad));
  line("pad_speed", fixed(s.pad_speed, 1));
  // Needs two decimals, as one would turn the lowest dead zone, 0.05, into 0.1.
  line("pad_deadzone", fixed(s.pad_deadzone, 2));
  line("swap_sticks", flag(s.swap_sticks));
  line("touch_buttons", flag(s.touch_buttons));
  line("language", text_or(s.language, defaults.language));
  line("speech_font", flag(s.speech_font));
  line("speech_size", std::to_string(s.speech_size));
  return out;
}

Settings load() {
  const auto path = file_path();
  if (!path) return {};
  const auto bytes = gamedata::read_file(*path);
  if (!bytes) return {};
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Checked for the file as a whole: one malformed byte gives the defaults for every option.
  if (!is_utf8(text)) return {};
  return parse(text);
}

void save(const Settings& settings, std::ostream& errors) {
  const auto path = file_path();
  if (!path) return;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  // The error code is tested, not the call's result, which is false as well when the folder
  // already exists.
  if (ec) {
    errors << fmt::format("couldn't save settings to {}: {}\n", path->string(), ec.message());
    return;
  }
  const std::string text = format(settings);
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const auto written = files::replace(*path, bytes);
  if (!written) {
    errors << fmt::format("couldn't save settings to {}: {}\n", path->string(),
                          written.error().message);
  }
}

void save(const Settings& settings) { save(settings, std::cerr); }

}  // namespace settings
