#include "tqengine/src/game/restored.hpp"

#include <utility>

namespace game::restored {

bool add(Restored& r, RestoredEntry entry) {
  if (r.entries.size() >= kMaxRestored) return false;
  r.entries.push_back(std::move(entry));
  return true;
}

void forget_all(Restored& r) { r.entries.clear(); }

}  // namespace game::restored
