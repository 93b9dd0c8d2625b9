/*
 * Keeps the combat records by actor number, at most one for each.
 */
#include "tqengine/src/game/combat_records.hpp"

namespace game::combat_records {

void replace(CombatRecords& records, ItemNumber actor, const CombatRecord& record) {
  records.insert_or_assign(actor, record);
}

void set_changeling(CombatRecords& records, ItemNumber actor, std::uint8_t kind,
                    std::uint32_t disguise, std::uint32_t hiding) {
  // Creates the record when the actor has none; otherwise only the four fields below change.
  CombatRecord& r = records[actor];
  r.changeling = 1;
  r.changeling_kind = kind;
  r.disguise = disguise;
  r.hiding = hiding;
}

void forget(CombatRecords& records, ItemNumber actor) { records.erase(actor); }

void forget_all(CombatRecords& records) { records.clear(); }

}  // namespace game::combat_records
