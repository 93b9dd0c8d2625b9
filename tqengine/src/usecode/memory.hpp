#pragma once
// What a script pointer reaches besides the caller's own stack: the process
// table's stacks by pid and the globals. The machine lends it to the pointer
// readers and writers.

#include <cstdint>

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/stack.hpp"

class ScriptMemory {
 public:
  virtual ~ScriptMemory() = default;
  // The stack of the first slot with the pid, whatever its state; nullptr
  // when no slot has it or that slot holds no stack (a native or timer
  // process, or one whose stack is out for its run).
  virtual ProcessStack* stack_of(std::uint16_t pid) = 0;
  virtual MutableByteView globals() = 0;
};
