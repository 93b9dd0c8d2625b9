/*
 * Builds a list of candidate folders and walks it until one holds a file whose name passes the
 * extension test; only the name is looked at, not the contents. Folder errors count as no match,
 * so an absent folder just passes the search on to the next.
 */
#include "tqdata/src/soundfont.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/text.hpp"

namespace music {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemFolders[] = {
    "/usr/share/soundfonts",       "/usr/share/sounds/sf2",          "/usr/share/sounds/sf3",
    "/usr/local/share/soundfonts", "/opt/homebrew/share/soundfonts",
};

// Decoding copies valid UTF-8 unchanged, so any difference means that an invalid sequence was
// replaced.
bool valid_utf8(std::string_view s) {
  return text::utf8_lossy(ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())) == s;
}

// The first entry of the folder, in listing order, with the sf2 extension.
std::optional<fs::path> first_sf2(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  // The iterator's order is unspecified, so among several matches the file system decides which
  // wins.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    if (has_sf2_extension(it->path().filename().string())) return it->path();
  }
  return std::nullopt;
}

}  // namespace

bool has_sf2_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  // A trailing dot is in range: for "a." substr(2) is empty and fails the comparison.
  const std::string_view ext = name.substr(dot + 1);
  return text::ascii_upper(ext) == "SF2";
}

std::vector<fs::path> soundfont_folders(const fs::path& game,
                                        const std::vector<fs::path>& further) {
  // The game's own SOUND folder may be spelt in any case, like its files.
  auto sound = gamedata::find_file(game, "SOUND");
  std::vector<fs::path> folders{game, sound ? *sound : game / "SOUND"};
  folders.insert(folders.end(), further.begin(), further.end());
  if (const char* home = std::getenv("HOME"))
    folders.push_back(fs::path(home) / "Library/Audio/Sounds/Banks");
  for (const char* f : kSystemFolders) folders.emplace_back(f);
  return folders;
}

std::optional<fs::path> find_soundfont(const fs::path& game, const std::vector<fs::path>& further) {
  // A value that is not valid UTF-8 is ignored, and the folder search runs as if the variable were
  // unset.
  if (const char* named = std::getenv("TQ_SOUNDFONT"); named != nullptr && valid_utf8(named)) {
    return fs::path(named);
  }
  for (const fs::path& folder : soundfont_folders(game, further)) {
    if (auto found = first_sf2(folder)) return found;
  }
  return std::nullopt;
}

}  // namespace music
