#pragma once
// The restorable items the game has put back.

#include <string_view>

#include "tqengine/src/game/records/restored.hpp"

namespace game::restored {

// Whether the game's table of restorable items has a row of that name.
bool known(std::string_view name);
// Adds the entry behind the others when the table knows its name and the
// list does not hold it yet; false, and nothing added, otherwise. A row
// fires once a game, so the first entry of a name is the one it recorded.
bool add(Restored& r, RestoredEntry entry);
void forget_all(Restored& r);

}  // namespace game::restored
