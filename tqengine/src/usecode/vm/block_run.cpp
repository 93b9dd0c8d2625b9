// The bodies of a block's steps, one for each operation and sources of its
// operands, so that a step runs without a branch on either; and the block's
// own run around them.
#include <cstring>

#include "tqengine/src/usecode/vm/arith_rules.hpp"
#include "tqengine/src/usecode/vm/block_steps.hpp"

namespace exec::fast {

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint8_t;

template <uint32_t W>
uint32_t load(const uint8_t* p) {
  if constexpr (W == 4) return bytes::load_u32(p);
  return bytes::load_u16(p);
}

template <uint32_t W>
void store(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < W; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <uint32_t W>
int32_t as_signed(uint32_t v) {
  if constexpr (W == 4) return static_cast<int32_t>(v);
  return static_cast<std::int16_t>(v);
}

uint8_t* local_at(const BlockFrame& f, uint32_t offset) {
  return f.stack + (std::int64_t{f.bp} + static_cast<int32_t>(offset));
}

template <Operand kFrom, uint32_t W>
uint32_t fetch(const BlockFrame& f, uint32_t x) {
  if constexpr (kFrom == Operand::Immediate) return x;
  if constexpr (kFrom == Operand::Local) return load<W>(local_at(f, x));
  return f.values[x];
}

// Keeps the value, pops it into a local when the instruction after it is
// that pop, and stores what of it the stack keeps below sp.
void keep(const Micro& m, BlockFrame& f, uint32_t v) {
  f.values[m.value] = v;
  if (m.pop != 0) {
    uint8_t* local = local_at(f, static_cast<uint32_t>(m.local));
    if (m.pop == 1) *local = static_cast<uint8_t>(v);
    if (m.pop == 2) store<2>(local, v);
    if (m.pop == 4) store<4>(local, v);
  }
  if (m.slot_bytes == 2) store<2>(f.top - m.slot, v >> m.slot_shift);
  if (m.slot_bytes == 4) store<4>(f.top - m.slot, v);
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W, Operand kLeft, Operand kRight>
void operation(const Micro& m, BlockFrame& f) {
  const int32_t l = as_signed<W>(fetch<kLeft, W>(f, m.a));
  const int32_t r = as_signed<W>(fetch<kRight, W>(f, m.b));
  keep(m, f, static_cast<uint32_t>(F(l, r)));
}

template <uint32_t W>
void read_local(const Micro& m, BlockFrame& f) {
  keep(m, f, load<W>(local_at(f, m.a)));
}

template <uint32_t W, Operand kFrom>
void move(const Micro& m, BlockFrame& f) {
  keep(m, f, fetch<kFrom, W>(f, m.a));
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W, Operand kLeft>
MicroRun with_right(Operand right) {
  switch (right) {
    case Operand::Immediate: return &operation<F, W, kLeft, Operand::Immediate>;
    case Operand::Local: return &operation<F, W, kLeft, Operand::Local>;
    case Operand::Value: return &operation<F, W, kLeft, Operand::Value>;
  }
  return nullptr;
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W>
MicroRun sourced(Operand left, Operand right) {
  switch (left) {
    case Operand::Immediate: return with_right<F, W, Operand::Immediate>(right);
    case Operand::Local: return with_right<F, W, Operand::Local>(right);
    case Operand::Value: return with_right<F, W, Operand::Value>(right);
  }
  return nullptr;
}

uint32_t test_value(const Block& b, const BlockFrame& f) {
  switch (b.test_from) {
    case Operand::Immediate: return b.test;
    case Operand::Local: return load<2>(local_at(f, b.test));
    case Operand::Value: return f.values[b.test];
  }
  return 0;
}

}  // namespace

MicroRun operation_micro(std::uint8_t opcode, Operand left, Operand right) {
  using namespace rules;
  switch (opcode) {
    case 0x14: return sourced<add, 2>(left, right);
    case 0x15: return sourced<add_d, 4>(left, right);
    case 0x1C: return sourced<sub, 2>(left, right);
    case 0x1D: return sourced<sub_d, 4>(left, right);
    case 0x1E: return sourced<mul, 2>(left, right);
    case 0x1F: return sourced<mul_d, 4>(left, right);
    case 0x20: return sourced<rules::div, 2>(left, right);
    case 0x21: return sourced<div_d, 4>(left, right);
    case 0x22: return sourced<mod, 2>(left, right);
    case 0x23: return sourced<mod_d, 4>(left, right);
    case 0x24: return sourced<eq, 2>(left, right);
    case 0x25: return sourced<eq, 4>(left, right);
    case 0x28: return sourced<lt, 2>(left, right);
    case 0x29: return sourced<lt, 4>(left, right);
    case 0x2A: return sourced<le, 2>(left, right);
    case 0x2B: return sourced<le, 4>(left, right);
    case 0x2C: return sourced<gt, 2>(left, right);
    case 0x2D: return sourced<gt, 4>(left, right);
    case 0x2E: return sourced<ge, 2>(left, right);
    case 0x2F: return sourced<ge, 4>(left, right);
    case 0x32: return sourced<logical_and, 2>(left, right);
    case 0x33: return sourced<logical_and, 4>(left, right);
    case 0x34: return sourced<logical_or, 2>(left, right);
    case 0x35: return sourced<logical_or, 4>(left, right);
    case 0x36: return sourced<ne, 2>(left, right);
    case 0x37: return sourced<ne, 4>(left, right);
    case 0x39: return sourced<bit_and, 2>(left, right);
    case 0x3A: return sourced<bit_or, 2>(left, right);
    case 0x3C: return sourced<shl, 2>(left, right);
    case 0x3D: return sourced<shr, 2>(left, right);
    default: return nullptr;
  }
}

MicroRun read_micro(bool wide) { return wide ? &read_local<4> : &read_local<2>; }

MicroRun move_micro(bool wide, Operand from) {
  switch (from) {
    case Operand::Immediate:
      return wide ? &move<4, Operand::Immediate> : &move<2, Operand::Immediate>;
    case Operand::Local: return wide ? &move<4, Operand::Local> : &move<2, Operand::Local>;
    case Operand::Value: return wide ? &move<4, Operand::Value> : &move<2, Operand::Value>;
  }
  return nullptr;
}

RunEnd run_block(const Block& b, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
                 std::uint32_t bp) {
  if (sp < b.depth || sp > kSize || bp - b.bp_min > b.bp_span ||
      std::int64_t{sp} > std::int64_t{bp} + b.lowest_local) {
    return {ip, RunEnd::kNotRun};
  }
  // The values are written before they are read; clearing them would cost more than a step.
  BlockFrame f;
  f.stack = stack;
  f.bp = bp;
  f.top = stack + sp;
  std::memcpy(f.top - b.depth, b.image.data(), b.depth);
  for (const Micro& m : b.micros) m.run(m, f);
  ip += b.bytes;
  if (b.end == BlockEnd::Jump) ip = b.jump;
  if (b.end == BlockEnd::JumpIfZero && static_cast<std::uint16_t>(test_value(b, f)) == 0) {
    ip = b.jump;
  }
  return {ip, sp - b.left};
}

}  // namespace exec::fast
