#pragma once
// The interpreter: runs one usecode process's class code on its stack until
// it yields (at `suspend`, after an intrinsic that made it wait, or after
// kBudget instructions), ends, or fails with an error text.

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

// Instructions one call executes at most; the next one waits for the next turn.
inline constexpr std::uint32_t kBudget = 20000;

ExecOutcome run(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, UsecodeHost& host,
                const UsecodeFile& archive);

}  // namespace exec
