#pragma once
// The entries the engine itself reads and writes in a save.
//
// VMGATE.DAT   text lines "key=value", each ended by a line feed; the game
//              stores version, clock and map. Readers also take CR LF and a
//              last line without an end.
// KERNEL.DAT   a Flex archive of the game's kernel state; only these fields:
//                entry 20 bytes 64-67  u32 game clock in ticks (entry >= 72 bytes)
//                entry 20 bytes 68-71  u32 game hours, clock / 27000
//                entry 1  bytes 42-45  u32 counter at twice the clock's rate
//                                      (entry >= 46 bytes)
// AVATAR.DAT   the Avatar's name at bytes 6 to 37, code page 437, zero-ended.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/save.hpp"
#include "tqdata/src/text.hpp"

namespace save {

// A field's byte position within KERNEL.DAT, and whether its entry is long
// enough to hold it.
struct KernelField {
  std::uint64_t pos = 0;
  bool valid = false;

  bool operator==(const KernelField&) const = default;
};

// The game clock: 450 ticks a minute.
inline constexpr std::uint32_t kTicksPerHour = 27000;
inline constexpr std::uint32_t kTicksPerMinute = kTicksPerHour / 60;
inline constexpr std::uint32_t kTicksPerDay = kTicksPerHour * 24;

// The value of the first VMGATE.DAT line whose trimmed key equals `key`.
std::optional<std::string> vmgate_value(const SaveFile& save, std::string_view key);
// Replaces VMGATE.DAT with one "key=value" line per pair, in order.
void write_vmgate(SaveFile& save, const std::vector<std::pair<std::string, std::string>>& pairs);
// The clock from KERNEL.DAT, else from VMGATE.DAT's "clock" or "ticks" key.
std::optional<std::uint32_t> game_clock(const SaveFile& save);

std::optional<KernelField> kernel_clock_pos(ByteView kernel);
std::optional<KernelField> entry1_word_pos(ByteView kernel);
std::optional<std::uint32_t> entry1_word(ByteView kernel);

// Writes the name into AVATAR.DAT's bytes; fewer than 38 bytes stay as they are.
void set_avatar_name(Bytes& avatar, std::string_view name);

}  // namespace save
