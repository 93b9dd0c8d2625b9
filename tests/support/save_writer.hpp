#pragma once
// Builds save containers and the engine's save entries for tests, well-formed
// or deliberately broken.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/save.hpp"

namespace support {

// One entry of a raw container; a length left empty is the true one.
struct RawSaveEntry {
  Bytes name;  // written as given, no zero byte added
  Bytes data;
  std::optional<std::uint32_t> name_length;
  std::optional<std::uint32_t> data_length;
};

// The signature, `count`, the entries and then `tail`; for files that lie.
Bytes raw_save(std::uint16_t count, const std::vector<RawSaveEntry>& entries, ByteView tail = {});
Bytes bytes_of(std::string_view text);

// KERNEL.DAT with the clock (and hours) in entry 20 and the counter in
// entry 1, those entries of the given sizes.
struct KernelSpec {
  std::uint32_t clock = 0;
  std::uint32_t counter = 0;
  std::size_t entry20_size = 72;
  std::size_t entry1_size = 46;
};
Bytes kernel_dat(const KernelSpec& spec);

// AVATAR.DAT of 38 bytes with the name (ASCII) at byte 6.
Bytes avatar_dat(std::string_view name);

// A save sized like one of the real game: about 300 KB of NONFIXED.DAT,
// 100 KB of ITEMCACH.DAT, 50 KB of NPCDATA.DAT and small others, with bytes
// from a fixed seed.
SaveFile full_size_save(std::uint32_t seed);

}  // namespace support
