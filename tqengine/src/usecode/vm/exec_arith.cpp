#include "tqengine/src/usecode/vm/exec_arith.hpp"

#include <algorithm>
#include <limits>

namespace exec {

namespace {

using std::int16_t;
using std::int32_t;
using std::uint16_t;
using std::uint32_t;

// Pops r, then l (the script pushed l first), both as signed words, and
// pushes f(l, r) as a word. Every value fits 32 bits before it is cut.
template <int32_t (*F)(int32_t, int32_t)>
Step word_op(Exec& x) {
  uint16_t r = 0;
  uint16_t l = 0;
  if (!x.pop_word(r) || !x.pop_word(l)) return x.underflow();
  const int32_t result = F(static_cast<int16_t>(l), static_cast<int16_t>(r));
  return x.pushed_word(static_cast<uint16_t>(result));
}

// The same on dwords, pushing a dword or, for comparisons, a word.
template <int32_t (*F)(int32_t, int32_t), bool kWordResult>
Step dword_op(Exec& x) {
  uint32_t r = 0;
  uint32_t l = 0;
  if (!x.pop_dword(r) || !x.pop_dword(l)) return x.underflow();
  const int32_t result = F(static_cast<int32_t>(l), static_cast<int32_t>(r));
  if (kWordResult) return x.pushed_word(static_cast<uint16_t>(result));
  return x.pushed_dword(static_cast<uint32_t>(result));
}

int32_t add(int32_t l, int32_t r) { return l + r; }
int32_t sub(int32_t l, int32_t r) { return l - r; }
int32_t mul(int32_t l, int32_t r) { return l * r; }
// -32768 / -1 is 32768 in 32 bits, which the word cuts back to -32768.
int32_t div(int32_t l, int32_t r) { return r == 0 ? 0 : l / r; }
int32_t mod(int32_t l, int32_t r) { return r == 0 ? 0 : l % r; }
int32_t eq(int32_t l, int32_t r) { return l == r; }
int32_t ne(int32_t l, int32_t r) { return l != r; }
int32_t lt(int32_t l, int32_t r) { return l < r; }
int32_t le(int32_t l, int32_t r) { return l <= r; }
int32_t gt(int32_t l, int32_t r) { return l > r; }
int32_t ge(int32_t l, int32_t r) { return l >= r; }
int32_t logical_and(int32_t l, int32_t r) { return l != 0 && r != 0; }
int32_t logical_or(int32_t l, int32_t r) { return l != 0 || r != 0; }
int32_t bit_and(int32_t l, int32_t r) { return l & r; }
int32_t bit_or(int32_t l, int32_t r) { return l | r; }

// The shifted value is the top one; the count, below it, is clamped to 0..15.
int32_t shift_count(int32_t count) { return std::clamp(count, 0, 15); }
int32_t shl(int32_t count, int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFF) << shift_count(count));
}
int32_t shr(int32_t count, int32_t value) { return value >> shift_count(count); }

// Dwords wrap: computed unsigned, where overflow is defined.
int32_t add_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) + static_cast<uint32_t>(r));
}
int32_t sub_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) - static_cast<uint32_t>(r));
}
int32_t mul_d(int32_t l, int32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(l) * static_cast<uint32_t>(r));
}
bool overflows(int32_t l, int32_t r) {
  return r == 0 || (l == std::numeric_limits<int32_t>::min() && r == -1);
}
int32_t div_d(int32_t l, int32_t r) { return overflows(l, r) ? 0 : l / r; }
int32_t mod_d(int32_t l, int32_t r) { return overflows(l, r) ? 0 : l % r; }

Step logical_not(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  return x.pushed_word(v == 0 ? 1 : 0);
}

Step bit_not(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  return x.pushed_word(static_cast<uint16_t>(~v));
}

Step logical_not_d(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  return x.pushed_word(v == 0 ? 1 : 0);
}

constexpr OpEntry kOps[] = {
    {0x14, word_op<add>},
    {0x15, dword_op<add_d, false>},
    {0x1C, word_op<sub>},
    {0x1D, dword_op<sub_d, false>},
    {0x1E, word_op<mul>},
    {0x1F, dword_op<mul_d, false>},
    {0x20, word_op<div>},
    {0x21, dword_op<div_d, false>},
    {0x22, word_op<mod>},
    {0x23, dword_op<mod_d, false>},
    {0x24, word_op<eq>},
    {0x25, dword_op<eq, true>},
    {0x28, word_op<lt>},
    {0x29, dword_op<lt, true>},
    {0x2A, word_op<le>},
    {0x2B, dword_op<le, true>},
    {0x2C, word_op<gt>},
    {0x2D, dword_op<gt, true>},
    {0x2E, word_op<ge>},
    {0x2F, dword_op<ge, true>},
    {0x30, logical_not},
    {0x31, logical_not_d},
    {0x32, word_op<logical_and>},
    {0x33, dword_op<logical_and, false>},
    {0x34, word_op<logical_or>},
    {0x35, dword_op<logical_or, false>},
    {0x36, word_op<ne>},
    {0x37, dword_op<ne, true>},
    {0x39, word_op<bit_and>},
    {0x3A, word_op<bit_or>},
    {0x3B, bit_not},
    {0x3C, word_op<shl>},
    {0x3D, word_op<shr>},
};

}  // namespace

std::span<const OpEntry> arith_ops() { return kOps; }

}  // namespace exec
