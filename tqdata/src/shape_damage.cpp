#include "tqdata/src/shape_damage.hpp"

#include "tqdata/src/bytes.hpp"

namespace shape {

// The index row's own offset and size, read again: the parsed archive keeps
// an entry that reaches past the end as (0, 0), the same as an absent one.
bool cut_off(const FlexArchive& archive, std::uint32_t n) {
  if (n >= archive.entries.size() || archive.entries[n].size != 0) return false;
  const std::uint64_t row = flex::kHeaderSize + std::uint64_t{8} * n;
  const std::uint64_t length = archive.bytes.size();
  // The parse checked that the whole index lies in the file.
  if (row + 8 > length) return false;
  const std::uint64_t offset = bytes::load_u32(archive.bytes.data() + row);
  const std::uint64_t size = bytes::load_u32(archive.bytes.data() + row + 4);
  return offset != 0 && size != 0 && offset + size > length;
}

std::optional<std::string> damage(const ShapeArchive& archive, std::uint32_t shape_number) {
  if (cut_off(archive.archive, shape_number)) return kCutOff;
  const auto entry = flex::entry(archive.archive, shape_number);
  // A shape that decoded to frames is sound, whatever one frame holds.
  if (!entry || !get_shape(archive, shape_number)->frames.empty()) return std::nullopt;
  const auto parsed = parse(*entry);
  if (parsed) return std::nullopt;
  return parsed.error().to_string();
}

}  // namespace shape
