#pragma once
// Saved games: named entries in the game's save container.
//
//   0   24 bytes  signature "Talvex Q SaveGame File." and one zero byte
//   24  u16       entry count n
//   26  n entries, one after another:
//         u32  name length L (the writer counts one closing zero byte)
//         L    name bytes
//         u32  data length D
//         D    data
//   Bytes after the n-th entry are ignored.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

// A saved game as a map from upper-case entry name to the entry's bytes.
// std::map orders names byte by byte, the order the writer needs.
using SaveFile = std::map<std::string, Bytes>;

namespace save {

inline constexpr std::string_view kSignature{"Talvex Q SaveGame File.\0", 24};
// The count field is 16 bits wide.
inline constexpr std::size_t kMaxEntries = 0xFFFF;

// Fails with "save file: not a Talvex Q save" or "save file: truncated".
DataResult<SaveFile> parse(ByteView bytes);
// The container's bytes, entries in name order. Fails when the save holds
// more entries than the count field can say, or an entry too large for its
// 32-bit length, rather than writing a file that reads back as something else.
DataResult<Bytes> write(const SaveFile& save);

// Names are upper-cased (ASCII a to z only) on the way in.
std::optional<ByteView> get(const SaveFile& save, std::string_view name);
void insert(SaveFile& save, std::string_view name, Bytes data);

// An unsigned 32-bit decimal number: an optional leading "+", then one or
// more digits and nothing else, without overflow.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace save
