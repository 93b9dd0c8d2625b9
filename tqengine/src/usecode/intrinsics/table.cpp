#include "tqengine/src/usecode/intrinsics/table.hpp"

#include <algorithm>

namespace intrinsics {

namespace {

const IntrinsicEntry* find_row(std::uint16_t number) {
  const auto rows = table();
  const auto it =
      std::lower_bound(rows.begin(), rows.end(), number,
                       [](const IntrinsicEntry& row, std::uint16_t n) { return row.number < n; });
  return it != rows.end() && it->number == number ? &*it : nullptr;
}

}  // namespace

std::span<const IntrinsicEntry> table() { return {}; }

std::int32_t call(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, std::uint16_t number,
                  ByteView arguments, const UsecodeFile& archive, UsecodeHost& host) {
  const IntrinsicEntry* row = find_row(number);
  if (row == nullptr || row->body == nullptr) {
    ++machine.missing_intrinsics[number];
    return 0;
  }
  IntrinsicCall c{machine, stack, arguments, archive, host, pid};
  return row->body(c);
}

std::optional<std::string_view> name_of(std::uint16_t number) {
  const IntrinsicEntry* row = find_row(number);
  if (row == nullptr) return std::nullopt;
  return row->name;
}

}  // namespace intrinsics
