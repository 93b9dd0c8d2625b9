// Feeds arbitrary bytes to the save reader; a save it accepts must write and
// read back to the same entries, and the engine's entry readers must cope
// with whatever the entries hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/save.hpp"
#include "tqdata/src/save_entries.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = save::parse(ByteView(data, size));
  if (!parsed) return 0;
  auto written = save::write(*parsed);
  if (!written) return 0;
  auto again = save::parse(*written);
  if (!again || *again != *parsed) std::abort();

  std::uint64_t sum = save::game_clock(*parsed).value_or(0);
  sum += save::vmgate_value(*parsed, "map").value_or("").size();
  if (const auto kernel = save::get(*parsed, "KERNEL.DAT")) {
    sum += save::entry1_word(*kernel).value_or(0);
    if (const auto pos = save::kernel_clock_pos(*kernel)) sum += pos->pos;
  }
  for (const auto& [name, bytes] : *parsed) {
    Bytes copy = bytes;
    save::set_avatar_name(copy, name);
    sum += copy.size();
  }
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
