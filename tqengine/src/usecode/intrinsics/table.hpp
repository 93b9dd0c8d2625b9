#pragma once
// Intrinsics: numbered native routines that scripts call with raw argument
// bytes. `intrinsics::call` finds the number's row in a table sorted by
// number and runs its body; a number without a row or without a body is
// counted in the machine's missing-intrinsic counts and answers 0.
//
// The table holds no rows yet: every call is counted as missing.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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

struct IntrinsicEntry {
  std::string_view name;
  IntrinsicBody body = nullptr;  // a few rows have none
  std::uint16_t number = 0;
};

namespace intrinsics {

// The rows, in ascending number order.
std::span<const IntrinsicEntry> table();

std::int32_t call(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, std::uint16_t number,
                  ByteView arguments, const UsecodeFile& archive, UsecodeHost& host);
// The row's name (rows without a body have names too); none without a row.
std::optional<std::string_view> name_of(std::uint16_t number);

}  // namespace intrinsics
