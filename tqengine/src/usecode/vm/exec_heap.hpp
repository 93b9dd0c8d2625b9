#pragma once
// Instructions on the heap's strings and lists: making them from the stack,
// their elements, joining, comparing and removing, copies held by locals,
// and freeing.

#include <span>

#include "tqengine/src/usecode/vm/exec_ops.hpp"

namespace exec {

std::span<const OpEntry> heap_ops();

}  // namespace exec
