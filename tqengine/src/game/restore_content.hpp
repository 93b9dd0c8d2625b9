#pragma once
// The restorable content: a fixed table of items and world states that the
// game puts back once each, when the player's restored-content option is on,
// and records in the restored list so that they never come back twice.

#include <cstdint>
#include <span>
#include <string_view>

#include "tqengine/src/game/game.hpp"

namespace game {

enum class RestoreAction : std::uint16_t { kSetBit = 0, kClearBit = 1, kPutItem = 2, kQuake = 3 };

enum class RestoreCondition : std::uint16_t {
  kOnMap = 0,        // number: the map
  kCarries = 1,      // value: shape, reference: frame
  kNpcDead = 2,      // number: the NPC
  kSince = 3,        // value: minutes since the row named by reference_name
  kMapsWithBit = 4,  // maps, and reference: the global bit
};

struct RestoreTrigger {
  RestoreAction action = RestoreAction::kPutItem;
  std::uint16_t argument = 0;  // the item's quality; the quake's argument
  std::uint32_t shape = 0;     // the item's shape; the quake's two sound words
  std::uint64_t frame = 0;     // the item's frame; the bit; the quake's countdown
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  RestoreCondition condition = RestoreCondition::kOnMap;
  std::uint16_t number = 0;
  std::uint32_t value = 0;
  std::uint64_t reference = 0;
  std::string_view reference_name;
  std::span<const std::uint16_t> maps;
  std::string_view name;
};

// The eight rows, in the order they are tried.
std::span<const RestoreTrigger> restore_triggers();

// Tries every row in order; a row that fires is recorded with the game
// minute.
void restore_content(Game& g);

}  // namespace game
