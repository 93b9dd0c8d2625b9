#pragma once
// Flex archives: numbered entries behind a 128-byte header.
//
//   0x00  84 bytes   header, not interpreted
//   0x54  u32        entry count n
//   0x58  40 bytes   header, not interpreted
//   0x80  8 * n      per entry: u32 offset from the file's start, u32 size
//   ...              entry data, anywhere in the file
//
// An entry is absent when its offset or size is 0, or when it reaches past
// the end of the file; absence is not an error.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

struct FlexEntry {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The archive owns its bytes; entries are views into them.
struct FlexArchive {
  Bytes bytes;
  std::vector<FlexEntry> entries;  // (0, 0) for an absent entry

  std::size_t count() const { return entries.size(); }
};

namespace flex {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kCountOffset = 0x54;

DataResult<FlexArchive> parse(Bytes bytes);
// The entry's bytes, or nothing when it is out of range or absent.
std::optional<ByteView> entry(const FlexArchive& archive, std::size_t index);
ByteView header(const FlexArchive& archive);

// An entry to write: nothing for an absent one.
using WriteEntry = std::optional<ByteView>;
// A new archive with the template's header (when it has 128 bytes) or the
// default one. Fails when the archive would not fit the format's 32-bit
// offsets and sizes.
DataResult<Bytes> write(std::optional<ByteView> header_template,
                        const std::vector<WriteEntry>& entries);

}  // namespace flex
