#pragma once
// Script pointers: 32-bit addresses that scripts hold to bytes of their own
// stack, another process's stack, the globals or a heap object.
//
//   high word          low word          names
//   a pid              byte offset       that process's stack buffer
//   0x8001             byte offset       the machine's globals
//   0x8000, 0x8002     heap object id    a heap string or list
//
// Reads outside the target give zeros and writes outside it are dropped,
// byte by byte; nothing through a pointer is an error.

#include <cstdint>
#include <span>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/memory.hpp"
#include "tqengine/src/usecode/stack.hpp"

using UsecodePointer = std::uint32_t;

namespace pointer {

inline constexpr std::uint16_t kHeap = 0x8000;
inline constexpr std::uint16_t kGlobals = 0x8001;
inline constexpr std::uint16_t kHeapString = 0x8002;

constexpr UsecodePointer make(std::uint16_t high, std::uint16_t low) {
  return (UsecodePointer{high} << 16) | low;
}
constexpr std::uint16_t high(UsecodePointer p) { return static_cast<std::uint16_t>(p >> 16); }
constexpr std::uint16_t low(UsecodePointer p) { return static_cast<std::uint16_t>(p); }

}  // namespace pointer

namespace intrinsics {

// Exactly n bytes through the pointer. A heap pointer gives the object's id
// as two little-endian bytes and zeros, never the object's content.
Bytes read_arg_bytes(ScriptMemory& machine, std::uint16_t pid, const ProcessStack& own,
                     UsecodePointer p, std::uint32_t n);
// The same into `out`, for the few bytes of an item number or a point: most
// calls read one, and need no list made for it.
void read_arg_bytes(ScriptMemory& machine, std::uint16_t pid, const ProcessStack& own,
                    UsecodePointer p, std::span<std::uint8_t> out);
// Writes through the pointer; heap pointers and missing stacks take nothing.
void write_arg_bytes(ScriptMemory& machine, std::uint16_t pid, ProcessStack& own, UsecodePointer p,
                     ByteView bytes);

}  // namespace intrinsics
