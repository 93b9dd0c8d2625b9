#pragma once
// A class's code decoded once for the fast path: for every byte offset, the
// run of instructions that starts there and that the fast path takes as one
// step (`FusedOp`: a push or two of a local or an immediate, an operation on
// them, and perhaps more), or a single instruction. Each
// run keeps its operands and the length of every instruction it stands
// for; when a check of the run fails, the fast path runs its first
// instruction alone and goes on from the next offset, which has its own
// entry, so a jump may land anywhere. No run reaches over a jump target.
// Where a block of whole statements takes more instructions than the run
// that starts at the same offset, the entry names the block instead.

#include <cstdint>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/block_steps.hpp"
#include "tqengine/src/usecode/vm/fast_regs.hpp"

namespace exec::fast {

struct DecodedCode {
  const std::uint8_t* source = nullptr;  // where the decoded bytes lay
  std::vector<FusedOp> at;               // one a byte offset
  std::vector<Block> blocks;             // the blocks that entries name
};

DecodedCode decode(ByteView code);

}  // namespace exec::fast
