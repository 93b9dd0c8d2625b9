#pragma once
// Straight runs of whole statements that the fast path takes as one step:
// pushes of locals and immediates, operations on them, pops into locals,
// line numbers, and at the end perhaps a jump or a conditional jump. The
// values go from operation to operation in a small array rather than
// through the stack, and the bytes that the instructions would have left
// below sp are written as they would be: the immediates' from an image made
// when the code was decoded, the rest by the step that made their value.
// Every check that one of the instructions would make comes down to sp and
// bp lying in ranges worked out when the code was decoded, and to the
// locals lying at or above sp, where no push of the block writes.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/fast_regs.hpp"

namespace exec::fast {

inline constexpr std::uint32_t kBlockLimit = 32;  // instructions a block takes at most

// Where an operand comes from: an immediate, a local read when the
// operation runs, or a value an earlier step of the block made.
enum class Operand : std::uint8_t { Immediate, Local, Value };

// What a block's steps share: the stack, bp, sp at the block's start, and
// the values made so far.
struct BlockFrame {
  std::uint8_t* stack;
  std::uint32_t bp;
  std::uint8_t* top;  // the stack at sp when the block started
  std::uint32_t values[kBlockLimit];
};

struct Micro;
using MicroRun = void (*)(const Micro& m, BlockFrame& f);

// One step of a block: an operation on two operands, or a local read or a
// value moved on its own; then the value kept, perhaps popped into a local,
// and the part of it that the stack keeps stored.
struct Micro {
  MicroRun run = nullptr;
  std::uint32_t a = 0;  // an immediate, a local's offset from bp, or a value's number
  std::uint32_t b = 0;
  std::uint8_t value = 0;       // the number it keeps its value under
  std::int8_t local = 0;        // the local a pop writes
  std::uint8_t pop = 0;         // bytes the pop writes; 0 for none
  std::uint8_t slot = 0;        // the stored bytes start this far below the block's sp
  std::uint8_t slot_bytes = 0;  // 0, 2 or 4
  std::uint8_t slot_shift = 0;  // 16 when only the high word is kept
};

enum class BlockEnd : std::uint8_t { Fall, Jump, JumpIfZero };

struct Block {
  std::vector<Micro> micros;
  std::vector<std::uint8_t> image;  // the `depth` bytes below sp, with the immediates in place
  std::uint16_t depth = 0;          // bytes below sp that the pushes reach
  std::uint16_t left = 0;           // bytes still pushed at the end
  std::uint16_t bp_min = 0;         // every local whole in the buffer when
  std::uint16_t bp_span = 0;        // bp - bp_min <= bp_span, unsigned
  std::int16_t lowest_local = 0;    // sp must not lie above bp + this
  BlockEnd end = BlockEnd::Fall;
  Operand test_from = Operand::Immediate;  // the conditional jump's word
  std::uint32_t test = 0;
  std::uint16_t jump = 0;
  std::uint8_t count = 0;  // instructions
  std::uint8_t bytes = 0;  // their length together
};

// The block that starts at `at`, taking no instruction past the first that
// `targets` marks; none when it would take fewer than three instructions.
std::optional<Block> block_at(ByteView code, std::uint64_t at, const std::vector<bool>& targets);

// Runs the block from ip, sp and bp; kNotRun as sp, with nothing changed,
// when a check fails.
RunEnd run_block(const Block& b, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
                 std::uint32_t bp);

// The steps' bodies, for the decoder to pick: an operation's by its opcode
// and its operands' sources, a local read, and a value moved.
MicroRun operation_micro(std::uint8_t opcode, Operand left, Operand right);
MicroRun read_micro(bool wide);
MicroRun move_micro(bool wide, Operand from);

}  // namespace exec::fast
