#pragma once
// Intrinsics: numbered native routines that scripts call with raw argument
// bytes. `intrinsics::call` finds the number's row in a table sorted by
// number and runs its body; a number without a row or without a body is
// counted in the machine's missing-intrinsic counts and answers 0.
//
// Every row carries its name, as scripts and tools know it. Four rows are
// named by the scripts but have no routine in the game (`bodiless`); the
// others get their bodies as their families are built. A few pairs of rows
// run one routine (`shares`); the later row of a pair names the earlier.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/stack.hpp"
#include "tqengine/src/usecode/vm.hpp"

struct IntrinsicEntry {
  std::string_view name;  // at most 36 characters
  IntrinsicBody body = nullptr;
  std::uint16_t number = 0;
  bool bodiless = false;  // the game has no routine for it; the body stays empty
  // The row whose routine this one runs, for numbers that share a routine.
  std::optional<std::uint16_t> shares;
};

namespace intrinsics {

inline constexpr std::size_t kRowCount = 196;

// The rows, in ascending number order.
std::span<const IntrinsicEntry> table();
// The number's row, by binary search; nullptr when it has none.
const IntrinsicEntry* find(std::uint16_t number);
// The routine that a call of the number runs: its own row's, or that of the
// row it shares one with; nullptr when the number has none (yet).
IntrinsicBody body_of(std::uint16_t number);

std::int32_t call(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, std::uint16_t number,
                  ByteView arguments, const UsecodeFile& archive, UsecodeHost& host);
// The row's name (rows without a body have names too); none without a row.
std::optional<std::string_view> name_of(std::uint16_t number);
// The trace line of one call made by a script: pid, number, name, argument
// bytes and result.
std::string trace_line(std::uint16_t pid, std::uint16_t number, ByteView arguments,
                       std::int32_t result);

}  // namespace intrinsics
