#pragma once
// Instructions on memory beyond the current frame: script pointers to the
// stack, reads and writes through pointers, the bit-addressed globals, and
// the step of a loop over a heap list.

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> memory_ops();

}  // namespace exec
