#include "tqengine/src/usecode/vm/exec_memory.hpp"

#include <algorithm>

#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/intrinsics/pointers.hpp"

namespace exec {

namespace {

using std::int64_t;
using std::uint16_t;
using std::uint32_t;

// A pointer to the running process's own stack; the offset keeps its low
// 16 bits.
uint32_t own_pointer(const Exec& x, int64_t offset) {
  return pointer::make(x.pid, static_cast<uint16_t>(offset));
}

Step push_frame_address(Exec& x) {
  return x.pushed_dword(own_pointer(x, stack::local_address(x.s, x.i8(0))));
}

Step push_stack_address(Exec& x) {
  return x.pushed_dword(own_pointer(x, int64_t{x.s.sp} - x.i8(0)));
}

Step push_indirect(Exec& x) {
  uint32_t p = 0;
  if (!x.pop_dword(p)) return x.underflow();
  const Bytes bytes = intrinsics::read_arg_bytes(x.vm, x.pid, x.s, p, x.b8(0));
  const auto pushed = stack::push(x.s, bytes);
  return pushed ? Step::Next : x.fail(pushed.error());
}

Step pop_indirect(Exec& x) {
  uint32_t p = 0;
  if (!x.pop_dword(p)) return x.underflow();
  const auto bytes = stack::pop(x.s, x.b8(0));
  if (!bytes) return x.fail(bytes.error());
  intrinsics::write_arg_bytes(x.vm, x.pid, x.s, p, *bytes);
  return Step::Next;
}

// Global bit b is bit (b & 7) of byte b >> 3; bits past the array read 0
// and take no writes.
uint32_t bit_count(const Exec& x) { return std::min<uint32_t>(x.b8(2), 32); }

bool global_bit(const Bytes& globals, uint32_t b) {
  const uint32_t byte = b >> 3;
  return byte < globals.size() && ((globals[byte] >> (b & 7)) & 1) != 0;
}

void set_global_bit(Bytes& globals, uint32_t b, bool on) {
  const uint32_t byte = b >> 3;
  if (byte >= globals.size()) return;
  const auto mask = static_cast<uint8_t>(1u << (b & 7));
  globals[byte] = static_cast<uint8_t>(on ? globals[byte] | mask : globals[byte] & ~mask);
}

Step push_global(Exec& x) {
  const uint32_t first = x.u16(0);
  uint32_t value = 0;
  for (uint32_t j = 0; j < bit_count(x); ++j) {
    if (global_bit(x.vm.global_bytes, first + j)) value |= 1u << j;
  }
  return x.pushed_word(static_cast<uint16_t>(value));
}

Step pop_global(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  const uint32_t first = x.u16(0);
  for (uint32_t j = 0; j < bit_count(x); ++j) {
    set_global_bit(x.vm.global_bytes, first + j, j < 16 && ((v >> j) & 1) != 0);
  }
  return Step::Next;
}

// One step over a heap list: the counter at sp and the list id at sp + 2
// stay on the stack while the loop runs. Both are read through the checked
// accessors, since sp may sit at the very top.
template <bool Strings>
Step for_each(Exec& x) {
  const int64_t sp = x.s.sp;
  const uint16_t counter = stack::word_at(x.s, sp);
  const uint16_t list = stack::word_at(x.s, sp + 2);
  const auto next = static_cast<uint16_t>(counter + 1);
  if (const auto element = heap::list_element(x.vm.heap, list, next)) {
    stack::set_word_at(x.s, sp, next);
    const std::size_t n = std::min<std::size_t>(x.b8(1), element->size());
    stack::write_local(x.s, x.i8(0), ByteView(element->data(), n));
    return Step::Next;
  }
  heap::free_list(x.vm.heap, list, Strings);
  if (sp >= ProcessStack::kSize - 3) return x.fail(StackError::PointerOutOfRange);
  x.s.sp += 4;
  // The exit does not wrap at 16 bits: a target below 0 is no place in
  // the code.
  const int64_t target = int64_t{x.s.ip} + x.i16(2);
  if (target < 0) return x.fail("ip out of range");
  x.s.ip = static_cast<uint32_t>(target);
  return Step::Next;
}

constexpr OpEntry kMemoryOps[] = {
    {0x4B, push_frame_address}, {0x4C, push_indirect},  {0x4D, pop_indirect},
    {0x4E, push_global},        {0x4F, pop_global},     {0x6F, push_stack_address},
    {0x75, for_each<false>},    {0x76, for_each<true>},
};

}  // namespace

std::span<const OpEntry> memory_ops() { return kMemoryOps; }

}  // namespace exec
