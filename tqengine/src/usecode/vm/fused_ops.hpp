#pragma once
// The bodies of the runs of instructions that the fast path takes as one
// step, one for each operation, number of pushes and ending.

#include <cstdint>
#include <optional>

#include "tqengine/src/usecode/vm/fast_regs.hpp"

namespace exec::fast {

// What a run does with the operation's result.
enum class Sink : std::uint8_t { Keep, PopByte, PopWord, PopDword, Jump };

struct OperationShape {
  bool wide = false;         // dword operands
  bool word_result = false;  // a word on the stack after it
};

// The shape of an arithmetic or comparison opcode that runs may hold.
std::optional<OperationShape> operation_shape(std::uint8_t opcode);

// The body of a run of one or two pushes, the opcode and the sink; none
// where the sink does not take the operation's result.
FusedRun fused_run(std::uint8_t opcode, std::uint32_t pushes, Sink sink);

}  // namespace exec::fast
