/*
 * Reads a Flex archive of script classes and answers lookups on it. load finds and reads the files
 * and hands the archive's bytes to parse, which decodes the class names at once; record_name and
 * class_bytes go back to the archive on each call, and event_offset builds on class_bytes. op_size
 * needs no archive: it measures one instruction in any byte view, using a table built at compile
 * time.
 */
#include "tqdata/src/usecode.hpp"

#include <algorithm>
#include <array>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/text.hpp"

namespace usecode {

namespace {

// Works as a marker because the real sizes in the table stop at 8.
constexpr std::uint8_t kUndefined = 0xFF;
constexpr std::uint8_t kPushString = 0x0D;

// Operand bytes by opcode; the string push's length is read from its operand.
constexpr std::array<std::uint8_t, 256> make_operand_table() {
  std::array<std::uint8_t, 256> t{};
  // Must come before the set calls, so that opcodes they don't list stay undefined.
  t.fill(kUndefined);
  const auto set = [&t](std::uint8_t size, std::initializer_list<int> ops) {
    for (int op : ops) t[static_cast<std::size_t>(op)] = size;
  };
  const auto set_range = [&t](std::uint8_t size, int first, int last) {
    for (int op = first; op <= last; ++op) t[static_cast<std::size_t>(op)] = size;
  };
  set(0, {0x08, 0x12, 0x13, 0x50, 0x53, 0x59, 0x6B, 0x6D, 0x73});
  set_range(0, 0x14, 0x18);
  set_range(0, 0x1C, 0x37);
  set_range(0, 0x39, 0x3D);
  set_range(0, 0x5D, 0x61);
  set_range(0, 0x77, 0x7A);
  set(1, {0x00, 0x01, 0x02, 0x0A, 0x19, 0x1A, 0x1B, 0x3E, 0x3F, 0x40,
          0x41, 0x43, 0x4B, 0x4C, 0x4D, 0x5A, 0x69, 0x6E, 0x6F, 0x74});
  set_range(1, 0x62, 0x67);
  set(2, {0x03, 0x0B, 0x0E, 0x38, 0x42, 0x44, 0x45, 0x51, 0x52, 0x54, 0x5B, 0x6C});
  set(3, {0x09, 0x0F, 0x4E, 0x4F, 0x70});
  set(4, {0x0C, 0x11, 0x75, 0x76});
  set(6, {0x57});
  set(8, {0x58});
  set(3, {kPushString});  // plus the string's length
  return t;
}

// Being constexpr, the table makes an opcode past 255 in the lists above a build error.
constexpr std::array<std::uint8_t, 256> kOperandBytes = make_operand_table();

}  // namespace

std::vector<ClassName> read_class_names(ByteView table) {
  std::vector<ClassName> names;
  std::size_t pos = 0;
  // An empty name ends the table, even with bytes left behind it.
  while (pos < table.size() && table[pos] != 0) {
    const auto rest = table.subspan(pos);
    const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (zero == rest.end()) break;
    const std::size_t length = static_cast<std::size_t>(zero - rest.begin());
    // Cannot wrap, since the zero was found inside rest and length is therefore below its size.
    if (rest.size() - length - 1 < 4) break;
    const std::uint8_t* words = rest.data() + length + 1;
    names.push_back(
        {text::utf8_lossy(rest.first(length)), bytes::load_u16(words), bytes::load_u16(words + 2)});
    // The name, its zero and two u16 words: a record named "AB" takes 7 bytes.
    pos += length + 5;
  }
  return names;
}

DataResult<UsecodeFile> parse(Bytes bytes) {
  auto archive = flex::parse(std::move(bytes));
  if (!archive) return fail(std::move(archive).error());
  UsecodeFile file;
  file.archive = std::move(*archive);
  // Without entry 0 the names stay empty and parsing still succeeds.
  if (const auto table = flex::entry(file.archive, 0)) file.class_names = read_class_names(*table);
  return file;
}

DataResult<UsecodeFile> load(const std::filesystem::path& folder) {
  auto path = gamedata::find_localized(folder, "USECODE/{}USECODE.FLX");
  if (!path) return fail(std::move(path).error());
  auto data = gamedata::read_file(*path);
  if (!data) return fail(std::move(data).error());
  auto file = parse(std::move(*data));
  if (!file) return file;
  // The flags are optional: if the file is absent or unreadable, flag_bytes stays unset and the
  // load still succeeds.
  if (auto flags_path = gamedata::find_file(folder, "GAMEDAT/FLAG.DAT")) {
    if (auto flags = gamedata::read_file(*flags_path)) file->flag_bytes = std::move(*flags);
  }
  return file;
}

std::optional<std::string> record_name(const UsecodeFile& file, std::uint32_t class_number) {
  constexpr std::size_t kNameAt = 4;
  const auto records = flex::entry(file.archive, 1);
  // Computed in 64 bits so that a huge class number cannot wrap to a small offset. For class 2 the
  // record ends at 39 and its name field covers bytes 30 to 38.
  const std::uint64_t end = (std::uint64_t{class_number} + 1) * kNameRecord;
  if (!records || records->size() < end) return std::nullopt;
  const auto field = records->subspan(static_cast<std::size_t>(end - kNameRecord + kNameAt),
                                      kNameRecord - kNameAt);
  // A name that fills all 9 bytes has no zero; zero is then the field's end and the whole field is
  // taken.
  const auto zero = std::find(field.begin(), field.end(), std::uint8_t{0});
  return text::utf8_lossy(field.first(static_cast<std::size_t>(zero - field.begin())));
}

std::optional<ByteView> class_bytes(const UsecodeFile& file, std::uint32_t class_number) {
  // In 32 bits, class 0xFFFFFFFF would wrap round to entry 1.
  const std::uint64_t index = static_cast<std::uint64_t>(class_number) + 2;
  if (index >= file.archive.count()) return std::nullopt;
  const auto entry = flex::entry(file.archive, static_cast<std::size_t>(index));
  // The size test also lets event_offset read its slot unchecked: the last one, event 31, lies at
  // bytes 136 to 139, inside the 140-byte header.
  if (!entry || entry->size() <= kClassHeader) return std::nullopt;
  return entry;
}

std::optional<std::uint32_t> event_offset(const UsecodeFile& file, std::uint32_t class_number,
                                          std::uint32_t event) {
  if (event >= kEventSlots) return std::nullopt;
  const auto entry = class_bytes(file, class_number);
  if (!entry) return std::nullopt;
  // Held in 64 bits so that adding kFirstSlot cannot wrap. A value of 128 gives 140, the first
  // byte after the header.
  const std::uint64_t value = bytes::load_u32(entry->data() + kFirstSlot + 4 * event);
  if (value == 0 || value + kFirstSlot >= entry->size()) return std::nullopt;
  return static_cast<std::uint32_t>(value + kFirstSlot);
}

std::uint64_t global_bits(const UsecodeFile& file) {
  std::uint64_t most = 0;
  for (const auto& c : file.class_names) {
    // Widened before adding, as two u16 words can sum to 131070.
    most = std::max<std::uint64_t>(most, std::uint64_t{c.first_word} + c.second_word);
  }
  return std::max(most, kMinGlobalBits);
}

std::optional<std::uint32_t> op_size(ByteView code, std::uint64_t position) {
  if (position >= code.size()) return std::nullopt;
  const std::uint8_t opcode = code[static_cast<std::size_t>(position)];
  const std::uint8_t size = kOperandBytes[opcode];
  if (size == kUndefined) return std::nullopt;
  // The size is not compared with the bytes left, so the caller must check that the operands fit.
  if (opcode != kPushString) return size;
  // Even an empty text has its length and its terminating byte after the opcode.
  if (code.size() - position - 1 < 3) return std::nullopt;
  const auto length = bytes::u16_at(code, position + 1);
  if (!length) return std::nullopt;
  // Two length bytes, the text and its terminating byte, which the length leaves out: a length of
  // 5 gives 8.
  return std::uint32_t{3} + *length;
}

}  // namespace usecode
