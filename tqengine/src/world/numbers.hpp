#pragma once
// The map from item number to record index: one slot for every possible
// number, so a lookup is a single load and never allocates.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/item.hpp"

class NumberMap {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  NumberMap() : slots_(kSlots, kNone) {}

  // The record index filed under the number, removed records included.
  std::uint32_t raw(ItemNumber n) const { return slots_[n]; }
  bool contains(ItemNumber n) const { return slots_[n] != kNone; }
  // A later insertion under the same number replaces the entry.
  void set(ItemNumber n, std::uint32_t index) {
    if (slots_[n] == kNone && n >= kFirstItemNumber) ++given_;
    slots_[n] = index;
  }
  // How many numbers from 256 up have an entry.
  std::uint32_t given() const { return given_; }

 private:
  static constexpr std::size_t kSlots = 65536;
  std::vector<std::uint32_t> slots_;
  std::uint32_t given_ = 0;
};

// The per-World numbers from 256 to 65535.
constexpr std::uint32_t kItemNumberCount = 65536 - kFirstItemNumber;
