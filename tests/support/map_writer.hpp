#pragma once
// Builds map entries (runs of 16-byte item records) and glob entries.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// The fields of one record; `first` and `second` are the two leading words
// (x and y at the top level; depth and the packed x, y when contained).
struct RecordSpec {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::uint8_t z = 0;
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;
  std::uint16_t flags = 0;
  std::uint16_t quality = 0;
  std::uint8_t npc_array = 0;
  std::uint8_t map_array = 0;
  std::uint16_t link = 0;
};

class MapEntryWriter {
 public:
  // A top-level record.
  MapEntryWriter& item(std::uint16_t x, std::uint16_t y, std::uint8_t z, std::uint16_t shape,
                       std::uint8_t frame = 0, std::uint16_t quality = 0);
  // A contained record at a depth, x and y being its position bytes.
  MapEntryWriter& inside(std::uint16_t depth, std::uint8_t x, std::uint8_t y, std::uint16_t shape,
                         std::uint8_t frame = 0, std::uint16_t quality = 0);
  MapEntryWriter& record(const RecordSpec& spec);
  // Raw bytes, such as a short tail.
  MapEntryWriter& raw(ByteView bytes);

  std::size_t size() const { return out_.size(); }
  const Bytes& bytes() const { return out_; }

 private:
  Bytes out_;
};

Bytes record_bytes(const RecordSpec& spec);

struct GlobSpec {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::uint8_t z = 0;
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;
};

// A glob entry: the count (the member count unless given), then members.
Bytes glob_entry(const std::vector<GlobSpec>& members,
                 std::optional<std::uint16_t> count = std::nullopt);

}  // namespace support
