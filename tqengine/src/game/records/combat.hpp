#pragma once
// What the Game keeps for each NPC that takes combat turns: its facing, its
// cast process and its countdowns, keyed by actor number. Changed through
// game/combat_records.hpp.

#include <cstdint>
#include <map>
#include <optional>

#include "tqengine/src/game/records/path_followers.hpp"
#include "tqengine/src/world/item.hpp"

// Every field starts at zero: the record a turn uses when none was made.
// The follower is the actor's own walk toward its target, stepped only by
// its turns and never one of the Game's path followers.
struct CombatRecord {
  std::optional<std::uint64_t> facing;  // direction 0 to 7
  std::optional<PathFollower> follower;
  std::uint16_t cast_flag = 0;  // 1 while the turn waits for the cast process
  std::uint16_t cast_pid = 0;   // 0: none
  std::uint32_t wait = 0;       // ticks without a decision
  std::uint32_t follower_age = 0;
  std::uint32_t disguise = 0;  // changelings: ticks before the disguise ends
  std::uint32_t hiding = 0;    // changelings: ticks before a hidden one rises
  std::uint8_t strike = 0;
  std::uint8_t struck = 0;
  std::uint8_t wait_through = 0;
  std::uint8_t changeling = 0;
  std::uint8_t changeling_kind = 0;

  bool operator==(const CombatRecord&) const = default;
};

// Ordered by actor number, so that every walk over it repeats.
using CombatRecords = std::map<ItemNumber, CombatRecord>;
