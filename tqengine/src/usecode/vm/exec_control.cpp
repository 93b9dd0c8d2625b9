#include "tqengine/src/usecode/vm/exec_control.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/pointers.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace exec {

namespace {

using std::uint16_t;
using std::uint32_t;

// A routine at code offset `off` starts at off + 12, past the class header
// the offsets do not count.
using usecode::kCodeBase;
constexpr uint16_t kSetAvatarInStasis = 0x0D0;
constexpr uint16_t kStasisClass = 0x48B;

void run_at_once(Exec& x, uint16_t pid) {
  if (x.vm.run_nested != nullptr) x.vm.run_nested(x.vm, pid, x.host, x.archive);
}

// The n bytes from sp up, copied; bytes past the stack read 0.
Bytes bytes_above_sp(const ProcessStack& s, uint32_t n) { return stack::read_at(s, s.sp, n); }

void jump(Exec& x, std::int16_t offset) {
  x.s.ip = static_cast<uint16_t>(x.s.ip + static_cast<uint32_t>(offset));
}

Step call(Exec& x) {
  const auto entered = stack::enter(x.s, x.u16(0), uint32_t{x.u16(2)} + kCodeBase);
  return entered ? Step::Next : x.fail(entered.error());
}

Step ret(Exec& x) {
  if (stack::leave(x.s)) return x.end(x.self().result);
  return Step::Next;
}

Step jump_if_zero(Exec& x) {
  uint16_t v = 0;
  if (!x.pop_word(v)) return x.underflow();
  if (v == 0) jump(x, x.i16(0));
  return Step::Next;
}

Step jump_always(Exec& x) {
  jump(x, x.i16(0));
  return Step::Next;
}

Step suspend(Exec&) { return Step::Yield; }

Step line(Exec&) { return Step::Next; }

Step call_intrinsic(Exec& x) {
  const uint16_t number = x.u16(1);
  // At most 255 bytes, read into place: scripts call in their tightest loops.
  std::array<std::uint8_t, 255> above_sp;
  const std::span<std::uint8_t> args(above_sp.data(), x.b8(0));
  stack::read_at(x.s, x.s.sp, args);
  const std::int32_t r = intrinsics::call(x.vm, x.pid, x.s, number, args, x.archive, x.host);
  if (x.vm.trace_calls) vm::print(x.vm, intrinsics::trace_line(x.pid, number, args, r));
  Process& self = x.self();
  self.return_register = r;
  if (number == kSetAvatarInStasis && x.s.class_number == kStasisClass &&
      !x.vm.global_bytes.empty()) {
    x.vm.global_bytes[0] |= 1;
  }
  return self.wait_kind != 0 ? Step::Yield : Step::Next;
}

// Pops a, then b; pushes a back; b waits for a unless a has ended, when b
// takes a's result.
Step implies(Exec& x) {
  uint16_t a = 0;
  uint16_t b = 0;
  if (!x.pop_word(a) || !x.pop_word(b)) return x.underflow();
  x.push_word(a);
  procs::wait_on(x.vm, b, a, false);
  return Step::Next;
}

Step spawn(Exec& x) {
  uint32_t this_pointer = 0;
  if (!x.pop_dword(this_pointer)) return x.underflow();
  const Bytes args = bytes_above_sp(x.s, x.b8(0));
  const Bytes this_bytes = intrinsics::read_arg_bytes(x.vm, x.pid, x.s, this_pointer, x.b8(1));
  const uint16_t child =
      procs::start(x.vm, x.u16(2), uint32_t{x.u16(4)} + kCodeBase, this_bytes, args);
  x.self().return_register = child;
  run_at_once(x, child);
  return Step::Next;
}

// The child runs on a copy of the whole stack, from the same frame, whose
// return address is made the start frame's so that returning ends it. bp
// comes from script bytes, so the four bytes are written through the
// checked accessor: those outside the stack are dropped.
Step spawn_inline(Exec& x) {
  // A full table refuses the child (counting and perhaps printing the
  // refusal): the copy of the stack it would run on is not made first.
  if (x.vm.processes.size() >= procs::kMaxProcesses) {
    const uint16_t refused = procs::insert(x.vm, std::nullopt, NativeBody{}, x.self().item, 0);
    return x.push_word(refused) ? Step::Next : x.overflow();
  }
  auto child = std::make_unique<ProcessStack>(x.s);
  const std::uint8_t start_frame[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  stack::write_at(*child, std::int64_t{x.s.bp} + 2, start_frame);
  child->ip = uint32_t{x.u16(2)} + x.u16(4) + kCodeBase;
  child->class_number = x.u16(0);
  const uint16_t item = x.self().item;
  const uint16_t pid = procs::insert(x.vm, std::nullopt, std::move(child), item, 0);
  if (!x.push_word(pid)) return x.overflow();
  run_at_once(x, pid);
  return Step::Next;
}

// Ends this process when another live one has its item and type.
Step exclude(Exec& x) {
  const Process& self = x.self();
  return x.vm.processes.count_live(self.item, self.type) >= 2 ? x.end(0) : Step::Next;
}

Step end(Exec& x) { return x.end(x.self().result); }

constexpr OpEntry kControlOps[] = {
    {0x0F, call_intrinsic},
    {0x11, call},
    {0x50, ret},
    {0x51, jump_if_zero},
    {0x52, jump_always},
    {0x53, suspend},
    {0x54, implies},
    {0x57, spawn},
    {0x58, spawn_inline},
    {0x5B, line},
    {0x78, exclude},
    {0x79, end},
    {0x7A, end},
};

}  // namespace

std::span<const OpEntry> control_ops() { return kControlOps; }

}  // namespace exec
