/*
 * Assembles save data for tests, from single entries up to a whole save. raw_save writes straight
 * through a byte writer so that its lengths can be false, while full_size_save goes through the
 * normal save calls and takes its KERNEL.DAT and AVATAR.DAT from the builders here.
 */
#include "tests/support/save_writer.hpp"

#include <random>
#include <string>

#include "tests/support/flex_writer.hpp"
#include "tqdata/src/save_entries.hpp"

namespace support {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes raw_save(std::uint16_t count, const std::vector<RawSaveEntry>& entries, ByteView tail) {
  bytes::Writer w;
  w.text(save::kSignature).u16(count);
  for (const auto& e : entries) {
    // A given length replaces only the number written: four data bytes with data_length 100
    // announce 100 and still supply four.
    w.u32(e.name_length.value_or(static_cast<std::uint32_t>(e.name.size()))).bytes(e.name);
    w.u32(e.data_length.value_or(static_cast<std::uint32_t>(e.data.size()))).bytes(e.data);
  }
  w.bytes(tail);
  return w.take();
}

Bytes kernel_dat(const KernelSpec& spec) {
  FlexWriter flex;
  for (std::size_t i = 0; i <= 20; ++i) {
    if (i == 1) {
      bytes::Writer e;
      e.fill(spec.entry1_size, 0x11);
      // The counter takes bytes 42 to 45, so a shorter entry goes without it.
      if (spec.entry1_size >= 46) e.put_u32(42, spec.counter);
      flex.add(e.data());
    } else if (i == 20) {
      bytes::Writer e;
      e.fill(spec.entry20_size, 0x20);
      if (spec.entry20_size >= 72) {
        e.put_u32(64, spec.clock);
        e.put_u32(68, spec.clock / save::kTicksPerHour);
      }
      flex.add(e.data());
    } else {
      flex.add(Bytes(4, static_cast<std::uint8_t>(i)));
    }
  }
  return flex.build();
}

Bytes avatar_dat(std::string_view name) {
  // The name takes at most 31 bytes, 6 to 36, so byte 37 stays zero.
  Bytes out(38, 0);
  for (std::size_t i = 0; i < name.size() && i < 31; ++i)
    out[6 + i] = static_cast<std::uint8_t>(name[i]);
  return out;
}

SaveFile full_size_save(std::uint32_t seed) {
  // One generator feeds the noise blocks in turn, so reordering or resizing one changes the bytes
  // of those after it.
  std::mt19937 rng(seed);
  const auto noise = [&rng](std::size_t size) {
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
  };
  SaveFile s;
  save::insert(s, "NONFIXED.DAT", noise(300 * 1024));
  save::insert(s, "ITEMCACH.DAT", noise(100 * 1024));
  save::insert(s, "NPCDATA.DAT", noise(50 * 1024));
  save::insert(s, "FLAG.DAT", noise(4 * 1024));
  save::insert(s, "AVATAR.DAT", avatar_dat("Avatar"));
  save::insert(s, "KERNEL.DAT", kernel_dat({.clock = 123456, .counter = 246912}));
  for (int i = 0; i < 8; ++i)
    save::insert(s, "MISC" + std::to_string(i) + ".DAT", noise(256 + 64 * i));
  save::write_vmgate(s, {{"version", "2"}, {"clock", "123456"}, {"map", "3"}});
  return s;
}

}  // namespace support
