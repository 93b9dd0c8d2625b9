// Feeds arbitrary bytes to the tool's usecode listing and disassembly as an
// archive: the list, every function of the first classes, and a start at an
// offset taken from the input.
#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "tqtool/src/uc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = usecode::parse(Bytes(data, data + size));
  if (!file) return 0;
  std::size_t sum = uc::list_text(*file).size();
  const std::string at = size > 1 ? fmt::format("@{:x}", data[0] * 256 + data[1]) : "@8c";
  for (std::uint32_t n = 0; n < 64 && n + 2 < file->archive.count(); ++n) {
    for (const char* selector : {"all", "use", at.c_str()}) {
      if (auto text = uc::dis_text(*file, n, selector)) sum += text->size();
    }
  }
  return sum == 1 ? 1 : 0;
}
