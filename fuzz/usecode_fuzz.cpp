// Feeds arbitrary bytes to the usecode archive reader and walks every class's
// events and instructions the way the machine and the disassembler do.
#include <cstddef>
#include <cstdint>

#include "tqdata/src/usecode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = usecode::parse(Bytes(data, data + size));
  if (!file) return 0;
  std::uint64_t sum = usecode::global_bits(*file);
  for (const auto& c : file->class_names) sum += c.name.size();
  const std::uint32_t classes = static_cast<std::uint32_t>(file->archive.count());
  for (std::uint32_t n = 0; n <= classes && n < 256; ++n) {
    const auto code = usecode::class_bytes(*file, n);
    for (std::uint32_t e = 0; e <= usecode::kEventSlots; ++e) {
      const auto start = usecode::event_offset(*file, n, e);
      if (!start || !code) continue;
      std::uint64_t ip = *start;
      for (int steps = 0; steps < 4096; ++steps) {
        const auto operands = usecode::op_size(*code, ip);
        if (!operands) break;
        ip += 1 + *operands;
        sum += (*code)[static_cast<std::size_t>(ip < code->size() ? ip : 0)];
      }
    }
  }
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
