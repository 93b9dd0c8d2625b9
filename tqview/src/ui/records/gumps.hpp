#pragma once
// The open item windows, the last one topmost.

#include <cstdint>
#include <vector>

struct GumpRecord {
  std::int32_t x = 0;  // interface pixels
  std::int32_t y = 0;
  std::uint32_t shape = 0;
  std::uint16_t item = 0;
};

struct GumpList {
  std::vector<GumpRecord> windows;
  bool editor = false;
};
