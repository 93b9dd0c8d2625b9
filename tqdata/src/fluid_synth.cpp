#include "tqdata/src/fluid_synth.hpp"

#include <fluidsynth.h>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include <fmt/core.h>

namespace fluid {

namespace {

constexpr int kVoices = 64;
constexpr std::size_t kReadBuffer = 8192;

// FluidSynth logs through process-wide hooks. While a SoundFont loads on
// this thread its first error becomes the load's message; otherwise
// errors print as one line on the error stream and the chatter is dropped.
thread_local std::string* g_capture = nullptr;

void log_line(int level, const char* message, void*) {
  if (level > FLUID_ERR || message == nullptr) return;
  if (g_capture != nullptr) {
    // The first complaint says what is wrong; the loaders tried after it
    // only add that they failed too.
    if (g_capture->empty()) *g_capture = message;
    return;
  }
  fmt::print(stderr, "fluidsynth: {}\n", message);
}

// The synthesizer's file readers report through GLib's log; those lines take
// the same way.
void glib_line(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
  const bool serious =
      (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0;
  log_line(serious ? FLUID_ERR : FLUID_INFO, message, nullptr);
}

void route_logs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
      fluid_set_log_function(level, log_line, nullptr);
    g_log_set_default_handler(glib_line, nullptr);
  });
}

// SoundFont file access through a stdio stream with an 8 KiB buffer.
void* open_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f != nullptr) std::setvbuf(f, nullptr, _IOFBF, kReadBuffer);
  return f;
}
int read_file(void* buf, fluid_long_long_t count, void* handle) {
  if (count < 0) return FLUID_FAILED;
  const auto want = static_cast<std::size_t>(count);
  return std::fread(buf, 1, want, static_cast<std::FILE*>(handle)) == want ? FLUID_OK
                                                                           : FLUID_FAILED;
}
int seek_file(void* handle, fluid_long_long_t offset, int origin) {
  return fseeko(static_cast<std::FILE*>(handle), static_cast<off_t>(offset), origin) == 0
             ? FLUID_OK
             : FLUID_FAILED;
}
fluid_long_long_t tell_file(void* handle) { return ftello(static_cast<std::FILE*>(handle)); }
int close_file(void* handle) {
  return std::fclose(static_cast<std::FILE*>(handle)) == 0 ? FLUID_OK : FLUID_FAILED;
}

class FluidSynthesizer final : public Synthesizer {
 public:
  FluidSynthesizer(fluid_settings_t* settings, fluid_synth_t* synth)
      : settings_(settings), synth_(synth) {}
  ~FluidSynthesizer() override {
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
  }
  FluidSynthesizer(const FluidSynthesizer&) = delete;
  FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

  void send(std::uint8_t channel, std::uint8_t command, std::uint8_t data1,
            std::uint8_t data2) override {
    const int ch = channel;
    switch (command) {
      case 0x80: fluid_synth_noteoff(synth_, ch, data1 & 0x7F); break;
      case 0x90: fluid_synth_noteon(synth_, ch, data1 & 0x7F, data2 & 0x7F); break;
      case 0xA0: fluid_synth_key_pressure(synth_, ch, data1 & 0x7F, data2 & 0x7F); break;
      case 0xB0: fluid_synth_cc(synth_, ch, data1 & 0x7F, data2 & 0x7F); break;
      case 0xC0: fluid_synth_program_change(synth_, ch, data1 & 0x7F); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, ch, data1 & 0x7F); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, ch, (data1 & 0x7F) | ((data2 & 0x7F) << 7)); break;
      default: break;
    }
  }
  void release_all() override { fluid_synth_all_notes_off(synth_, -1); }
  void reset() override {
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
  }
  void render(float* left, float* right, std::size_t frames) override {
    fluid_synth_write_float(synth_, static_cast<int>(frames), left, 0, 1, right, 0, 1);
  }
  void set_gain(float gain) override { fluid_synth_set_gain(synth_, gain); }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

// Nothing when the settings cannot be made or the rate is outside what the
// synthesizer supports (it would otherwise fall back to its own rate).
fluid_settings_t* make_settings(std::uint32_t rate) {
  fluid_settings_t* s = new_fluid_settings();
  if (s == nullptr) return nullptr;
  if (fluid_settings_setnum(s, "synth.sample-rate", static_cast<double>(rate)) != FLUID_OK) {
    delete_fluid_settings(s);
    return nullptr;
  }
  fluid_settings_setint(s, "synth.polyphony", kVoices);
  fluid_settings_setint(s, "synth.reverb.active", 1);
  fluid_settings_setint(s, "synth.chorus.active", 1);
  // The player serialises every call under its own lock.
  fluid_settings_setint(s, "synth.threadsafe-api", 0);
  return s;
}

// Opens the file and checks its RIFF "sfbk" header, so that files of other
// kinds are refused plainly instead of by every loader the synthesizer has.
DataResult<Unit> check_head(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    const int err = errno;
    return fail(DataError::io(fmt::format("{}: {}", path, std::generic_category().message(err))));
  }
  std::uint8_t head[12] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    return fail(DataError::bad(fmt::format("{}: not a SoundFont file", path)));
  }
  return Unit{};
}

}  // namespace

DataResult<std::shared_ptr<Synthesizer>> create(const std::filesystem::path& soundfont,
                                                std::uint32_t rate) {
  route_logs();
  const std::string path = soundfont.string();
  if (rate == 0) return fail(DataError::bad(fmt::format("{}: output sample rate is 0", path)));
  if (auto head = check_head(path); !head) return fail(std::move(head).error());
  std::string message;
  g_capture = &message;
  fluid_settings_t* settings = make_settings(rate);
  fluid_synth_t* synth = settings != nullptr ? new_fluid_synth(settings) : nullptr;
  auto result = std::make_shared<FluidSynthesizer>(settings, synth);
  if (synth == nullptr) {
    g_capture = nullptr;
    if (message.empty()) message = fmt::format("cannot create a synthesizer at {} Hz", rate);
    return fail(DataError::bad(fmt::format("{}: {}", path, message)));
  }
  fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
  if (loader != nullptr) {
    fluid_sfloader_set_callbacks(loader, open_file, read_file, seek_file, tell_file, close_file);
    fluid_synth_add_sfloader(synth, loader);
  }
  const int id = fluid_synth_sfload(synth, path.c_str(), 1);
  g_capture = nullptr;
  if (id == FLUID_FAILED) {
    if (message.empty()) message = "not a SoundFont";
    return fail(DataError::bad(fmt::format("{}: {}", path, message)));
  }
  return std::shared_ptr<Synthesizer>(std::move(result));
}

}  // namespace fluid

namespace music {

DataResult<MusicPlayer> load_soundfont(const std::filesystem::path& soundfont, std::uint32_t rate) {
  auto synth = fluid::create(soundfont, rate);
  if (!synth) return fail(std::move(synth).error());
  return make_player(std::move(*synth), rate);
}

}  // namespace music
