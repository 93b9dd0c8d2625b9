#pragma once
// The fighters of the current map: who is in combat mode after a start or
// a map change, and the combat record each of them begins with.

#include <cstdint>

#include "tqengine/src/game/game.hpp"

namespace combat {

// A new record for the actor, replacing any it had: its facing read from
// its frame, the changeling mark when it now has the changeling's shape,
// and the given cast state; every other field zero.
void fresh_record(Game& g, ItemNumber actor, std::uint16_t cast_flag, std::uint16_t cast_pid);

// With `from_stats`, the living NPCs on the map whose stats say they were
// fighting rejoin the combat map, in ascending order. Then every member but
// the Avatar gets a fresh record with no cast.
void restore_roster(Game& g, bool from_stats);

}  // namespace combat
