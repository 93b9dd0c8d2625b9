#pragma once
// The intrinsics: the numbered native routines that scripts call, one row
// each, sorted by number. Numbers not in the table have no intrinsic.
//
// A row's body may be empty: four intrinsics are named by the scripts but
// have no routine in the game (`bodiless`), and the others get theirs as
// their families are built. Dispatch treats an empty body like a number
// without a row.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What every intrinsic body receives; defined with the dispatch.
struct IntrinsicCall;

using IntrinsicBody = std::int32_t (*)(IntrinsicCall& call);

struct IntrinsicEntry {
  std::string_view name;  // as scripts and tools know it, at most 36 characters
  IntrinsicBody body = nullptr;
  std::uint16_t number = 0;
  bool bodiless = false;  // the game has no routine for it; the body stays empty
};

namespace intrinsics {

inline constexpr std::size_t kRowCount = 196;

// Every row in ascending number order.
std::span<const IntrinsicEntry> table();
// The row of the number, by binary search; nullptr when it has none.
const IntrinsicEntry* find(std::uint16_t number);
// The row's name; nothing when the number has no row (bodiless rows have names).
std::optional<std::string_view> name_of(std::uint16_t number);

}  // namespace intrinsics
