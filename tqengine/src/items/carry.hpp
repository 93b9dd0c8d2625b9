#pragma once
// How much the Avatar carries and may carry. Weights are in the World's
// unit, a tenth of what the player sees; the capacity is 40 per point of
// the Avatar's strength.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/items/messages.hpp"

namespace items {

// The strength of an Avatar without a stats record, for carrying.
inline constexpr std::uint32_t kCarryStrength = 15;
inline constexpr std::uint32_t kCapacityPerStrength = 40;

struct Burden {
  std::uint32_t weight = 0;
  std::uint32_t capacity = 0;

  bool operator==(const Burden&) const = default;
};

// The weight of the Avatar's direct contents with all they hold, and the
// capacity.
Burden carried_weight(const Game& g);
// The same in the player's unit, for the paperdoll: the weight rounded
// up, the capacity down.
Burden burden(const Game& g);
// "That's too heavy." when moving the item into the holder would load the
// Avatar past its capacity. Only moves that end with the Avatar are
// weighed, and only items it does not already carry.
Message too_heavy(const Game& g, ItemNumber item, ItemNumber holder);

}  // namespace items
