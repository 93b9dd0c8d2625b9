#pragma once
// The interpreter's fast path. Instructions that only move values among the
// code, the stack and its locals (immediates, locals, arithmetic, jumps, and
// calls and returns) run in one loop over local copies of ip, sp and bp.
// Whatever that loop cannot finish plainly (a stack error, a local that the
// buffer clips, the return from the start frame, any other opcode, an
// instruction that runs past the code's end) it leaves untouched for the
// instruction table, so both paths give the same results and errors.

#include <cstdint>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/usecode/vm/predecode.hpp"

namespace exec::fast {

// Runs at most `budget` instructions of `code` on the stack from its ip and
// returns how many ran. It stops before an instruction it does not take,
// and after a call or return that changed the class.
std::uint32_t run(ProcessStack& s, ByteView code, std::uint32_t budget);
// The same over the code's decoded entries, taking their runs as one step
// each (and counting every instruction of them).
std::uint32_t run(ProcessStack& s, ByteView code, const DecodedCode& decoded, std::uint32_t budget);

}  // namespace exec::fast
