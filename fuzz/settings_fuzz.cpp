// Feeds arbitrary text to the settings reader. Whatever it reads must write
// as 31 lines, and writing is settled after one round: what was written
// reads back to the same file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tqview/src/platform/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string written = settings::format(settings::parse(text));
  if (std::count(written.begin(), written.end(), '\n') != 31) __builtin_trap();
  if (settings::format(settings::parse(written)) != written) __builtin_trap();
  return 0;
}
