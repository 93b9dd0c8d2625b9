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

// Taken and done; not taken (nothing changed); taken, and the class
// changed; of a run, only its first instruction taken (a check of a later
// one failed, so the rest run one by one).
enum class Hot : std::uint8_t { Next, Miss, Moved, First };

// The instruction at ip, which must end inside the code, when the fast path
// takes it.
Hot step(Regs& r);

struct FusedOp;
using FusedRun = Hot (*)(Regs&, const FusedOp&);

// Where a pushed value comes from.
enum class Source : std::uint8_t { Immediate, Local, LocalByte };

struct FusedOp {
  FusedRun run = nullptr;   // none for a single instruction
  std::uint32_t left = 0;   // the first push's immediate, or its local's offset
  std::uint32_t right = 0;  // the second push's, or the only one's
  std::uint16_t jump = 0;   // where a conditional jump at the end goes
  std::int8_t target = 0;   // the local a pop at the end writes
  std::uint8_t count = 0;   // instructions; 0 where none that ends in the code starts
  std::uint8_t bytes = 0;   // their length together
  Source left_from = Source::Immediate;
  Source right_from = Source::Immediate;
  std::array<std::uint8_t, 4> lengths{};  // of each instruction of a run, in order
};

}  // namespace exec::fast
