#pragma once
// Word and dword arithmetic, comparisons and logic. Words are taken as
// signed 16-bit values and results keep their low 16 bits; dwords are
// signed 32-bit and wrap. Division and remainder by 0 give 0, as does the
// one dword division that overflows.

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> arith_ops();

}  // namespace exec
