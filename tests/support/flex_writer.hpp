#pragma once
// Builds Flex archives for tests, well-formed or deliberately broken.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

class FlexWriter {
 public:
  // Appends an entry; returns its number.
  std::size_t add(ByteView data);
  std::size_t add(std::string_view text);
  // An absent entry (offset and size 0).
  std::size_t add_absent();
  // Puts an entry at a given number, padding with absent entries.
  void set(std::size_t index, ByteView data);

  std::size_t count() const { return entries_.size(); }
  // The archive as the engine's writer lays it out.
  Bytes build() const;

 private:
  std::vector<std::optional<Bytes>> entries_;
};

// A raw archive: the given count and table rows after a default header, then
// `tail` bytes; for tables that lie about the file.
struct RawRow {
  std::uint32_t offset;
  std::uint32_t size;
};
Bytes raw_flex(std::uint32_t count, const std::vector<RawRow>& rows, ByteView tail = {});

}  // namespace support
