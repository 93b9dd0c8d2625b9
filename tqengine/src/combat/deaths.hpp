#pragma once
// The end of an actor: its death (processes and paths stopped, out of
// combat, the death animation, what the creature drops, its revival or its
// pieces) and its removal from play once the death is over.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// The animation action an actor dies with.
constexpr std::uint64_t kDeathAction = 14;

// The actor dies of a blow from the direction (pointing at it) of the type.
// Its dead byte and hit points are set here.
void die(Game& g, ItemNumber t, std::uint64_t direction, std::uint16_t type);

// Takes an actor of the World out of play: its processes end, it gains
// stored flag 0x0800 and goes off the map, leaves combat, its waits and
// paths end and it leaves the revival list. Nothing for an actor not in
// the World.
void actor_down(Game& g, ItemNumber n);

}  // namespace combat
