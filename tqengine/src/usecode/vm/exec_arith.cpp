/*
 * Carries out the stack machine's arithmetic, comparison, logical and bitwise instructions on
 * words and dwords. Each handler pops its operands through Exec, applies a function and pushes the
 * result, or returns the underflow step when a pop fails. The two-operand functions come from the
 * rules that the block steps also use, so both ways of running an opcode share one definition. The
 * interpreter loop reaches the handlers through its opcode table, which is filled from the span
 * given out at the end.
 */
#include "tqengine/src/usecode/vm/exec_arith.hpp"

#include "tqengine/src/usecode/vm/arith_rules.hpp"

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
  // The casts through int16_t extend the sign: 0xFFFE goes in as -2, not 65534, which matters to
  // ordering and division.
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
  // A comparison thus takes eight bytes off the stack and puts two back.
  if (kWordResult) return x.pushed_word(static_cast<uint16_t>(result));
  return x.pushed_dword(static_cast<uint32_t>(result));
}

Step logical_not(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  return x.pushed_word(v == 0 ? 1 : 0);
}

Step bit_not(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  // v is widened to int before the complement, so the cast drops the set upper half: 0x00FF gives
  // 0xFF00.
  return x.pushed_word(static_cast<uint16_t>(~v));
}

Step logical_not_d(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  return x.pushed_word(v == 0 ? 1 : 0);
}

// The dword logical and/or push a dword, unlike the dword comparisons and logical_not_d, which
// push a word.
constexpr OpEntry kArithOps[] = {
    {0x14, word_op<rules::add>},
    {0x15, dword_op<rules::add_d, false>},
    {0x1C, word_op<rules::sub>},
    {0x1D, dword_op<rules::sub_d, false>},
    {0x1E, word_op<rules::mul>},
    {0x1F, dword_op<rules::mul_d, false>},
    {0x20, word_op<rules::div>},
    {0x21, dword_op<rules::div_d, false>},
    {0x22, word_op<rules::mod>},
    {0x23, dword_op<rules::mod_d, false>},
    {0x24, word_op<rules::eq>},
    {0x25, dword_op<rules::eq, true>},
    {0x28, word_op<rules::lt>},
    {0x29, dword_op<rules::lt, true>},
    {0x2A, word_op<rules::le>},
    {0x2B, dword_op<rules::le, true>},
    {0x2C, word_op<rules::gt>},
    {0x2D, dword_op<rules::gt, true>},
    {0x2E, word_op<rules::ge>},
    {0x2F, dword_op<rules::ge, true>},
    {0x30, logical_not},
    {0x31, logical_not_d},
    {0x32, word_op<rules::logical_and>},
    {0x33, dword_op<rules::logical_and, false>},
    {0x34, word_op<rules::logical_or>},
    {0x35, dword_op<rules::logical_or, false>},
    {0x36, word_op<rules::ne>},
    {0x37, dword_op<rules::ne, true>},
    {0x39, word_op<rules::bit_and>},
    {0x3A, word_op<rules::bit_or>},
    {0x3B, bit_not},
    {0x3C, word_op<rules::shl>},
    {0x3D, word_op<rules::shr>},
};

}  // namespace

std::span<const OpEntry> arith_ops() { return kArithOps; }

}  // namespace exec
