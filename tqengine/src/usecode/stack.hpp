#pragma once
// The stack of one usecode process: 4096 bytes growing downwards, with the
// frame records of calls and the locals addressed from the frame base.
//
//   frame record at bp:  +0 caller's bp (u16), +2 caller's ip (u16),
//                        +4 caller's class (u16)
//   locals:              bp + signed 8-bit offset; arguments above the
//                        record, locals below it
//
// bp comes back from bytes the script can overwrite, so it may hold any
// 16-bit value: every bp-relative access goes through the checked accessors
// below, which read zeros and drop writes outside the buffer.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/result.hpp"

// Made fresh: zero bytes, ip and class 0xFFFF, bp 0, sp 4096.
struct ProcessStack {
  static constexpr std::uint32_t kSize = 4096;

  std::array<std::uint8_t, kSize> buffer{};
  std::uint32_t ip = 0xFFFF;  // offset of the next instruction in the class entry
  std::uint32_t bp = 0;       // frame base
  std::uint32_t sp = kSize;   // top of the stack; kSize is empty
  std::uint16_t class_number = 0xFFFF;
};

// The script errors of stack operations; `stack::message` gives their text.
enum class StackError { Overflow, Underflow, PointerOutOfRange };

template <class T>
using StackResult = Result<T, StackError>;

namespace stack {

std::string_view message(StackError error);

// Pushing lowers sp by the size and writes at the new sp; popping reads at
// sp and raises it. Nothing moves when they fail.
StackResult<Unit> push(ProcessStack& s, ByteView bytes);
StackResult<Unit> push_word(ProcessStack& s, std::uint16_t value);
StackResult<Unit> push_dword(ProcessStack& s, std::uint32_t value);
StackResult<Bytes> pop(ProcessStack& s, std::uint32_t n);
StackResult<std::uint16_t> pop_word(ProcessStack& s);
StackResult<std::uint32_t> pop_dword(ProcessStack& s);
// Moves sp directly; PointerOutOfRange outside 0 to 4096.
StackResult<Unit> set_sp(ProcessStack& s, std::int64_t sp);

// Saves the caller's frame below sp and starts a new one there.
StackResult<Unit> enter(ProcessStack& s, std::uint16_t class_number, std::uint32_t ip);
// Returns to the saved frame; true when that was the start frame (saved ip
// and class both 0xFFFF), which a frame that cannot be popped also reports.
bool leave(ProcessStack& s);

// Bytes at an address that may lie outside the buffer: those outside read
// as 0, and writes to them are dropped one by one. The clipped pair does the
// same over any buffer (the globals are reached through pointers too).
void read_clipped(ByteView buffer, std::int64_t address, std::span<std::uint8_t> out);
void write_clipped(MutableByteView buffer, std::int64_t address, ByteView bytes);
void read_at(const ProcessStack& s, std::int64_t address, std::span<std::uint8_t> out);
Bytes read_at(const ProcessStack& s, std::int64_t address, std::uint32_t n);
void write_at(ProcessStack& s, std::int64_t address, ByteView bytes);
std::uint16_t word_at(const ProcessStack& s, std::int64_t address);
void set_word_at(ProcessStack& s, std::int64_t address, std::uint16_t value);
std::uint32_t dword_at(const ProcessStack& s, std::int64_t address);

// The locals at bp + offset, through the same checks.
inline std::int64_t local_address(const ProcessStack& s, std::int8_t offset) {
  return std::int64_t{s.bp} + offset;
}
Bytes read_local(const ProcessStack& s, std::int8_t offset, std::uint32_t n);
std::uint16_t local_word(const ProcessStack& s, std::int8_t offset);
std::uint32_t local_dword(const ProcessStack& s, std::int8_t offset);
void write_local(ProcessStack& s, std::int8_t offset, ByteView bytes);
void set_local_word(ProcessStack& s, std::int8_t offset, std::uint16_t value);
void set_local_dword(ProcessStack& s, std::int8_t offset, std::uint32_t value);

}  // namespace stack
