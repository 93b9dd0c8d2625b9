#pragma once
// Eggs: which eggs the Avatar has just stepped into. An egg fires once when
// the Avatar's box enters its range and is re-armed when a tick finds the
// Avatar outside it.

#include <cstdint>
#include <variant>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/numbers.hpp"
#include "tqengine/src/world/world.hpp"

struct EggHatch {
  ItemNumber egg = 0;
  bool operator==(const EggHatch&) const = default;
};

struct EggTeleport {
  std::uint16_t map = 0;
  std::uint8_t destination = 0;
  bool operator==(const EggTeleport&) const = default;
};

using EggEntry = std::variant<EggHatch, EggTeleport>;

namespace world {

// Teleport eggs: frame 1 is a destination, every other frame a teleporter
// that leads to the destination of its number.
inline constexpr std::uint8_t kTeleportFamily = 8;
inline constexpr std::uint32_t kDestinationFrame = 1;

// The eggs the Avatar entered this tick, in egg-list order. `arrival` is the
// Game's teleport-arrival flag: while set no teleporter fires, and it is
// cleared once no teleporter holds the Avatar.
std::vector<EggEntry> egg_query(World& w, const WorldData& data, std::uint8_t& arrival);

// The eggs as a loaded game finds them: the Avatar has stood where it is,
// so every egg that holds it counts as entered and fires only after the
// Avatar has left it and come back; every other egg is armed. True when a
// teleporter holds the Avatar: the game then stands as after an arrival.
bool settle_eggs(World& w, const WorldData& data);

}  // namespace world
