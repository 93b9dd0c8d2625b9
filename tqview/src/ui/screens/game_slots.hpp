#pragma once
// What the key commands share with the menus: loading a save slot (or a
// new game), saving to one, putting texts and item windows away, the
// input reset under a menu, and the short word to the player.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqview/src/ui/app.hpp"

namespace keys {

inline constexpr std::uint32_t kQuickSlot = 999;
inline constexpr std::uint32_t kNewGameSlot = 0;
inline constexpr std::string_view kMenuArtMissing = "The menu art (STATIC/TQGUMPS.FLX) is missing.";

// A toast when the text layer exists; silence without it.
void say(App& a, std::string_view message);

// The game the player asks for by slot, from the diary or the command line
// alike: slot 0 is a new game (GAMEDAT's, or TQSAVE.000 where GAMEDAT holds
// none), any other the save in it; the map, when given, is where it starts.
ErrorResult<Game> start_slot(const std::filesystem::path& folder, std::uint32_t slot,
                             std::optional<std::uint16_t> map);

// Loads slot n (999 the quick save, 0 a new game); a failure keeps the
// running game, says so and prints the engine's error on the error stream.
void quick_load(App& a, std::uint32_t slot);

// Saves the game into the slot; "Not now." while a script holds the Avatar
// or a question or readable is open. Whether it saved.
bool save(App& a, std::uint32_t slot, std::string_view description);

// Barks, readables and toasts put away (questions stay), the speech
// silenced; whether anything went.
bool close_texts(App& a);

// Every item window closed, each item told in list order; whether any was
// open.
bool close_gumps(App& a);

// No held key, button, press, pan or walk goes on under a menu.
void input_reset(App& a);

// Whether a script holds the Avatar still.
bool in_stasis(const App& a);

}  // namespace keys
