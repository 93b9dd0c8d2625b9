/*
 * Brings up the sound output and fills the audio record. The two-argument start opens SDL's audio
 * layer, picks a device format, loads songs and SoundFont, opens the effects archive and opens the
 * device last, as that sets the output thread running. The device rate is stored before the
 * SoundFont is loaded, because the music player is built for it. Missing songs, SoundFont or
 * effects leave their part of the record empty, while a failing layer, device or format is
 * returned as an error.
 */
#include "tqview/src/audio/audio.hpp"

#include <SDL.h>
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <iostream>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/fluid_synth.hpp"
#include "tqdata/src/soundfont.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/output.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/platform/game_folder.hpp"
#include "tqview/src/platform/settings.hpp"

namespace audio {

namespace fs = std::filesystem;

void stream_error(const std::string& error, std::ostream& errors) {
  errors << "audio: " << error << '\n';
}

std::vector<fs::path> soundfont_search_folders(const std::optional<fs::path>& program,
                                               const std::optional<fs::path>& settings_folder) {
  std::vector<fs::path> folders;
  if (program) {
    // The game-folder search's candidates, without its leading ".".
    auto candidates = settings::candidate_folders(program);
    // Skipping one element relies on the list holding at least its leading entry.
    folders.assign(candidates.begin() + 1, candidates.end());
  }
  if (settings_folder) folders.push_back(*settings_folder);
  return folders;
}

std::string no_soundfont_message(const std::optional<fs::path>& settings_folder) {
  const std::string where = settings_folder ? settings_folder->string() : "the settings folder";
  return fmt::format(
      "music disabled: no SoundFont: put a General MIDI .sf2 in the game folder, next to the "
      "program or in {} (Fedora: `sudo dnf install fluid-soundfont-gm`), or set "
      "TQ_SOUNDFONT=/path/to/GM.sf2",
      where);
}

namespace {

// Names both byte orders, since callback_for takes only the machine's own and the other must still
// be readable in the error message.
std::string format_name(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_U8: return "U8";
    case AUDIO_S8: return "S8";
    case AUDIO_S16LSB: return "S16LSB";
    case AUDIO_S16MSB: return "S16MSB";
    case AUDIO_U16LSB: return "U16LSB";
    case AUDIO_U16MSB: return "U16MSB";
    case AUDIO_S32LSB: return "S32LSB";
    case AUDIO_S32MSB: return "S32MSB";
    case AUDIO_F32LSB: return "F32LSB";
    case AUDIO_F32MSB: return "F32MSB";
    // The width of six counts the 0x prefix, so a format of 8 prints as 0x0008.
    default: return fmt::format("{:#06x}", format);
  }
}

// The default device's own configuration. Layers that cannot tell it (the
// dummy and plain ALSA drivers among them) get 48 kHz stereo float, which
// the layer converts to whatever the device plays.
SDL_AudioSpec default_spec() {
  SDL_AudioSpec spec{};
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && spec.freq > 0 && spec.channels > 0) {
    SDL_free(name);
    return spec;
  }
  // The query may have left partial values behind, so the fallback starts from a zeroed spec.
  spec = SDL_AudioSpec{};
  spec.freq = 48000;
  spec.format = AUDIO_F32SYS;
  spec.channels = 2;
  return spec;
}

// The song list; a missing or broken archive means no songs, silently.
void load_songs(Audio& audio) {
  auto bank = open_flex(gamedata::find_file(audio.data_folder, "SOUND/MUSIC.FLX"));
  if (!bank) return;
  // The list is read before the archive is moved into the record, where convert_song later fetches
  // entries by song number.
  audio.songs = music::song_list(bank->archive);
  audio.music_archive = std::move(bank->archive);
}

