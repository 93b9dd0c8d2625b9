/*
 * Resolves a script pointer by its high word and copies bytes to or from whatever that word names.
 * The calling process's stack is matched first, through the reference passed in, while other
 * stacks are looked up in the machine.
 */
#include "tqengine/src/usecode/intrinsics/pointers.hpp"

#include <algorithm>

namespace intrinsics {

namespace {

bool names_heap(std::uint16_t high) {
  return high == pointer::kHeap || high == pointer::kHeapString;
}

}  // namespace

void read_arg_bytes(ScriptMemory& machine, std::uint16_t pid, const ProcessStack& own,
                    UsecodePointer p, std::span<std::uint8_t> out) {
  const std::uint16_t high = pointer::high(p);
  const std::uint16_t low = pointer::low(p);
  if (high == pid) return stack::read_at(own, low, out);
  // Zeros go in before the target is known, so a missing stack needs no branch of its own.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (names_heap(high)) {
    // The id goes out low byte first: 0x80021234 read as four bytes gives 34 12 00 00, and a
    // one-byte span keeps just 34.
    if (!out.empty()) out[0] = static_cast<std::uint8_t>(low);
    if (out.size() > 1) out[1] = static_cast<std::uint8_t>(low >> 8);
  } else if (high == pointer::kGlobals) {
    stack::read_clipped(machine.globals(), low, out);
  } else if (const ProcessStack* other = machine.stack_of(high)) {
    stack::read_at(*other, low, out);
  }
}

Bytes read_arg_bytes(ScriptMemory& machine, std::uint16_t pid, const ProcessStack& own,
                     UsecodePointer p, std::uint32_t n) {
  Bytes out(n, 0);
  read_arg_bytes(machine, pid, own, p, std::span<std::uint8_t>(out));
  return out;
}

void write_arg_bytes(ScriptMemory& machine, std::uint16_t pid, ProcessStack& own, UsecodePointer p,
                     ByteView bytes) {
  const std::uint16_t high = pointer::high(p);
  const std::uint16_t low = pointer::low(p);
  if (high == pid) {
    stack::write_at(own, low, bytes);
  } else if (high == pointer::kGlobals) {
    stack::write_clipped(machine.globals(), low, bytes);
  } else if (!names_heap(high)) {
    // The globals and heap words are ruled out by now, so the high word is taken as a pid.
    if (ProcessStack* other = machine.stack_of(high)) stack::write_at(*other, low, bytes);
  }
}

}  // namespace intrinsics
