#include "tests/support/hostile_writer.hpp"

#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"

namespace support {

Bytes capped_shape() {
  constexpr std::uint32_t kSide = 4096;
  constexpr std::size_t kFrame = 18;                // after the two table entries
  constexpr std::size_t kHeader = kFrame + 8;       // compression, sizes, offsets
  constexpr std::size_t kTable = kHeader + 10;      // the row table
  constexpr std::size_t kRow = kTable + 2 * kSide;  // the one row every slot names
  constexpr std::size_t kFills = 33;                // 33 fills of 127 pass 4096 columns
  Bytes out(kRow + 3 * kFills, 0);
  bytes::store_u16(out.data() + 4, 2);
  out[6] = kFrame;
  out[12] = kFrame;
  bytes::store_u16(out.data() + kHeader, 1);
  bytes::store_u16(out.data() + kHeader + 2, static_cast<std::uint16_t>(kSide));
  bytes::store_u16(out.data() + kHeader + 4, static_cast<std::uint16_t>(kSide));
  for (std::size_t r = 0; r < kSide; ++r) {
    const std::size_t slot = kTable + 2 * r;
    bytes::store_u16(out.data() + slot, static_cast<std::uint16_t>(kRow - slot));
  }
  for (std::size_t k = 0; k < kFills; ++k) {
    out[kRow + 3 * k] = 0;        // no skip
    out[kRow + 3 * k + 1] = 255;  // fill of 127
    out[kRow + 3 * k + 2] = 7;    // colour
  }
  return out;
}

Bytes flex_of_rows(ByteView entry, std::uint32_t rows) {
  const auto offset = static_cast<std::uint32_t>(128 + 8 * std::size_t{rows});
  const std::vector<RawRow> table(rows, RawRow{offset, static_cast<std::uint32_t>(entry.size())});
  return raw_flex(rows, table, entry);
}

Bytes glob_egg_map(std::uint32_t eggs, std::uint16_t egg_shape) {
  MapEntryWriter map;
  for (std::uint32_t k = 0; k < eggs; ++k)
    map.item(static_cast<std::uint16_t>(512 + k % 4096), 512, 0, egg_shape, 0, 0);
  FlexWriter flex;
  flex.add(map.bytes());
  return flex.build();
}

Bytes one_large_glob(std::uint32_t members) {
  const std::vector<GlobSpec> specs(members, GlobSpec{1, 1, 0, 1, 0});
  FlexWriter flex;
  flex.add(glob_entry(specs, static_cast<std::uint16_t>(members)));
  return flex.build();
}

}  // namespace support
