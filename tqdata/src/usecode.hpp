#pragma once
// The usecode class archive USECODE/{L}USECODE.FLX, a Flex archive:
//
//   entry 0      class-name table: records of a non-empty zero-ended name,
//                then u16 first_word and u16 second_word
//   entry 1      name records, 13 bytes for each class n:
//                  0    4 bytes    not read here
//                  4    9 bytes    the name, padded with zeros
//   entry n + 2  class n, usable when longer than 140 bytes:
//                  0    12 bytes   not read here
//                  12   32 * u32   event slots; 0 = no code, else the
//                                  event's code starts at value + 12
//                  140  code
//
// Instruction positions are byte offsets into the class entry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"

struct ClassName {
  std::string name;
  std::uint16_t first_word = 0;
  std::uint16_t second_word = 0;

  bool operator==(const ClassName&) const = default;
};

struct UsecodeFile {
  FlexArchive archive;
  std::vector<ClassName> class_names;
  std::optional<Bytes> flag_bytes;  // the data folder's GAMEDAT/FLAG.DAT
};

namespace usecode {

inline constexpr std::size_t kClassHeader = 140;
inline constexpr std::size_t kEventSlots = 32;
inline constexpr std::size_t kFirstSlot = 12;
// A routine at code offset `off` starts at off + 12, past the class header.
inline constexpr std::uint32_t kCodeBase = 12;
inline constexpr std::uint64_t kMinGlobalBits = 4096;
inline constexpr std::size_t kNameRecord = 13;

// The archive of the effective language (else English) with its class-name
// table and the folder's flag bytes.
DataResult<UsecodeFile> load(const std::filesystem::path& folder);
// The archive from its bytes, without flag bytes.
DataResult<UsecodeFile> parse(Bytes bytes);
// Reads records until one does not fit; never fails.
std::vector<ClassName> read_class_names(ByteView table);

// The name in class n's record of entry 1, cut at the first zero (so
// possibly empty), invalid UTF-8 replaced; nothing when entry 1 is absent or
// too short to hold the record.
std::optional<std::string> record_name(const UsecodeFile& file, std::uint32_t class_number);

// The whole entry of a usable class, or nothing.
std::optional<ByteView> class_bytes(const UsecodeFile& file, std::uint32_t class_number);
// Where the event's code starts in the class entry, or nothing.
std::optional<std::uint32_t> event_offset(const UsecodeFile& file, std::uint32_t class_number,
                                          std::uint32_t event);
// The global bits the scripts need: the largest first_word + second_word,
// at least 4096.
std::uint64_t global_bits(const UsecodeFile& file);
// Operand bytes after the opcode at `position`; nothing at or past the end,
// for undefined opcodes, and for a string push without its length.
std::optional<std::uint32_t> op_size(ByteView code, std::uint64_t position);

}  // namespace usecode
