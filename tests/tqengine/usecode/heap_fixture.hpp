#pragma once
// Strings and string lists made on a script heap, for the heap's tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "tqengine/src/usecode/heap.hpp"

namespace uctest {

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A string list naming new strings with the given texts.
inline std::uint16_t string_list(UsecodeHeap& h, std::initializer_list<std::string_view> texts) {
  Bytes ids;
  for (const auto t : texts) {
    const std::uint16_t id = heap::new_string(h, text(t));
    ids.push_back(static_cast<std::uint8_t>(id));
    ids.push_back(static_cast<std::uint8_t>(id >> 8));
  }
  return heap::new_list(h, HeapList{ids, 2});
}

}  // namespace uctest
