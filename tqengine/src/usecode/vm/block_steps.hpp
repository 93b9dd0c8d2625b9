#pragma once
// Straight runs of whole statements that the fast path takes as one step:
// pushes of locals and immediates, operations on them, pops into locals,
// line numbers, conditional jumps between statements that leave the block
// when taken, and at the end perhaps a jump. The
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
// operation runs, a value an earlier step of the block made, or the value
// of the step just before, which comes in a register.
enum class Operand : std::uint8_t { Immediate, Local, Value, Previous };

// What a block's steps share: the stack, bp, sp at the block's start, and
// the values made so far.
struct BlockFrame {
  std::uint8_t* stack;
  std::uint32_t bp;
  std::uint8_t* top;  // the stack at sp when the block started
  std::uint32_t* values;
  std::uint32_t previous;  // the value of the step before
};

struct Micro;
// The frame goes in registers, field by field; each step goes on to the
// next, and the segment's steps give the value the last of them made.
using MicroRun = std::uint32_t (*)(const Micro& m, std::uint8_t* stack, std::uint32_t bp,
                                   std::uint8_t* top, std::uint32_t* values,
                                   std::uint32_t previous);

// One step of a block: an operation on two operands, or a local read or a
// value moved on its own; then the value kept, perhaps popped into a local,
// and the part of it that the stack keeps stored, and so for the locals it
// read where their pushes' bytes stay.
struct Micro {
  MicroRun run = nullptr;
  std::uint32_t a = 0;  // an immediate, a local's offset from bp, or a value's number
  std::uint32_t b = 0;
  std::uint8_t value = 0;       // the number it keeps its value under
  std::int8_t local = 0;        // the local a pop writes
  std::uint8_t pop = 0;         // bytes the pop writes; 0 for none
  std::uint8_t slot = 0;        // the stored bytes start this far below the block's sp
  std::uint8_t slot_bytes = 0;  // 0, 2 or 4
  // Where a pushed local that the step reads stays below sp, as a and b
  // (0 bytes for none): the step stores it, being when it is still as pushed.
  std::uint8_t a_slot = 0;
  std::uint8_t a_bytes = 0;
  std::uint8_t b_slot = 0;
  std::uint8_t b_bytes = 0;
  // An operation's opcode and sources, to pick its body again once a pop
  // joins it; 0 for a local read or a value moved.
  std::uint8_t opcode = 0;
  bool by_power = false;  // a division or remainder by b, a power of two
  Operand left = Operand::Immediate;
  Operand right = Operand::Immediate;
};

enum class BlockEnd : std::uint8_t { Fall, Jump, JumpIfZero };

// A stretch of a block that starts with nothing pushed: its steps, the
// bytes it leaves below sp, and how it ends. All but the last end in a
// conditional jump that leaves nothing pushed, and leave the block there
// when the word is 0.
struct Segment {
  std::vector<Micro> micros;        // ending in the finishing step
  std::vector<std::uint8_t> image;  // the `depth` bytes below sp, with the immediates in place
  std::uint16_t depth = 0;          // bytes below sp that the pushes reach
  std::uint16_t left = 0;           // bytes still pushed at the end
  BlockEnd end = BlockEnd::Fall;
  Operand test_from = Operand::Immediate;  // the conditional jump's word
  std::uint32_t test = 0;
  bool test_last = false;  // the word is the value of the last step
  std::uint16_t jump = 0;
  std::uint8_t count = 0;  // instructions from the block's start to this one's end
  std::uint8_t bytes = 0;  // their length together
};

struct Block {
  std::vector<Segment> segments;
  std::uint16_t depth = 0;        // the deepest of the segments'
  std::uint16_t bp_min = 0;       // every local whole in the buffer when
  std::uint16_t bp_span = 0;      // bp - bp_min <= bp_span, unsigned
  std::int16_t lowest_local = 0;  // sp must not lie above bp + this
  std::uint8_t count = 0;         // instructions
  std::uint8_t bytes = 0;         // their length together
  // It ends in a jump back to its start with nothing pushed, so it runs
  // again while the turn's budget holds a whole round.
  bool loops = false;
  // Then also, with two segments, the round from the second through the
  // jump back to the first's conditional jump, as one segment.
  bool rotated = false;
  Segment round;
};

// What a block did: where ip and sp went, and how many instructions ran;
// none when a check failed or the budget was short, and then nothing changed.
struct BlockRun {
  std::uint32_t ip;
  std::uint32_t sp;
  std::uint32_t done;
};

// The block that starts at `at`, taking no instruction past the first that
// `targets` marks; none when it would take fewer than three instructions.
std::optional<Block> block_at(ByteView code, std::uint64_t at, const std::vector<bool>& targets);

// Runs the block from ip, sp and bp, taking at most `budget` instructions.
BlockRun run_block(const Block& b, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
                   std::uint32_t bp, std::uint32_t budget);

// The steps' bodies, for the decoder to pick: an operation's by its opcode
// and its operands' sources, a local read, and a value moved.
MicroRun operation_micro(std::uint8_t opcode, Operand left, Operand right);
// The same for a division or remainder by an immediate power of two, from
// 2 on; none for others.
MicroRun power_of_two_micro(std::uint8_t opcode, Operand left, std::int32_t divisor);
// An operation's body picked for what the whole step does with its value.
MicroRun operation_body(const Micro& m);
MicroRun read_micro(bool wide);
// The step that ends every segment's steps, each of which goes on to the next.
MicroRun finish_micro();
MicroRun move_micro(bool wide, Operand from);

}  // namespace exec::fast
