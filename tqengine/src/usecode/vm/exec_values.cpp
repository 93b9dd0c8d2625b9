/*
 * Executes the instructions that move values between the script stack, the frame's locals, the
 * operand bytes and the process's registers. A handler reads its operands through the Exec it is
 * given, pops or pushes in place, and returns Next or a failure that carries the stack error. The
 * stack grows downward: a push lowers sp and a pop raises it. The table at the end ties the
 * handlers to their opcodes, and value_ops hands it out for dispatch.
 */
#include "tqengine/src/usecode/vm/exec_values.hpp"

#include <algorithm>

namespace exec {

namespace {

using std::int16_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

// Goes through the signed types so that bit 7 fills the upper half: 0x80 becomes 0xFF80, while
// 0x7F stays 0x007F.
std::uint16_t sign_extend(std::uint8_t byte) {
  return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
}

// Locals. The accessors' fast path: a local wholly inside the stack is
// read and written in place; the checked accessors take the rest.

bool inside(std::int64_t at, uint32_t n) { return at >= 0 && at + n <= ProcessStack::kSize; }

uint16_t local_word(const ProcessStack& s, int8_t offset) {
  // The address is signed and 64 bits wide, so one below the buffer shows as negative and fails
  // `inside` instead of wrapping.
  const std::int64_t at = stack::local_address(s, offset);
  if (inside(at, 2)) return bytes::load_u16(s.buffer.data() + at);
  return stack::local_word(s, offset);
}

uint32_t local_dword(const ProcessStack& s, int8_t offset) {
  const std::int64_t at = stack::local_address(s, offset);
  if (inside(at, 4)) return bytes::load_u32(s.buffer.data() + at);
  return stack::local_dword(s, offset);
}

void set_local_word(ProcessStack& s, int8_t offset, uint16_t v) {
  const std::int64_t at = stack::local_address(s, offset);
  if (!inside(at, 2)) return stack::set_local_word(s, offset, v);
  bytes::store_u16(s.buffer.data() + at, v);
}

Step pop_local_byte(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  // A byte takes a whole word on the stack; only the low half is written, so the byte above the
  // local keeps its value.
  const uint8_t low = static_cast<uint8_t>(v);
  stack::write_local(x.s, x.i8(0), ByteView(&low, 1));
  return Step::Next;
}

Step pop_local_word(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  set_local_word(x.s, x.i8(0), v);
  return Step::Next;
}

Step pop_local_dword(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  stack::set_local_dword(x.s, x.i8(0), v);
  return Step::Next;
}

Step pop_local_bytes(Exec& x) {
  // The second operand is the byte count. A failed pop returns before the local is touched.
  auto popped = stack::pop(x.s, x.b8(1));
  if (!popped) return x.fail(popped.error());
  stack::write_local(x.s, x.i8(0), *popped);
  return Step::Next;
}

Step push_local_byte(Exec& x) {
  uint8_t byte = 0;
  stack::read_at(x.s, stack::local_address(x.s, x.i8(0)), std::span(&byte, 1));
  return x.pushed_word(sign_extend(byte));
}

Step push_local_word(Exec& x) { return x.pushed_word(local_word(x.s, x.i8(0))); }

Step push_local_dword(Exec& x) { return x.pushed_dword(local_dword(x.s, x.i8(0))); }

Step push_local_bytes(Exec& x) {
  const Bytes bytes = stack::read_local(x.s, x.i8(0), x.b8(1));
  const auto pushed = stack::push(x.s, bytes);
  return pushed ? Step::Next : x.fail(pushed.error());
}

// Immediates and stack moves.

// A text immediate becomes a new heap string; its id is pushed.
Step push_string(Exec& x) {
  // The operand is a 16-bit length and then the text: with length 3, the text is operand bytes 2
  // to 4.
  const Bytes text(x.ops + 2, x.ops + 2 + x.u16(0));
  return x.pushed_word(heap::new_string(x.vm.heap, text));
}

Step push_byte(Exec& x) { return x.pushed_word(sign_extend(x.b8(0))); }

Step push_word(Exec& x) { return x.pushed_word(x.u16(0)); }

Step push_dword(Exec& x) { return x.pushed_dword(x.u32(0)); }

// Count zero bytes, rounded up to even.
Step init_locals(Exec& x) {
  // 5 gives 6, 4 stays 4, and 255 gives 256, which no longer fits a byte; hence the 32-bit sum.
  const uint32_t n = (uint32_t{x.b8(0)} + 1) & ~1u;
  if (x.s.sp < n) return x.overflow();
  x.s.sp -= n;
  std::fill_n(x.s.buffer.begin() + x.s.sp, n, uint8_t{0});
  return Step::Next;
}

Step word_to_dword(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  // The value keeps its sign: 0xFFFE, -2 as a word, goes up as 0xFFFFFFFE.
  return x.pushed_dword(static_cast<uint32_t>(std::int32_t{static_cast<int16_t>(v)}));
}

Step dword_to_word(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  return x.pushed_word(static_cast<uint16_t>(v));
}

Step add_sp(Exec& x) {
  // The signed operand is subtracted: 4 lowers sp by four bytes, -4 raises it and drops four. The
  // difference is taken in 64 bits, so set_sp sees an out-of-range value unwrapped and can refuse
  // it.
  const auto moved = stack::set_sp(x.s, std::int64_t{x.s.sp} - x.i8(0));
  return moved ? Step::Next : x.fail(moved.error());
}

Step push_loop_byte(Exec& x) {
  const uint8_t v = x.b8(0);
  // Unlike push_byte, this hands over a single byte, not a sign-extended word.
  const auto pushed = stack::push(x.s, ByteView(&v, 1));
  return pushed ? Step::Next : x.fail(pushed.error());
}

// Registers.

Step pop_result(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  x.self().result = static_cast<std::int32_t>(v);
  return Step::Next;
}

Step pop_temp_word(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  // Stored from an unsigned word, so 0xFFFF becomes 65535, not -1.
  x.self().return_register = v;
  return Step::Next;
}

Step pop_temp_dword(Exec& x) {
  uint32_t v = 0;
  if (!x.pop_dword(v)) return x.underflow();
  x.self().return_register = static_cast<std::int32_t>(v);
  return Step::Next;
}

Step push_ret_byte(Exec& x) {
  // Zero-extended, where push_local_byte sign-extends: a low byte of 0xFF goes up as 0x00FF.
  return x.pushed_word(static_cast<uint8_t>(x.self().return_register));
}

Step push_ret_word(Exec& x) {
  return x.pushed_word(static_cast<uint16_t>(x.self().return_register));
}

Step push_ret_dword(Exec& x) {
  return x.pushed_dword(static_cast<uint32_t>(x.self().return_register));
}

Step push_result(Exec& x) { return x.pushed_dword(static_cast<uint32_t>(x.self().result)); }

Step push_pid(Exec& x) { return x.pushed_word(x.pid); }

Step set_info(Exec& x) {
  uint16_t item = 0;
  uint16_t type = 0;
  // The item lies on top, so a script has to push the type first.
  if (!x.pop_word(item) || !x.pop_word(type)) return x.underflow();
  // Through the table, which keeps its live slots by item and type.
  if (const auto i = x.vm.processes.index_of(x.pid)) {
    x.vm.processes.retag(*i, item, type);
  } else {
    // With no slot under this pid, self() gives the orphan, which takes the values instead.
    x.self().item = item;
    x.self().type = type;
  }
  return Step::Next;
}

// Only this table links a handler to its opcode; one that is not listed here is not dispatched.
constexpr OpEntry kValueOps[] = {
    {0x00, pop_local_byte},  {0x01, pop_local_word},   {0x02, pop_local_dword},
    {0x03, pop_local_bytes}, {0x08, pop_result},       {0x0A, push_byte},
    {0x0B, push_word},       {0x0C, push_dword},       {0x0D, push_string},
    {0x12, pop_temp_word},   {0x13, pop_temp_dword},   {0x3E, push_local_byte},
    {0x3F, push_local_word}, {0x40, push_local_dword}, {0x45, push_local_bytes},
    {0x59, push_pid},        {0x5A, init_locals},      {0x5D, push_ret_byte},
    {0x5E, push_ret_word},   {0x5F, push_ret_dword},   {0x60, word_to_dword},
    {0x61, dword_to_word},   {0x6D, push_result},      {0x6E, add_sp},
    {0x74, push_loop_byte},  {0x77, set_info},
};

}  // namespace

std::span<const OpEntry> value_ops() { return kValueOps; }

}  // namespace exec
