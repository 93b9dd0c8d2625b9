#pragma once
// Control instructions: calls and returns, jumps, yielding, intrinsic
// calls, waiting on another process, spawning processes, and ending.

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> control_ops();

}  // namespace exec
