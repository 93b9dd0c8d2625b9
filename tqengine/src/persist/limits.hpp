#pragma once
// What a saved item can hold, and the refusals of a save that cannot keep
// an item as it is. The records of NONFIXED.DAT and the object cache's slots
// are narrower than an item in a World: a value past them would be changed
// on the way out, so the save is refused instead, naming the item.
//
//   lying in the world   x, y 0..65535, z 0..255
//   inside a holder      x, y, z 0..255
//   every item           shape 0..65535, frame 0..255 (an NPC's frame up to
//                        65535 when its NPC record takes the high byte)
//
// Shape 0 marks a free slot of the object cache: an item of shape 0 can go
// into NONFIXED.DAT but never into the cache.

#include <cstdint>
#include <optional>
#include <string>

#include "tqdata/src/map.hpp"
#include "tqengine/src/world/world.hpp"

namespace persist {

enum class RecordForm : std::uint8_t { kWorld, kContained, kNpc, kNpcWithRecord };

// "item 300 (shape 5 at 10, 20, 0)"
std::string describe(ItemNumber n, const StoredItem& s);

// Why the form cannot hold the item as it is; nothing when it can.
std::optional<std::string> out_of_range(const StoredItem& s, RecordForm form);

// Why the object cache cannot hold the item: out of range, or shape 0.
std::optional<std::string> cache_cannot_hold(const StoredItem& s, RecordForm form);

// The refusals met while a save is gathered: the first one named, the
// others counted.
class Refusals {
 public:
  void add(std::string why);
  void add(ItemNumber n, const StoredItem& s, const std::string& why);
  bool any() const { return count_ > 0; }
  std::optional<std::string> text() const;

 private:
  std::optional<std::string> first_;
  std::uint64_t count_ = 0;
};

}  // namespace persist
