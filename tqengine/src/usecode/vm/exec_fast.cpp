#include "tqengine/src/usecode/vm/exec_fast.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm/arith_rules.hpp"
#include "tqengine/src/usecode/vm/fast_regs.hpp"
#include "tqengine/src/usecode/vm/fused_ops.hpp"
#include "tqengine/src/usecode/vm/predecode.hpp"

namespace exec::fast {

namespace {

using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

using usecode::kCodeBase;
constexpr uint16_t kNone = 0xFFFF;
// The longest instruction taken here, the call: its opcode and 4 bytes.
// An instruction that starts closer to the code's end has its own length
// checked first.
constexpr uint64_t kLongest = 5;
constexpr uint32_t kFrameBytes = 6;

void store_u32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t sign_extend(uint8_t byte) {
  return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
}

const uint8_t* operands(const Regs& r) { return r.code + r.ip + 1; }
int8_t offset_operand(const Regs& r) { return static_cast<int8_t>(r.code[r.ip + 1]); }

Hot next(Regs& r, uint32_t operand_bytes) {
  r.ip += 1 + operand_bytes;
  return Hot::Next;
}

// The local at bp + offset when all n of its bytes lie in the buffer; -1
// otherwise (the table's clipped accessors take those).
int64_t local_at(const Regs& r, uint32_t n) {
  const int64_t at = int64_t{r.bp} + offset_operand(r);
  return at >= 0 && at + n <= kSize ? at : -1;
}

// Locals. Copies within the stack may overlap: memmove, as a read then a
// write would.

template <uint32_t N>
Hot push_local(Regs& r) {
  const int64_t at = local_at(r, N);
  if (at < 0 || r.sp < N) return Hot::Miss;
  r.sp -= N;
  std::memmove(r.stack + r.sp, r.stack + at, N);
  return next(r, 1);
}

Hot push_local_byte(Regs& r) {
  const int64_t at = local_at(r, 1);
  if (at < 0 || r.sp < 2) return Hot::Miss;
  const uint16_t v = sign_extend(r.stack[at]);
  r.sp -= 2;
  bytes::store_u16(r.stack + r.sp, v);
  return next(r, 1);
}

template <uint32_t N>
Hot pop_local(Regs& r) {
  const int64_t at = local_at(r, N);
  if (at < 0 || r.sp > kSize - N) return Hot::Miss;
  std::memmove(r.stack + at, r.stack + r.sp, N);
  r.sp += N;
  return next(r, 1);
}

// Pops a word and keeps its low byte.
Hot pop_local_byte(Regs& r) {
  const int64_t at = local_at(r, 1);
  if (at < 0 || r.sp > kSize - 2) return Hot::Miss;
  r.stack[at] = r.stack[r.sp];
  r.sp += 2;
  return next(r, 1);
}

// Immediates.

Hot push_byte(Regs& r) {
  if (r.sp < 2) return Hot::Miss;
  r.sp -= 2;
  bytes::store_u16(r.stack + r.sp, sign_extend(operands(r)[0]));
  return next(r, 1);
}

template <uint32_t N>
Hot push_immediate(Regs& r) {
  if (r.sp < N) return Hot::Miss;
  r.sp -= N;
  std::memcpy(r.stack + r.sp, operands(r), N);
  return next(r, N);
}

// Arithmetic: r is on top, l below it.

template <int32_t (*F)(int32_t, int32_t)>
Hot word_op(Regs& r) {
  if (r.sp > kSize - 4) return Hot::Miss;
  const auto right = static_cast<int16_t>(bytes::load_u16(r.stack + r.sp));
  const auto left = static_cast<int16_t>(bytes::load_u16(r.stack + r.sp + 2));
  r.sp += 2;
  bytes::store_u16(r.stack + r.sp, static_cast<uint16_t>(F(left, right)));
  return next(r, 0);
}

template <int32_t (*F)(int32_t, int32_t), bool kWordResult>
Hot dword_op(Regs& r) {
  if (r.sp > kSize - 8) return Hot::Miss;
  const auto right = static_cast<int32_t>(bytes::load_u32(r.stack + r.sp));
  const auto left = static_cast<int32_t>(bytes::load_u32(r.stack + r.sp + 4));
  const int32_t result = F(left, right);
  if (kWordResult) {
    r.sp += 6;
    bytes::store_u16(r.stack + r.sp, static_cast<uint16_t>(result));
  } else {
    r.sp += 4;
    store_u32(r.stack + r.sp, static_cast<uint32_t>(result));
  }
  return next(r, 0);
}

template <bool kNot>
Hot word_unary(Regs& r) {
  if (r.sp > kSize - 2) return Hot::Miss;
  const uint16_t v = bytes::load_u16(r.stack + r.sp);
  bytes::store_u16(r.stack + r.sp, kNot ? uint16_t{v == 0} : static_cast<uint16_t>(~v));
  return next(r, 0);
}

Hot dword_not(Regs& r) {
  if (r.sp > kSize - 4) return Hot::Miss;
  const uint32_t v = bytes::load_u32(r.stack + r.sp);
  r.sp += 2;
  bytes::store_u16(r.stack + r.sp, uint16_t{v == 0});
  return next(r, 0);
}

Hot word_to_dword(Regs& r) {
  if (r.sp > kSize - 2 || r.sp < 2) return Hot::Miss;
  const auto v = static_cast<int16_t>(bytes::load_u16(r.stack + r.sp));
  r.sp -= 2;
  store_u32(r.stack + r.sp, static_cast<uint32_t>(int32_t{v}));
  return next(r, 0);
}

Hot dword_to_word(Regs& r) {
  if (r.sp > kSize - 4) return Hot::Miss;
  const auto v = static_cast<uint16_t>(bytes::load_u32(r.stack + r.sp));
  r.sp += 2;
  bytes::store_u16(r.stack + r.sp, v);
  return next(r, 0);
}

// Stack moves.

Hot init_locals(Regs& r) {
  const uint32_t n = (uint32_t{operands(r)[0]} + 1) & ~1u;
  if (r.sp < n) return Hot::Miss;
  r.sp -= n;
  std::memset(r.stack + r.sp, 0, n);
  return next(r, 1);
}

Hot add_sp(Regs& r) {
  const int64_t sp = int64_t{r.sp} - offset_operand(r);
  if (sp < 0 || sp > kSize) return Hot::Miss;
  r.sp = static_cast<uint32_t>(sp);
  return next(r, 1);
}

// Control. Jumps are relative to the next instruction and wrap at 16 bits.

Hot jump_always(Regs& r) {
  const auto offset = static_cast<int16_t>(bytes::load_u16(operands(r)));
  r.ip = static_cast<uint16_t>(r.ip + 3 + static_cast<uint32_t>(offset));
  return Hot::Next;
}

Hot jump_if_zero(Regs& r) {
  if (r.sp > kSize - 2) return Hot::Miss;
  const uint16_t v = bytes::load_u16(r.stack + r.sp);
  r.sp += 2;
  if (v == 0) return jump_always(r);
  return next(r, 2);
}

// The frame record below sp: the caller's bp, ip past the call, and class.
Hot call(Regs& r) {
  if (r.sp < kFrameBytes) return Hot::Miss;
  const uint8_t* o = operands(r);
  const uint16_t callee = bytes::load_u16(o);
  const uint32_t entry = uint32_t{bytes::load_u16(o + 2)} + kCodeBase;
  const uint32_t record = r.sp - kFrameBytes;
  bytes::store_u16(r.stack + record, static_cast<uint16_t>(r.bp));
  bytes::store_u16(r.stack + record + 2, static_cast<uint16_t>(r.ip + 5));
  bytes::store_u16(r.stack + record + 4, r.class_number);
  r.sp = record;
  r.bp = record;
  r.ip = entry;
  const bool moved = callee != r.class_number;
  r.class_number = callee;
  return moved ? Hot::Moved : Hot::Next;
}

// The start frame's return ends the process, and a record the buffer
// clips reads partly 0xFFFF: the table takes both.
Hot ret(Regs& r) {
  if (r.bp > kSize - kFrameBytes) return Hot::Miss;
  const uint8_t* record = r.stack + r.bp;
  const uint16_t bp = bytes::load_u16(record);
  const uint16_t ip = bytes::load_u16(record + 2);
  const uint16_t class_number = bytes::load_u16(record + 4);
  if (ip == kNone && class_number == kNone) return Hot::Miss;
  r.sp = r.bp + kFrameBytes;
  r.bp = bp;
  r.ip = ip;
  const bool moved = class_number != r.class_number;
  r.class_number = class_number;
  return moved ? Hot::Moved : Hot::Next;
}

// Operand bytes by opcode from the archive reader's table, kUnknown where
// the reader has none or where they depend on the operands.
constexpr uint8_t kUnknown = 0xFF;
using LengthTable = std::array<uint8_t, 256>;

LengthTable make_lengths() {
  LengthTable lengths{};
  for (uint32_t op = 0; op < 256; ++op) {
    const uint8_t code[] = {static_cast<uint8_t>(op), 0, 0};
    const auto n = usecode::op_size(code, 0);
    lengths[op] = n && *n < kUnknown ? static_cast<uint8_t>(*n) : kUnknown;
  }
  return lengths;
}

// Whether the instruction at ip, near the code's end, ends before it.
bool ends_in_code(const LengthTable& lengths, ByteView code, uint32_t ip) {
  if (ip >= code.size()) return false;
  const uint8_t n = lengths[code[ip]];
  return n != kUnknown && uint64_t{ip} + 1 + n <= code.size();
}

// The instruction at ip, which must end inside the code, when the fast path
// takes it. Inlined into both loops whatever the compiler's estimate of its
// size, so that their registers stay in registers.
[[gnu::always_inline]] inline Hot step(Regs& r) {
  using namespace rules;
  switch (r.code[r.ip]) {
    case 0x00: return pop_local_byte(r);
    case 0x01: return pop_local<2>(r);
    case 0x02: return pop_local<4>(r);
    case 0x0A: return push_byte(r);
    case 0x0B: return push_immediate<2>(r);
    case 0x0C: return push_immediate<4>(r);
    case 0x11: return call(r);
    case 0x14: return word_op<add>(r);
    case 0x15: return dword_op<add_d, false>(r);
    case 0x1C: return word_op<sub>(r);
    case 0x1D: return dword_op<sub_d, false>(r);
    case 0x1E: return word_op<mul>(r);
    case 0x1F: return dword_op<mul_d, false>(r);
    case 0x20: return word_op<rules::div>(r);
    case 0x21: return dword_op<div_d, false>(r);
    case 0x22: return word_op<mod>(r);
    case 0x23: return dword_op<mod_d, false>(r);
    case 0x24: return word_op<eq>(r);
    case 0x25: return dword_op<eq, true>(r);
    case 0x28: return word_op<lt>(r);
    case 0x29: return dword_op<lt, true>(r);
    case 0x2A: return word_op<le>(r);
    case 0x2B: return dword_op<le, true>(r);
    case 0x2C: return word_op<gt>(r);
    case 0x2D: return dword_op<gt, true>(r);
    case 0x2E: return word_op<ge>(r);
    case 0x2F: return dword_op<ge, true>(r);
    case 0x30: return word_unary<true>(r);
    case 0x31: return dword_not(r);
    case 0x32: return word_op<logical_and>(r);
    case 0x33: return dword_op<logical_and, false>(r);
    case 0x34: return word_op<logical_or>(r);
    case 0x35: return dword_op<logical_or, false>(r);
    case 0x36: return word_op<ne>(r);
    case 0x37: return dword_op<ne, true>(r);
    case 0x39: return word_op<bit_and>(r);
    case 0x3A: return word_op<bit_or>(r);
    case 0x3B: return word_unary<false>(r);
    case 0x3C: return word_op<shl>(r);
    case 0x3D: return word_op<shr>(r);
    case 0x3E: return push_local_byte(r);
    case 0x3F: return push_local<2>(r);
    case 0x40: return push_local<4>(r);
    case 0x50: return ret(r);
    case 0x51: return jump_if_zero(r);
    case 0x52: return jump_always(r);
    case 0x5A: return init_locals(r);
    case 0x5B: return next(r, 2);  // a line number
    case 0x60: return word_to_dword(r);
    case 0x61: return dword_to_word(r);
    case 0x6E: return add_sp(r);
    default: return Hot::Miss;
  }
}

// Writes the registers back and passes on the count.
std::uint32_t save(ProcessStack& s, const Regs& r, std::uint32_t done) {
  s.ip = r.ip;
  s.sp = r.sp;
  s.bp = r.bp;
  s.class_number = r.class_number;
  return done;
}

}  // namespace

std::uint32_t run(ProcessStack& s, ByteView code, std::uint32_t budget) {
  static const LengthTable lengths = make_lengths();
  if (s.sp > kSize) return 0;
  Regs r{code.data(), s.buffer.data(), s.ip, s.sp, s.bp, s.class_number};
  const std::uint64_t size = code.size();
  std::uint32_t done = 0;
  while (done < budget) {
    if (std::uint64_t{r.ip} + kLongest > size && !ends_in_code(lengths, code, r.ip)) break;
    const Hot h = step(r);
    if (h == Hot::Miss) break;
    ++done;
    if (h == Hot::Moved) break;
  }
  return save(s, r, done);
}

std::uint32_t run(ProcessStack& s, ByteView code, const DecodedCode& decoded,
                  std::uint32_t budget) {
  if (s.sp > kSize || decoded.at.size() != code.size()) return 0;
  Regs r{code.data(), s.buffer.data(), s.ip, s.sp, s.bp, s.class_number};
  const FusedOp* const ops = decoded.at.data();
  const std::size_t size = code.size();
  std::uint32_t done = 0;
  while (done < budget && r.ip < size) {
    const FusedOp& f = ops[r.ip];
    // A run that would pass the turn's budget is left to single steps, so
    // the turn ends at the same instruction; so is one whose checks fail.
    if (f.count > 1 && f.count <= budget - done) {
      if (f.block != 0) {
        const BlockRun end =
            run_block(decoded.blocks[f.block - 1], r.stack, r.ip, r.sp, r.bp, budget - done);
        if (end.done != 0) {
          r.ip = end.ip;
          r.sp = end.sp;
          done += end.done;
          continue;
        }
      } else {
        const RunEnd end = f.run(f, r.stack, r.ip, r.sp, r.bp);
        if (end.sp != RunEnd::kNotRun) {
          r.ip = end.ip;
          r.sp = end.sp;
          done += f.count;
          continue;
        }
      }
    }
    if (f.count == 0) break;
    const Hot h = step(r);
    if (h == Hot::Miss) break;
    ++done;
    if (h == Hot::Moved) break;
  }
  return save(s, r, done);
}

}  // namespace exec::fast
