#pragma once
// Finding files in the game's data folder, the language choice, and reading
// one game file from the folder or from the loaded save.
//
// A copy of the game on disk may name its files in any mixture of cases, so
// no file is opened by its literal path: every lookup lists each folder on
// the way and matches names without regard to ASCII case.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/save.hpp"

namespace gamedata {

namespace fs = std::filesystem;

// The path that `relative` ("STATIC/TQPAL.PAL") names under `folder`, each
// component matched without regard to ASCII case; the first listed match wins.
DataResult<fs::path> find_file(const fs::path& folder, std::string_view relative);

// `find_file` of the template with "{}" replaced by the effective language
// letter, falling back to 'E'.
DataResult<fs::path> find_localized(const fs::path& folder, std::string_view path_template);

// The letters, in table order, whose usecode archive the folder holds.
std::vector<char> available_languages(const fs::path& folder);
// The letter used for per-language data.
char effective_language(const fs::path& folder);
// "English", "German", ...; any unknown letter is "English".
std::string_view language_name(char letter);
// Sets the chosen letter; nothing means automatic.
void set_language(std::optional<char32_t> letter);

// Reads a whole regular file. Anything else (a FIFO, a device, a folder) fails
// with "{path} is not a regular file" without blocking, and a file over 1 GiB,
// larger than any file of the game, with "{path} is larger than any game file
// (over 1 GiB)".
DataResult<Bytes> read_file(const fs::path& path);

// One game file: a "GAMEDAT/" name from the loaded save when there is one,
// every other name from the folder.
DataResult<Bytes> read_game_file(const fs::path& folder, const SaveFile* save,
                                 std::string_view name);

// The files of GAMEDAT/ under upper-cased names: what a new game starts from.
SaveFile gamedat_entries(const fs::path& folder);

}  // namespace gamedata
