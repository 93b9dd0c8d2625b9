#pragma once
// The game's world as the usecode machine sees it: operations that the game
// lends for one call into the machine (a scheduler step, an event started
// by the player, a detached intrinsic call). Scripts hold item numbers,
// never the World; they reach it only through these operations.

#include <cstdint>
#include <optional>

#include "tqdata/src/map.hpp"

class UsecodeHost {
 public:
  virtual ~UsecodeHost() = default;
  // The item's record, wherever the game finds it; none when it has none.
  virtual std::optional<StoredItem> item_record(std::uint16_t item) = 0;
  // The shape's type-flag word, 0 past the table; the family is in bits 12 to 15.
  virtual std::uint64_t type_flags(std::uint32_t shape) = 0;
};
