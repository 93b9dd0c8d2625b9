#pragma once
// The record every intrinsic body receives, apart from the table so that
// the families of bodies and the table that names them do not include one
// another.

#include <cstdint>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/usecode/vm.hpp"

class UsecodeHost;

// What a body receives, made afresh for each call.
struct IntrinsicCall {
  UsecodeVm& machine;
  ProcessStack& stack;  // the caller's own stack
  ByteView arguments;   // a copy of the top of the caller's stack
  const UsecodeFile& archive;
  UsecodeHost& host;
  std::uint16_t pid;  // the calling process
};

using IntrinsicBody = std::int32_t (*)(IntrinsicCall& call);
