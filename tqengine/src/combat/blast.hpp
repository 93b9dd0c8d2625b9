#pragma once
// A blast: a burst of flame and a bang where an item stands, and a blow to
// everything within 160 units. The blow is struck through the function the
// caller lends (combat::damage), so that the blast sits below the damage
// that may set off another blast when it strikes an explosive item.

#include <cstddef>
#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

using Strike = void (*)(Game& g, ItemNumber target, ItemNumber attacker, std::uint64_t direction,
                        std::int32_t amount, std::uint16_t type);

// The direction (0 to 7) of a blow from a blast toward something dx, dy
// away from it.
std::uint8_t blast_direction(std::int32_t dx, std::int32_t dy);

// Blows the item up where it stands, striking each victim with `strike`;
// with `destroy` the item itself goes first. Nothing for an item not in the
// World.
void blast(Game& g, ItemNumber n, bool destroy, Strike strike);

// How many blasts the last chain that ended queued behind its outermost
// one, past the nesting limit: at most one for each explosive it reached.
std::size_t last_chain_queued();

}  // namespace combat
