#pragma once
// What the instruction groups of the interpreter share: the state of one
// run, operand readers, and word and dword pushes and pops done in place.
// Each group lists its opcodes with the function that executes them; the
// fetch loop dispatches through a table made from those lists.

#include <cstdint>
#include <span>
#include <string>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/usecode/vm.hpp"

class UsecodeHost;

enum class Step : std::uint8_t { Next, Yield, End, Fail };

struct Exec {
  Exec(UsecodeVm& machine, UsecodeHost& lent, const UsecodeFile& code, ProcessStack& stack,
       std::uint16_t own_pid)
      : vm(machine), host(lent), archive(code), s(stack), pid(own_pid) {}

  UsecodeVm& vm;
  UsecodeHost& host;
  const UsecodeFile& archive;
  ProcessStack& s;
  std::uint16_t pid;
  const std::uint8_t* ops = nullptr;  // operands of the instruction executing
  std::size_t slot_hint = 0;
  std::int32_t end_value = 0;
  std::string error;
  Process orphan;  // stands in for the slot if a nested run removed it

  std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(ops[at]); }
  std::uint8_t b8(std::size_t at) const { return ops[at]; }
  std::uint16_t u16(std::size_t at) const { return bytes::load_u16(ops + at); }
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::size_t at) const { return bytes::load_u32(ops + at); }

  // The running process's slot. Slots move when the table grows during a
  // nested run, so it is looked up again rather than held.
  Process& self() {
    auto& table = vm.processes;
    if (slot_hint < table.size() && table[slot_hint].pid == pid) return table[slot_hint];
    const auto i = table.index_of(pid);
    if (!i) return orphan;
    slot_hint = *i;
    return table[*i];
  }

  Step fail(std::string text) {
    error = std::move(text);
    return Step::Fail;
  }
  Step fail(StackError e) { return fail(std::string(stack::message(e))); }
  Step underflow() { return fail(StackError::Underflow); }
  Step overflow() { return fail(StackError::Overflow); }
  Step end(std::int32_t value) {
    end_value = value;
    return Step::End;
  }

  // sp never passes the end of the buffer, so these checks are exact.
  bool pop_word(std::uint16_t& v) {
    if (s.sp > ProcessStack::kSize - 2) return false;
    v = bytes::load_u16(s.buffer.data() + s.sp);
    s.sp += 2;
    return true;
  }
  bool pop_dword(std::uint32_t& v) {
    if (s.sp > ProcessStack::kSize - 4) return false;
    v = bytes::load_u32(s.buffer.data() + s.sp);
    s.sp += 4;
    return true;
  }
  bool push_word(std::uint16_t v) {
    if (s.sp < 2) return false;
    s.sp -= 2;
    s.buffer[s.sp] = static_cast<std::uint8_t>(v);
    s.buffer[s.sp + 1] = static_cast<std::uint8_t>(v >> 8);
    return true;
  }
  bool push_dword(std::uint32_t v) {
    if (s.sp < 4) return false;
    s.sp -= 4;
    for (std::uint32_t i = 0; i < 4; ++i)
      s.buffer[s.sp + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return true;
  }
  Step pushed_word(std::uint16_t v) { return push_word(v) ? Step::Next : overflow(); }
  Step pushed_dword(std::uint32_t v) { return push_dword(v) ? Step::Next : overflow(); }
};

using OpFunction = Step (*)(Exec& x);

struct OpEntry {
  std::uint8_t opcode;
  OpFunction run;
};
