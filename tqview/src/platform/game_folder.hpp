#pragma once
// Finding the game's folder when the command line names none: the folder
// remembered in the settings, the current folder, the program's folder and
// its parents, and at last the folder dialog, whose pick is remembered.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqview/src/platform/message_box.hpp"

namespace settings {

// The folder that holds the game: its "TQ" sub-folder when that holds
// STATIC/TQSHAPES.FLX, else the folder itself when it does, else none. Names
// match in any case; a folder that can't be read only means "not found".
std::optional<std::filesystem::path> check_game_folder(const std::filesystem::path& folder);

// "." and then the folder of the program's file with up to three of its
// parents, nearest first; only "." without the program's file.
std::vector<std::filesystem::path> candidate_folders(
    const std::optional<std::filesystem::path>& program);

// The running program's file, when the system tells it.
std::optional<std::filesystem::path> program_file();

// The game folder: the command line's folder unchanged and untested, else
// the first folder of the search that holds the game, else the dialog's
// pick, asked again after each wrong pick until one holds the game or the
// dialog is cancelled.
ErrorResult<std::filesystem::path> find_game_folder(
    const std::optional<std::string>& argument, dialogs::MessageBoxes& boxes,
    const std::optional<std::filesystem::path>& program = program_file());

}  // namespace settings
