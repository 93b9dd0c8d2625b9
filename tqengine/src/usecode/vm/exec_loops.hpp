#pragma once
// The search-loop instructions: `loop` starts a search over the world's
// items and `loopnext` takes its next step (see usecode/loops).

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> loop_ops();

}  // namespace exec
