#pragma once
// The interpreter: runs one usecode process's class code on its stack until
// it yields (at `suspend`, after an intrinsic that made it wait, after
// kBudget units of work, or once the tick's work passes vm::kTickWork),
// ends, or fails with an error text. Each instruction is one unit; costly
// instructions and calls charge more (vm::charge).

#include <cstdint>
#include <string>

#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/usecode/vm.hpp"

class UsecodeHost;

struct ExecOutcome {
  enum class Kind { Yielded, Ended, Failed };
  Kind kind = Kind::Yielded;
  std::int32_t value = 0;  // the process's result when it ended
  std::string error;       // what failed
};

namespace exec {

// Units of work one call does at most; the next instruction waits for the
// next turn.
inline constexpr std::uint32_t kBudget = 20000;

ExecOutcome run(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, UsecodeHost& host,
                const UsecodeFile& archive);

}  // namespace exec
