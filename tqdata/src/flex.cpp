/*
 * Reads and writes Flex archives held in memory. parse checks each table row against the file's
 * length and leaves a bad row as (0, 0), which lets entry slice the bytes without checking bounds
 * again. write makes two passes over the same list, first the table and then the data, and both
 * must agree on order and sizes for the offsets to hold.
 */
#include "tqdata/src/flex.hpp"

#include <algorithm>
#include <limits>

namespace flex {

DataResult<FlexArchive> parse(Bytes bytes) {
  if (bytes.size() < kHeaderSize) return fail(DataError::bad("flex too short"));
  const std::uint64_t length = bytes.size();
  // Held in 64 bits so that 8 * count cannot wrap for any u32 count.
  const std::uint64_t count = bytes::load_u32(bytes.data() + kCountOffset);
  // Each row needs 8 bytes of table, so this bounds the allocation below.
  if (kHeaderSize + 8 * count > length) return fail(DataError::bad("flex index overruns file"));

  FlexArchive archive;
  archive.entries.resize(static_cast<std::size_t>(count));
  const std::uint8_t* row = bytes.data() + kHeaderSize;
  for (auto& entry : archive.entries) {
    const std::uint64_t offset = bytes::load_u32(row);
    const std::uint64_t size = bytes::load_u32(row + 4);
    row += 8;
    // The sum is 64-bit too; in 32 bits a huge offset could wrap and pass.
    if (offset != 0 && size != 0 && offset + size <= length) entry = {offset, size};
  }
  // Moved only now, since `row` pointed into these bytes during the loop.
  archive.bytes = std::move(bytes);
  return archive;
}

std::optional<ByteView> entry(const FlexArchive& archive, std::size_t index) {
  if (index >= archive.entries.size()) return std::nullopt;
  const FlexEntry& e = archive.entries[index];
  if (e.size == 0) return std::nullopt;
  return ByteView(archive.bytes)
      .subspan(static_cast<std::size_t>(e.offset), static_cast<std::size_t>(e.size));
}

// Needs an archive from parse, which refuses anything under 128 bytes.
ByteView header(const FlexArchive& archive) { return ByteView(archive.bytes).first(kHeaderSize); }

DataResult<Bytes> write(std::optional<ByteView> header_template,
                        const std::vector<WriteEntry>& entries) {
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t total = kHeaderSize + 8 * static_cast<std::uint64_t>(entries.size());
  const std::uint64_t table_end = total;
  for (const auto& e : entries) {
    if (e) total += e->size();
  }
  // Every offset and size is 32-bit; a larger archive cannot be described.
  if (total > kLimit) {
    return fail(DataError::bad("flex archive too large"));
  }

  Bytes buffer;
  buffer.reserve(static_cast<std::size_t>(total));
  bytes::Writer out(std::move(buffer));
  if (header_template && header_template->size() >= kHeaderSize) {
    out.bytes(header_template->first(kHeaderSize));
  } else {
    Bytes header(kHeaderSize, 0);
    std::fill(header.begin(), header.begin() + 0x52, std::uint8_t{0x1A});
    header[0x58] = 1;
    out.bytes(header);
  }
  // Overwrites whatever count the template's header carried.
  out.put_u32(kCountOffset, static_cast<std::uint32_t>(entries.size()));

  // Data starts right behind the table: entries of 10 and 5 bytes get offsets 144 and 154.
  std::uint64_t running = table_end;
  for (const auto& e : entries) {
    if (e && !e->empty()) {
      out.u32(static_cast<std::uint32_t>(running)).u32(static_cast<std::uint32_t>(e->size()));
      running += e->size();
    } else {
      out.u32(0).u32(0);
    }
  }
  for (const auto& e : entries) {
    if (e) out.bytes(*e);
  }
  return out.take();
}

}  // namespace flex
