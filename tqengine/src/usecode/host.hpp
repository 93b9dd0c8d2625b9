#pragma once
// The game's world as the usecode machine sees it: operations that the game
// lends for one call into the machine (a scheduler step, an event started
// by the player, a detached intrinsic call). Scripts hold item numbers,
// never the World; they reach it only through these operations.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/map.hpp"
#include "tqengine/src/world/item.hpp"

class UsecodeHost {
 public:
  virtual ~UsecodeHost() = default;
  // The item's record, wherever the game finds it; none when it has none.
  virtual std::optional<StoredItem> item_record(std::uint16_t item) = 0;
  // Writes the item's record back; nothing for an item the game lacks.
  virtual void set_item_record(std::uint16_t item, const StoredItem& record) = 0;
  // The shape's type-flag word, 0 past the table; the family is in bits 12 to 15.
  virtual std::uint64_t type_flags(std::uint32_t shape) = 0;
  // The items of the square x - range .. x + range by y - range .. y + range
  // in search order, each followed by its contents when asked.
  virtual std::vector<std::uint16_t> actor_search(std::int32_t x, std::int32_t y,
                                                  std::int32_t range, bool with_contents) = 0;
  // The items resting on the item's top (above) and those it rests on (below).
  virtual std::vector<std::uint16_t> items_touching(std::uint16_t item, bool above, bool below) = 0;
  // The items directly inside the container, in record order.
  virtual std::vector<std::uint16_t> contents(std::uint16_t container) = 0;
  // The item's holder kind and parent; both 0 when the item is not in the
  // current World. Kind 1 means it lies inside the container `parent`.
  virtual ItemHolder container_of(std::uint16_t item) = 0;
};
