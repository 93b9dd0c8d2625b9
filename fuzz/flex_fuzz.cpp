// Feeds arbitrary bytes to the Flex reader and reads every entry it gives.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/flex.hpp"

// Entries that were read are also written back under the same header, so one input exercises both
// reader and writer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto archive = flex::parse(Bytes(data, data + size));
  if (!archive) return 0;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i <= archive->count(); ++i) {
    if (auto e = flex::entry(*archive, i)) sum += e->front() + e->back();
  }
  std::vector<flex::WriteEntry> entries;
  // Entries without data are passed on too, not skipped, so each keeps its index.
  for (std::size_t i = 0; i < archive->count() && i < 64; ++i)
    entries.push_back(flex::entry(*archive, i));
  auto again = flex::write(flex::header(*archive), entries);
  return again && sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
