#pragma once
// New creatures: the NPC numbers that a made creature may take, and making
// one under the first of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/game/game.hpp"

namespace spawn {

struct Made {
  bool made = false;
  ItemNumber number = 0;

  bool operator==(const Made&) const = default;
};

// Stored flags of a creature made for a while; a record with both of them
// set is a discarded one whose number may be taken again.
constexpr std::uint16_t kTemporary = 0x0080;
constexpr std::uint16_t kDiscarded = 0x0800;

// The numbers 2 to 254 that no loaded World or cached NPC still uses,
// ascending.
std::vector<std::uint16_t> free_npc_numbers(const Game& g);

// A creature of the shape at the point under the first free number, facing
// the direction (0 to 7; a random one when none is given), its stats drawn
// from its creature type. Not made when no number is free.
Made create_creature(Game& g, std::uint16_t shape, WorldPoint p,
                     std::optional<std::uint8_t> direction = std::nullopt);

}  // namespace spawn
