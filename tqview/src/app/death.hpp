#pragma once
// The Avatar's death as the player sees it: the death song, the fall
// played out, ten seconds of stillness, the gravestone, and once it is
// read, the game menu that cannot be closed.

#include <chrono>

#include "tqengine/src/game/game.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// How long the dead Avatar lies before the gravestone shows: ten whole
// seconds counted from the end of its fall.
inline constexpr auto kGraveWait = std::chrono::seconds(10);

// One step of the sequence in a game frame while the Avatar is dead; the
// gravestone waits while something modal is up.
void death_step(App& a, const Game& g, shell::Instant now, bool modal);

}  // namespace draw
