#pragma once
// The hot state of the interpreter's fast path, shared by its single
// instructions and by the runs of instructions it takes as one step, and
// the decoded entry of such a run.

#include <array>
#include <cstdint>

#include "tqengine/src/usecode/stack.hpp"

namespace exec::fast {

inline constexpr std::uint32_t kSize = ProcessStack::kSize;

// A copy of the stack's registers that stays in registers while the loop runs.
struct Regs {
  const std::uint8_t* code;
  std::uint8_t* stack;
  std::uint32_t ip;
  std::uint32_t sp;
  std::uint32_t bp;
  std::uint16_t class_number;
};

// Taken and done; not taken (nothing changed); taken, and the class changed.
enum class Hot : std::uint8_t { Next, Miss, Moved };

// Where a pushed value comes from.
enum class Source : std::uint8_t { Immediate, Local };

// What a run does with its result: leaves it on the stack, pops it into a
// local, or pops it and jumps when it is 0.
enum class Sink : std::uint8_t { Keep, PopByte, PopWord, PopDword, Jump };

struct FusedOp;

// What a run leaves: its ip and sp after it, or kNotRun as sp when a check
// failed and nothing changed.
struct RunEnd {
  static constexpr std::uint32_t kNotRun = 0xFFFFFFFF;
  std::uint32_t ip;
  std::uint32_t sp;
};

// The body of a run: the registers go in and out by value, so that the loop
// keeps them in registers across the call.
using FusedRun = RunEnd (*)(const FusedOp& f, std::uint8_t* stack, std::uint32_t ip,
                            std::uint32_t sp, std::uint32_t bp);

// A run of instructions taken as one step: one or two pushes, an operation,
// perhaps a second operation of the same width on its result and the value
// below it, perhaps a sink, and after a pop perhaps a jump. Every check the
// run's instructions would make comes down to sp and bp lying in ranges
// worked out when the code was decoded.
struct FusedOp {
  FusedRun run = nullptr;    // none for a single instruction
  std::uint32_t left = 0;    // the first push's immediate, or its local's offset
  std::uint32_t right = 0;   // the second push's, or the only one's
  std::uint16_t jump = 0;    // where the conditional jump, or the jump after the pop, goes
  std::uint16_t sp_min = 0;  // the run fits when sp - sp_min <= sp_span
  std::uint16_t sp_span = 0;
  std::uint16_t bp_min = 0;  // and bp - bp_min <= bp_span, unsigned
  std::uint16_t bp_span = 0;
  std::int8_t target = 0;   // the local a pop writes
  std::uint16_t block = 0;  // 1 + the number of the block that stands here; 0 for none
  std::uint8_t count = 0;   // instructions; 0 where none that ends in the code starts
  std::uint8_t bytes = 0;   // their length together
  std::uint8_t opcode = 0;
  std::uint8_t then_opcode = 0;  // the second operation; 0 for none
  bool then_jump = false;
  Sink sink = Sink::Keep;
  Source left_from = Source::Immediate;
  Source right_from = Source::Immediate;
  std::array<std::uint8_t, 6> lengths{};  // of each instruction of a run, in order
};

}  // namespace exec::fast
