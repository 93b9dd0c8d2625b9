#include "tqengine/src/usecode/intrinsics/pointers.hpp"

namespace intrinsics {

namespace {

bool names_heap(std::uint16_t high) {
  return high == pointer::kHeap || high == pointer::kHeapString;
}

Bytes read_globals(ByteView globals, std::uint16_t offset, std::uint32_t n) {
  Bytes out(n, 0);
  stack::read_clipped(globals, offset, out);
  return out;
}

}  // namespace

Bytes read_arg_bytes(ScriptMemory& machine, std::uint16_t pid, const ProcessStack& own,
                     UsecodePointer p, std::uint32_t n) {
  const std::uint16_t high = pointer::high(p);
  const std::uint16_t low = pointer::low(p);
  if (high == pid) return stack::read_at(own, low, n);
  if (names_heap(high)) {
    Bytes out(n, 0);
    if (n > 0) out[0] = static_cast<std::uint8_t>(low);
    if (n > 1) out[1] = static_cast<std::uint8_t>(low >> 8);
    return out;
  }
  if (high == pointer::kGlobals) return read_globals(machine.globals(), low, n);
  if (const ProcessStack* other = machine.stack_of(high)) return stack::read_at(*other, low, n);
  return Bytes(n, 0);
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
    if (ProcessStack* other = machine.stack_of(high)) stack::write_at(*other, low, bytes);
  }
}

}  // namespace intrinsics
