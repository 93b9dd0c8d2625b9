#pragma once
// Which General MIDI SoundFont the music uses: the file TQ_SOUNDFONT names,
// else the first "*.sf2" in a fixed list of folders.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace music {

// The folders searched, in order, when TQ_SOUNDFONT is not used.
std::vector<std::filesystem::path> soundfont_folders(
    const std::filesystem::path& game, const std::vector<std::filesystem::path>& further);

// Whether the file name's extension (after its last dot) is "sf2" in any
// letter case; a name that only starts with its dot has no extension.
bool has_sf2_extension(std::string_view file_name);

// The SoundFont to load, or nothing. Never fails; a TQ_SOUNDFONT path is
// taken untested.
std::optional<std::filesystem::path> find_soundfont(
    const std::filesystem::path& game, const std::vector<std::filesystem::path>& further);

}  // namespace music
