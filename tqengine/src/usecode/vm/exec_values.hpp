#pragma once
// Instructions on locals, immediates, stack moves and the process's
// registers (return register, result, pid, item and type).

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> value_ops();

}  // namespace exec
