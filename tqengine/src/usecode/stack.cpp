/*
 * Implements a process stack that grows down from kSize in a fixed buffer, with call frames linked
 * through bp. Pushes and pops check their bounds and report an error, leaving sp as it was. Access
 * by address, which the locals use too, never fails: bytes outside the buffer read as zero, and
 * writes to them are dropped. enter saves the caller's registers as a six-byte frame, and leave
 * takes them back in the same order.
 */
#include "tqengine/src/usecode/stack.hpp"

#include <algorithm>

namespace stack {

namespace {

constexpr std::uint32_t kFrameBytes = 6;
// Doubles as the mark of no caller: leave reports the end when both the ip and the class it takes
// back have this value.
constexpr std::uint16_t kNone = 0xFFFF;

std::array<std::uint8_t, 2> word_bytes(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

std::array<std::uint8_t, 4> dword_bytes(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A frame word for leave: 0xFFFF when fewer than two bytes lie above sp.
std::uint16_t pop_frame_word(ProcessStack& s) {
  auto word = pop_word(s);
  return word ? *word : kNone;
}

// Where the bytes [address, address + n) meet a buffer of `size` bytes:
// [first, last) in the buffer, empty when they do not meet.
struct Overlap {
  std::int64_t first;
  std::int64_t last;
};

// For a buffer of 100 bytes, four bytes at 98 give [98, 100), four at -1 give [0, 3), and four at
// 200 give the empty [100, 100). Using first as the lower bound of the second clamp keeps last
// from falling below it.
Overlap overlap(std::size_t size, std::int64_t address, std::size_t n) {
  const auto end = static_cast<std::int64_t>(size);
  const std::int64_t first = std::clamp<std::int64_t>(address, 0, end);
  return {first, std::clamp<std::int64_t>(address + static_cast<std::int64_t>(n), first, end)};
}

// Most moves are of a word or two, where a call to copy costs more than the
// copy: those go byte by byte.
void move_bytes(const std::uint8_t* from, std::int64_t count, std::uint8_t* to) {
  constexpr std::int64_t kFewBytes = 16;
  if (count > kFewBytes) {
    std::copy(from, from + count, to);
    return;
  }
  for (std::int64_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

std::string_view message(StackError error) {
  switch (error) {
    case StackError::Overflow: return "stack overflow";
    case StackError::Underflow: return "stack underflow";
    case StackError::PointerOutOfRange: return "stack pointer out of range";
  }
  return "stack error";
}

StackResult<Unit> push(ProcessStack& s, ByteView bytes) {
  // The first test keeps the copy inside the buffer when sp lies beyond its end; the second keeps
  // the unsigned subtraction from wrapping.
  if (s.sp > ProcessStack::kSize || s.sp < bytes.size()) return fail(StackError::Overflow);
  s.sp -= static_cast<std::uint32_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), s.buffer.begin() + s.sp);
  return Unit{};
}

StackResult<Unit> push_word(ProcessStack& s, std::uint16_t value) {
  return push(s, word_bytes(value));
}

StackResult<Unit> push_dword(ProcessStack& s, std::uint32_t value) {
  return push(s, dword_bytes(value));
}

StackResult<Bytes> pop(ProcessStack& s, std::uint32_t n) {
  // The sum is made in 64 bits because n can be any 32-bit value: 10 + 0xFFFFFFFF would wrap to 9
  // and pass the test.
  if (std::uint64_t{s.sp} + n > ProcessStack::kSize) return fail(StackError::Underflow);
  Bytes out(s.buffer.begin() + s.sp, s.buffer.begin() + s.sp + n);
  s.sp += n;
  return out;
}

StackResult<std::uint16_t> pop_word(ProcessStack& s) {
  if (s.sp + 2 > ProcessStack::kSize) return fail(StackError::Underflow);
  const std::uint16_t v = bytes::load_u16(s.buffer.data() + s.sp);
  s.sp += 2;
  return v;
}

StackResult<std::uint32_t> pop_dword(ProcessStack& s) {
  if (s.sp + 4 > ProcessStack::kSize) return fail(StackError::Underflow);
  const std::uint32_t v = bytes::load_u32(s.buffer.data() + s.sp);
  s.sp += 4;
  return v;
}

StackResult<Unit> set_sp(ProcessStack& s, std::int64_t sp) {
  // kSize itself is allowed: it is the sp of an empty stack.
  if (sp < 0 || sp > ProcessStack::kSize) return fail(StackError::PointerOutOfRange);
  s.sp = static_cast<std::uint32_t>(sp);
  return Unit{};
}

StackResult<Unit> enter(ProcessStack& s, std::uint16_t class_number, std::uint32_t ip) {
  if (s.sp < kFrameBytes) return fail(StackError::Overflow);
  // The frame holds bp, ip and class number upward from its base. With sp at 100 it fills 94 to
  // 99, and both sp and bp become 94. Each saved register takes one word, so only the low 16 bits
  // of bp and ip are kept.
  const std::uint32_t record = s.sp - kFrameBytes;
  if (s.sp <= ProcessStack::kSize) {
    std::uint8_t* at = s.buffer.data() + record;
    bytes::store_u16(at, static_cast<std::uint16_t>(s.bp));
    bytes::store_u16(at + 2, static_cast<std::uint16_t>(s.ip));
    bytes::store_u16(at + 4, s.class_number);
  } else {
    // With sp beyond the buffer, part of the frame may still fall inside. At kSize + 2 the bp and
    // ip words fit and the class word is dropped.
    set_word_at(s, record, static_cast<std::uint16_t>(s.bp));
    set_word_at(s, record + 2, static_cast<std::uint16_t>(s.ip));
    set_word_at(s, record + 4, s.class_number);
  }
  s.sp = record;
  s.bp = record;
  s.class_number = class_number;
  s.ip = ip;
  return Unit{};
}

bool leave(ProcessStack& s) {
  // Starting from bp discards the locals and whatever else was pushed since enter. The limit keeps
  // sp inside the stack even if bp points past it; the words that then cannot be popped read as
  // 0xFFFF, which ends the process's calls.
  s.sp = std::min(s.bp, ProcessStack::kSize);
  const std::uint16_t bp = pop_frame_word(s);
  const std::uint16_t ip = pop_frame_word(s);
  const std::uint16_t class_number = pop_frame_word(s);
  s.bp = bp;
  s.ip = ip;
  s.class_number = class_number;
  return ip == kNone && class_number == kNone;
}

void read_clipped(ByteView buffer, std::int64_t address, std::span<std::uint8_t> out) {
  const auto [first, last] = overlap(buffer.size(), address, out.size());
  // A read that is not wholly inside the buffer is zeroed first, and the part that exists is laid
  // over it. Four bytes read at -1 give a zero followed by buffer bytes 0 to 2, since first -
  // address is 1.
  if (last - first < static_cast<std::int64_t>(out.size())) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
  }
  // Without an overlap the offset first - address may point outside out, so the guard must come
  // before any pointer is formed.
  if (first < last) move_bytes(buffer.data() + first, last - first, out.data() + (first - address));
}

void write_clipped(MutableByteView buffer, std::int64_t address, ByteView bytes) {
  const auto [first, last] = overlap(buffer.size(), address, bytes.size());
  // Only the part inside the buffer is stored: four bytes written at -1 lose their first byte, and
  // the other three land at 0 to 2.
  if (first < last)
    move_bytes(bytes.data() + (first - address), last - first, buffer.data() + first);
}

void read_at(const ProcessStack& s, std::int64_t address, std::span<std::uint8_t> out) {
  read_clipped(s.buffer, address, out);
}

Bytes read_at(const ProcessStack& s, std::int64_t address, std::uint32_t n) {
  Bytes out(n);
  read_at(s, address, out);
  return out;
}

void write_at(ProcessStack& s, std::int64_t address, ByteView bytes) {
  write_clipped(s.buffer, address, bytes);
}

std::uint16_t word_at(const ProcessStack& s, std::int64_t address) {
  std::array<std::uint8_t, 2> b{};
  read_at(s, address, b);
  // A word at kSize - 1 has the last buffer byte as its low half and zero as its high half.
  return bytes::load_u16(b.data());
}

void set_word_at(ProcessStack& s, std::int64_t address, std::uint16_t value) {
  write_at(s, address, word_bytes(value));
}

std::uint32_t dword_at(const ProcessStack& s, std::int64_t address) {
  std::array<std::uint8_t, 4> b{};
  read_at(s, address, b);
  return bytes::load_u32(b.data());
}

// The signed byte offset reaches from -128 to 127. The read goes through read_at, so a local
// beyond the buffer gives zeros and no error.
Bytes read_local(const ProcessStack& s, std::int8_t offset, std::uint32_t n) {
  return read_at(s, local_address(s, offset), n);
}

std::uint16_t local_word(const ProcessStack& s, std::int8_t offset) {
  return word_at(s, local_address(s, offset));
}

std::uint32_t local_dword(const ProcessStack& s, std::int8_t offset) {
  return dword_at(s, local_address(s, offset));
}

void write_local(ProcessStack& s, std::int8_t offset, ByteView bytes) {
  write_at(s, local_address(s, offset), bytes);
}

void set_local_word(ProcessStack& s, std::int8_t offset, std::uint16_t value) {
  set_word_at(s, local_address(s, offset), value);
}

void set_local_dword(ProcessStack& s, std::int8_t offset, std::uint32_t value) {
  write_local(s, offset, dword_bytes(value));
}

}  // namespace stack
