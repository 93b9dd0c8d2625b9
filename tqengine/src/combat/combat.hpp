#pragma once
// Combat state kept in the World: who fights whom.

#include <cstdint>
#include <map>

#include "tqengine/src/world/item.hpp"

// An actor's current target (0 = nobody yet) and the first nonzero target it
// was given since it entered the map.
struct CombatTargets {
  ItemNumber current = 0;
  ItemNumber first = 0;

  bool operator==(const CombatTargets&) const = default;
};

// Actor number -> its targets. An actor is in combat mode exactly when it has
// an entry.
using CombatMap = std::map<ItemNumber, CombatTargets>;
