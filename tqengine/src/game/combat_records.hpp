#pragma once
// The combat records of the NPCs that take combat turns.

#include <cstdint>

#include "tqengine/src/game/records/combat.hpp"

namespace game::combat_records {

// The actor's record becomes this one, whatever it had.
void replace(CombatRecords& records, ItemNumber actor, const CombatRecord& record);
// The actor is a changeling of the kind with its countdowns; the rest of
// its record stays (a new record starts at zero).
void set_changeling(CombatRecords& records, ItemNumber actor, std::uint8_t kind,
                    std::uint32_t disguise, std::uint32_t hiding);
// The actor's record goes (it is out of play).
void forget(CombatRecords& records, ItemNumber actor);
// Every record goes, as when the map is left.
void forget_all(CombatRecords& records);

}  // namespace game::combat_records
