#pragma once
// The value rules of the arithmetic instructions, shared by the instruction
// table and the interpreter's fast path so that both compute alike. Words
// arrive sign-extended to 32 bits and every result fits 32 bits before the
// instruction cuts it to its size.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace exec::rules {

using std::int32_t;
using std::uint32_t;

inline int32_t add(int32_t l, int32_t r) { return l + r; }
inline int32_t sub(int32_t l, int32_t r) { return l - r; }
inline int32_t mul(int32_t l, int32_t r) { return l * r; }
// -32768 / -1 is 32768 in 32 bits, which the word cuts back to -32768.
inline int32_t div(int32_t l, int32_t r) { return r == 0 ? 0 : l / r; }
inline int32_t mod(int32_t l, int32_t r) { return r == 0 ? 0 : l % r; }
inline int32_t eq(int32_t l, int32_t r) { return l == r; }
inline int32_t ne(int32_t l, int32_t r) { return l != r; }
inline int32_t lt(int32_t l, int32_t r) { return l < r; }
inline int32_t le(int32_t l, int32_t r) { return l <= r; }
inline int32_t gt(int32_t l, int32_t r) { return l > r; }
inline int32_t ge(int32_t l, int32_t r) { return l >= r; }
inline int32_t logical_and(int32_t l, int32_t r) { return l != 0 && r != 0; }
inline int32_t logical_or(int32_t l, int32_t r) { return l != 0 || r != 0; }
inline int32_t bit_and(int32_t l, int32_t r) { return l & r; }
inline int32_t bit_or(int32_t l, int32_t r) { return l | r; }

// The shifted value is the top one; the count, below it, is clamped to 0..15.
inline int32_t shift_count(int32_t count) { return std::clamp(count, 0, 15); }
inline int32_t shl(int32_t count, int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFF) << shift_count(count));
}
inline int32_t shr(int32_t count, int32_t value) { return value >> shift_count(count); }

// Dwords wrap: computed unsigned, where overflow is defined.
inline int32_t add_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) + static_cast<uint32_t>(r));
}
inline int32_t sub_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) - static_cast<uint32_t>(r));
}
inline int32_t mul_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) * static_cast<uint32_t>(r));
}
inline bool overflows(int32_t l, int32_t r) {
  return r == 0 || (l == std::numeric_limits<int32_t>::min() && r == -1);
}
inline int32_t div_d(int32_t l, int32_t r) { return overflows(l, r) ? 0 : l / r; }
inline int32_t mod_d(int32_t l, int32_t r) { return overflows(l, r) ? 0 : l % r; }

}  // namespace exec::rules
