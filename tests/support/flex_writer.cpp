/*
 * Collects entries in memory and lays them out as a Flex archive. FlexWriter goes through the
 * engine's own writer, while raw_flex writes header and table by hand so that they can disagree
 * with the data.
 */
#include "tests/support/flex_writer.hpp"

#include <stdexcept>

#include "tqdata/src/flex.hpp"

namespace support {

std::size_t FlexWriter::add(ByteView data) {
  entries_.emplace_back(Bytes(data.begin(), data.end()));
  return entries_.size() - 1;
}

std::size_t FlexWriter::add(std::string_view text) {
  return add(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::size_t FlexWriter::add_absent() {
  entries_.emplace_back(std::nullopt);
  return entries_.size() - 1;
}

// Replaces an entry already at that number. On an empty writer, set(5, data) leaves entries 0 to 4
// absent and makes the count 6.
void FlexWriter::set(std::size_t index, ByteView data) {
  if (entries_.size() <= index) entries_.resize(index + 1);
  entries_[index] = Bytes(data.begin(), data.end());
}

Bytes FlexWriter::build() const {
  std::vector<flex::WriteEntry> views;
  views.reserve(entries_.size());
  for (const auto& e : entries_) {
    // A present entry of zero bytes is passed on as an empty view, distinct from an absent one.
    if (e) {
      views.emplace_back(ByteView(*e));
    } else {
      views.emplace_back(std::nullopt);
    }
  }
  auto out = flex::write(std::nullopt, views);
  if (!out) throw std::runtime_error(out.error().to_string());
  return std::move(*out);
}

Bytes raw_flex(std::uint32_t count, const std::vector<RawRow>& rows, ByteView tail) {
  bytes::Writer w;
  w.fill(0x52, 0x1A).fill(128 - 0x52, 0);
  // Overwrites four bytes inside the 128-byte header filled above. The count is not compared with
  // the number of rows.
  w.put_u32(flex::kCountOffset, count);
  for (const auto& row : rows) w.u32(row.offset).u32(row.size);
  w.bytes(tail);
  return w.take();
}

}  // namespace support
