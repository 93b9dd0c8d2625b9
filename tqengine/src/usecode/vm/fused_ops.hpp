#pragma once
// The bodies of the runs of instructions that the fast path takes as one
// step, one for each width, number and kind of pushes, sink, and whether a
// second operation follows. Every check that
// one of the run's instructions would make is made before anything
// changes; when one fails, nothing has changed, and the loop runs the first
// instruction alone, as the single path would, and the rest from their own
// entries.

#include <cstdint>
#include <optional>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/fast_regs.hpp"

namespace exec::fast {

// The stack's size, signed, for the bounds the decoders work out.
inline constexpr std::int64_t kStack = kSize;

// Where the 16-bit jump at `at` goes: from the next instruction, modulo 65536.
inline std::uint16_t jump_target(ByteView code, std::uint64_t at) {
  return static_cast<std::uint16_t>(at + 3 + bytes::load_u16(code.data() + at + 1));
}

struct OperationShape {
  bool wide = false;         // dword operands
  bool word_result = false;  // a word on the stack after it
};

// The shape of an arithmetic or comparison opcode that runs may hold.
std::optional<OperationShape> operation_shape(std::uint8_t opcode);

// The body for the entry's run of one or two pushes: its sources, its
// operations and its sink pick it; none where the sink does not take the
// result's width.
FusedRun fused_run(const FusedOp& f, std::uint32_t pushes);

}  // namespace exec::fast
