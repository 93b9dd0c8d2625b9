#pragma once
// Records of the Game that only the side file carries from one session to
// the next: the restorable items already put back, and the part of an NPC's
// combat record that outlives a save.

#include <cstdint>
#include <string>

// A restorable item the game has put back, and the game minute it did.
struct RestoredEntry {
  std::string name;
  std::uint32_t minute = 0;

  bool operator==(const RestoredEntry&) const = default;
};

// An NPC's combat record: for now its changeling state, the part a save
// keeps; the turn state joins it with the combat turns.
struct CombatRecord {
  std::uint8_t changeling = 0;       // 1 when the actor was a changeling when its turns began
  std::uint8_t changeling_kind = 0;  // 0 to 6
  std::uint32_t disguise_countdown = 0;
  std::uint32_t hiding_countdown = 0;

  bool operator==(const CombatRecord&) const = default;
};