// Needs device_rate set and load_songs done: the player is made for that rate and the report
// counts the songs.
void load_soundfont(Audio& audio, std::ostream& errors) {
  const auto settings_folder = settings::folder();
  const auto path = music::find_soundfont(
      audio.data_folder, soundfont_search_folders(settings::program_file(), settings_folder));
  if (!path) {
    errors << no_soundfont_message(settings_folder) << '\n';
    return;
  }
  auto player = music::load_soundfont(*path, audio.device_rate);
  if (!player) {
    errors << "music disabled: " << player.error().to_string() << '\n';
    return;
  }
  errors << fmt::format("music: {} songs, SoundFont {}, {} Hz", audio.songs.size(), path->string(),
                        audio.device_rate)
         << '\n';
  // The player is built before the lock is taken, so the lock covers only the move.
  audio.mixer->lock()->music = std::move(*player);
}

ErrorResult<Unit> open_stream(Audio& audio, const SDL_AudioSpec& config) {
  const auto callback = callback_for(config.format);
  if (!callback) return fail(unsupported_format(config.format));
  auto output = std::make_unique<Output>();
  output->mixer = audio.mixer;
  output->channels = config.channels;
  SDL_AudioSpec want = config;
  want.samples = 0;  // the layer's default buffer size
  want.callback = *callback;
  // SDL keeps this raw pointer. Attaching the Output later moves only its owner, so the address
  // stays valid.
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // Only the buffer size may differ from the request; SDL converts the rest, so the callback's
  // sample type and the channel count stay right.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) return fail(Error(SDL_GetError()));
  // Room for the device's buffer now, so the output thread never allocates.
  const std::size_t frames = std::size_t{have.samples} * 2;
  output->left.reserve(frames);
  output->right.reserve(frames);
  audio.stream.attach(device, std::move(output));
  // SDL opens a device paused. The callback first runs after this call, when the buffers are
  // reserved and the stream owns the Output.
  SDL_PauseAudioDevice(device, 0);
  return Unit{};
}

}  // namespace

// The SYS constants mean the machine's own byte order, so AUDIO_S16MSB on a little-endian machine
// gets no callback.
std::optional<Callback> callback_for(std::uint16_t format) {
  switch (format) {
    case AUDIO_F32SYS: return output_f32;
    case AUDIO_S32SYS: return output_i32;
    case AUDIO_S16SYS: return output_i16;
    case AUDIO_U16SYS: return output_u16;
    default: return std::nullopt;
  }
}

Error unsupported_format(std::uint16_t format) {
  return Error(fmt::format("unsupported audio sample format {}", format_name(format)));
}

ErrorResult<Audio> start(const fs::path& data_folder, std::ostream& errors) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return fail(Error(SDL_GetError()).context("no audio output device"));
  }
  Audio audio;
  // From here the record owns the audio layer, so the early returns below release it through the
  // stream's destructor.
  audio.stream = OutputStream::with_layer();
  // -1 means the layer cannot list its devices; only a list that is known
  // to be empty means there is none.
  if (SDL_GetNumAudioDevices(0) == 0) return fail(Error("no audio output device"));
  const SDL_AudioSpec config = default_spec();
  audio.device_rate = static_cast<std::uint32_t>(config.freq);
  audio.data_folder = data_folder;
  load_songs(audio);
  load_soundfont(audio, errors);
  audio.sound_bank = open_flex(gamedata::find_file(data_folder, "SOUND/SOUND.FLX"));
  if (!audio.sound_bank) errors << "sound effects disabled: no SOUND/SOUND.FLX\n";
  auto opened = open_stream(audio, config);
  if (!opened) return fail(std::move(opened).error());
  // Read under the lock because the output thread is already running.
  audio.music_available = audio.mixer->lock()->music.has_value();
  // Moving the record out doesn't disturb the output thread, whose Output has its own shared
  // pointer to the mixer.
  return audio;
}

void apply_settings(Audio& audio, const settings::Settings& options) {
  set_volume(audio, options.volume);
  set_ambience(audio, options.ambience);
  audio.effects_on = options.effects;
  audio.footsteps_on = options.footsteps;
  // Only switching music off acts here; with music on, nothing starts until a song is asked for.
  if (!options.music) {
    audio.music_off = true;
    play_song(audio, false, 0);
  }
}

ErrorResult<Audio> start(const fs::path& data_folder) { return start(data_folder, std::cerr); }

}  // namespace audio
