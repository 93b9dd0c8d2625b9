/*
 * Hands the two search-loop instructions to the loop module and turns a returned stack error into
 * a failed step; only the starting one reads operands, a signed byte and two unsigned ones.
 */
#include "tqengine/src/usecode/vm/exec_loops.hpp"

#include "tqengine/src/usecode/loops.hpp"

namespace exec {

namespace {

Step outcome(Exec& x, std::optional<StackError> error) {
  return error ? x.fail(*error) : Step::Next;
}

Step start(Exec& x) { return outcome(x, loop_start(x.vm, x.s, x.host, x.i8(0), x.b8(1), x.b8(2))); }

Step next(Exec& x) { return outcome(x, loop_next(x.vm, x.s, x.host)); }

constexpr OpEntry kLoopOps[] = {
    {0x70, start},
    {0x73, next},
};

}  // namespace

std::span<const OpEntry> loop_ops() { return kLoopOps; }

}  // namespace exec
