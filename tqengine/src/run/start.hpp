#pragma once
// Starting a game: a new game from the data folder's GAMEDAT files (or the
// fall-back save in slot 0), or a numbered save, with the Avatar on its map.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"

namespace game {

// A new game (load false; the slot is ignored) or the save in the slot; the
// map, when given, chooses the start map. Without scripts the game runs on
// after the line "scripts disabled: {}".
ErrorResult<Game> start_or_load(const std::filesystem::path& folder, bool load, std::uint32_t slot,
                                std::optional<std::uint16_t> map);

// The Game on its start map, built with the fixed-item edits a load's side
// file carries (the other maps' wait in the Game); only start_or_load calls
// it.
ErrorResult<Game> start_world(GameData data, std::optional<ScriptState> scripts,
                              std::optional<std::uint16_t> map, FixedEdits edits = {});

}  // namespace game
