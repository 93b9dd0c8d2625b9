/*
 * Reads and writes the engine's own fields inside save entries: key=value text, fixed positions in
 * the kernel archive, and the Avatar's name. The kernel readers share field_pos, which turns an
 * entry number and an offset into a file position plus a validity mark. game_clock joins both
 * sources, trying the kernel field before the text keys.
 */
#include "tqdata/src/save_entries.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tqdata/src/flex.hpp"
#include "tqdata/src/text.hpp"

namespace save {

namespace {

constexpr std::string_view kVmgate = "VMGATE.DAT";
constexpr std::size_t kClockEntry = 20;
constexpr std::uint64_t kClockOffset = 64;
constexpr std::uint64_t kClockEntryMin = 72;
constexpr std::size_t kCounterEntry = 1;
constexpr std::uint64_t kCounterOffset = 42;
constexpr std::uint64_t kCounterEntryMin = 46;

constexpr std::size_t kNameOffset = 6;
constexpr std::size_t kNameField = 32;
constexpr std::size_t kNameMax = 31;

// The field of `entry` at `offset`, valid when the entry has `min_size` bytes.
std::optional<KernelField> field_pos(ByteView kernel, std::size_t entry, std::uint64_t offset,
                                     std::uint64_t min_size) {
  auto archive = flex::parse(Bytes(kernel.begin(), kernel.end()));
  if (!archive || archive->count() <= entry) return std::nullopt;
  const FlexEntry& e = archive->entries[entry];
  if (e.size == 0) return std::nullopt;
  // The position is returned even for an entry too short for the field, so callers must test valid
  // before reading there. For the clock, an entry of 70 bytes gives a position with valid false,
  // and one of 72 gives true.
  return KernelField{e.offset + offset, e.size >= min_size};
}

}  // namespace

std::optional<std::string> vmgate_value(const SaveFile& save, std::string_view key) {
  const auto entry = get(save, kVmgate);
  if (!entry) return std::nullopt;
  const std::string content = text::utf8_lossy(*entry);
  std::string_view rest = content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". Trimming the value
    // also drops the CR of a CR LF ending. The key passed in is compared as it is, without
    // trimming.
    if (text::trim(line.substr(0, eq)) == key) return std::string(text::trim(line.substr(eq + 1)));
  }
  return std::nullopt;
}

void write_vmgate(SaveFile& save, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string content;
  for (const auto& [key, value] : pairs) content += fmt::format("{}={}\n", key, value);
  insert(save, kVmgate, Bytes(content.begin(), content.end()));
}

std::optional<std::uint32_t> game_clock(const SaveFile& save) {
  if (const auto kernel = get(save, "KERNEL.DAT")) {
    const auto pos = kernel_clock_pos(*kernel);
    if (pos && pos->valid) {
      if (const auto clock = bytes::u32_at(*kernel, pos->pos)) return clock;
    }
  }
  auto value = vmgate_value(save, "clock");
  // "ticks" is consulted only when there is no "clock" line. A "clock" value that is not a valid
  // number gives no clock at all rather than moving on to "ticks".
  if (!value) value = vmgate_value(save, "ticks");
  if (!value) return std::nullopt;
  return parse_decimal_u32(*value);
}

std::optional<KernelField> kernel_clock_pos(ByteView kernel) {
  return field_pos(kernel, kClockEntry, kClockOffset, kClockEntryMin);
}

std::optional<KernelField> entry1_word_pos(ByteView kernel) {
  return field_pos(kernel, kCounterEntry, kCounterOffset, kCounterEntryMin);
}

std::optional<std::uint32_t> entry1_word(ByteView kernel) {
  const auto pos = entry1_word_pos(kernel);
  if (!pos || !pos->valid) return std::nullopt;
  return bytes::u32_at(kernel, pos->pos);
}

void set_avatar_name(Bytes& avatar, std::string_view name) {
  if (avatar.size() < kNameOffset + kNameField) return;
  // Clearing the whole field first removes the tail of a longer old name.
  std::fill_n(avatar.begin() + kNameOffset, kNameField, std::uint8_t{0});
  const Bytes encoded = gamedata::text_to_cp437(name);
  // The limit counts encoded bytes, and stopping at 31 of the 32 leaves the last one zero as the
  // terminator.
  std::copy_n(encoded.begin(), std::min(encoded.size(), kNameMax), avatar.begin() + kNameOffset);
}

}  // namespace save
