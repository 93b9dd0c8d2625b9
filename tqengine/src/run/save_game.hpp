#pragma once
// Saving a running game: its state written into a numbered save slot, with
// the side file bound to the bytes written (see side_file.hpp for the order).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/persist/state.hpp"

namespace game {

// Every entry to write, from a copy of the game's state; the Game is left
// as it was.
persist::StoredState collect_save_state(const Game& g);

// Writes the game to SAVEGAME/TQSAVE.nnn of the folder and its side file;
// returns the save file's path. A game whose items do not all fit the object
// cache is not saved, nor one whose side file cannot be written: the slot
// keeps what it held.
ErrorResult<std::filesystem::path> save_to_slot(const Game& g, const std::filesystem::path& folder,
                                                std::uint32_t slot, std::string_view description);

}  // namespace game
