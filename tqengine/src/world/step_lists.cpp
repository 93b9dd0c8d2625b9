/*
 * Turns an animation's flags and frame count into the frame indices to play, walking a ring whose
 * wrap can skip a lead-in frame; step_sequences joins one such walk for each reverse byte.
 */
#include "tqengine/src/world/step_lists.hpp"

#include <algorithm>

namespace anim {

std::vector<std::uint64_t> step_sequence(std::uint32_t flags, std::uint64_t n, std::uint8_t reverse,
                                         bool same) {
  const std::uint64_t d = (flags & 4u) ? 1 : 0;
  std::uint64_t start = 0;
  std::uint64_t end = n;
  if ((flags & 1u) && reverse != 0) {
    // With n 8 and d 1 this half plays 7, 1, 2, 3 and the other plays 4, 5, 6.
    start = d == 1 ? n - 1 : 0;
    end = n / 2;
  } else if (flags & 1u) {
    start = n / 2;
    end = n - d;
  } else if (d == 1 && n > 1 && same) {
    start = 1;
  }
  std::vector<std::uint64_t> out;
  for (std::uint64_t g = start; g != end && out.size() < 2 * n;) {
    out.push_back(g);
    if (g + 1 == end) break;
    g = g + 1 < n ? g + 1 : d;
  }
  // An n of 0 yields index 0, though start may have wrapped from n - 1.
  if (out.empty()) out.push_back(n == 0 ? 0 : std::min(n - 1, start));
  return out;
}

}  // namespace anim

namespace actors {

std::vector<std::uint64_t> step_sequences(std::span<const std::uint8_t> reverse_bytes,
                                          std::uint32_t flags, std::uint64_t count) {
  std::vector<std::uint64_t> out;
  for (const std::uint8_t b : reverse_bytes) {
    const auto steps = anim::step_sequence(flags, count, b, true);
    out.insert(out.end(), steps.begin(), steps.end());
  }
  return out;
}

}  // namespace actors
