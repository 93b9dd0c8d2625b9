#pragma once
// The restorable items the game has put back.

#include "tqengine/src/game/records/restored.hpp"

namespace game::restored {

// Adds the entry behind the others; false, and nothing added, when the list
// holds kMaxRestored already.
bool add(Restored& r, RestoredEntry entry);
void forget_all(Restored& r);

}  // namespace game::restored
