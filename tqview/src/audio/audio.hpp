#pragma once
// The player's sound: the start-up that
// opens the default output device, reads the song list, loads a SoundFont
// and opens the sound effects. Music, effects and speech are started by the
// operations of music.hpp, voices.hpp and speech.hpp.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqview/src/audio/audio_record.hpp"
#include "tqview/src/platform/settings.hpp"

namespace audio {

// Opens the default output device and starts it, with the songs, the
// SoundFont and the sound effects of the data folder. Missing media cost a
// line on `errors`; only the output itself can fail.
ErrorResult<Audio> start(const std::filesystem::path& data_folder, std::ostream& errors);
ErrorResult<Audio> start(const std::filesystem::path& data_folder);

// The settings file's sound options applied at start-up: music volume,
// background level, the effects and footsteps switches, and music off.
void apply_settings(Audio& audio, const settings::Settings& options);

// An output callback in the audio layer's form.
using Callback = void (*)(void* output, std::uint8_t* stream, int bytes);
// The callback for a sample format of the audio layer; none for formats
// other than the four.
std::optional<Callback> callback_for(std::uint16_t format);
// "unsupported audio sample format {}" with the format's name.
Error unsupported_format(std::uint16_t format);

// The stream's error report: "audio: {}" on the error stream.
void stream_error(const std::string& error, std::ostream& errors);

// The further folders of the SoundFont search: the program's folder and up
// to three above it, then the settings folder.
std::vector<std::filesystem::path> soundfont_search_folders(
    const std::optional<std::filesystem::path>& program,
    const std::optional<std::filesystem::path>& settings_folder);

// The line printed when no SoundFont was found.
std::string no_soundfont_message(const std::optional<std::filesystem::path>& settings_folder);

}  // namespace audio
