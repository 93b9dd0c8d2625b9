#pragma once
// Which frame entries of an animation direction an actor plays, in order.

#include <cstdint>
#include <span>
#include <vector>

namespace anim {

// The entries of a ring of n for an action with these flags. With flag bit 0
// the action has two halves: the first from n / 2 up to n - d, the second
// (when `reverse`) from n - 1 or 0 up to n / 2; without it the whole ring
// from 0, or from 1 when d is 1, n > 1 and `same` (d = flag bit 2, a lead-in
// frame). After n - 1 the walk goes on at d. Never empty and at most 2n long.
std::vector<std::uint64_t> step_sequence(std::uint32_t flags, std::uint64_t n, std::uint8_t reverse,
                                         bool same);

}  // namespace anim

namespace actors {

// step_sequence (flags, count, b, same) for each byte b, concatenated.
std::vector<std::uint64_t> step_sequences(std::span<const std::uint8_t> reverse_bytes,
                                          std::uint32_t flags, std::uint64_t count);

}  // namespace actors
