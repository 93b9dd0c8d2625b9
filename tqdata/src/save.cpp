/*
 * Converts between the bytes of a save container and a map of named entries, and parses decimal
 * numbers. Names are upper-cased in parse, get and insert alike, so lookups match whatever case
 * the file or the caller used. write takes the map's keys as they stand, so code that fills the
 * map directly must supply upper-case names.
 */
#include "tqdata/src/save.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "tqdata/src/text.hpp"

namespace save {

namespace {

constexpr std::size_t kCountOffset = 24;
constexpr std::size_t kFirstEntry = 26;

DataError save_error(std::string_view reason) {
  return DataError::bad(fmt::format("save file: {}", reason));
}

std::string entry_name(ByteView name_bytes) {
  std::string name = text::utf8_lossy(name_bytes);
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return text::ascii_upper(name);
}

}  // namespace

DataResult<SaveFile> parse(ByteView bytes) {
  // The size test must come first, because std::equal reads as many bytes as the signature has.
  if (bytes.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return fail(save_error("not a Talvex Q save"));
  }
  bytes::Reader in(bytes);
  in.seek(kCountOffset);
  const auto count = in.u16();
  if (!count) return fail(save_error("truncated"));

  SaveFile save;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto name_length = in.u32();
    const auto name = name_length ? in.take(*name_length) : std::nullopt;
    const auto data_length = name ? in.u32() : std::nullopt;
    const auto data = data_length ? in.take(*data_length) : std::nullopt;
    // Each read above runs only if the one before it succeeded, so this one test catches a cut in
    // either length, the name or the data.
    if (!data) return fail(save_error("truncated"));
    // Names that become equal after trimming and upper-casing share one key, and the last entry in
    // the file wins.
    save[entry_name(*name)] = Bytes(data->begin(), data->end());
  }
  return save;
}

DataResult<Bytes> write(const SaveFile& save) {
  if (save.size() > kMaxEntries) {
    return fail(
        DataError::bad(fmt::format("save has {} entries, more than {}", save.size(), kMaxEntries)));
  }
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t total = kFirstEntry;
  for (const auto& [name, data] : save) {
    if (name.size() + 1 > kLimit || data.size() > kLimit) {
      return fail(DataError::bad(fmt::format("save entry {} too large", name)));
    }
    // Two 4-byte lengths, the name with its zero byte, and the data: an entry "A" of 3 bytes adds
    // 8 + 1 + 1 + 3 = 13, for a container of 39 bytes.
    total += 8 + name.size() + 1 + data.size();
  }

  Bytes buffer;
  buffer.reserve(static_cast<std::size_t>(total));
  bytes::Writer out(std::move(buffer));
  // The entry limit checked at the top keeps this cast from cutting the count.
  out.text(kSignature).u16(static_cast<std::uint16_t>(save.size()));
  // std::map already orders the names byte by byte as unsigned values.
  for (const auto& [name, data] : save) {
    out.u32(static_cast<std::uint32_t>(name.size() + 1)).text(name).u8(0);
    out.u32(static_cast<std::uint32_t>(data.size())).bytes(data);
  }
  return out.take();
}

std::optional<ByteView> get(const SaveFile& save, std::string_view name) {
  const auto it = save.find(text::ascii_upper(name));
  if (it == save.end()) return std::nullopt;
  return ByteView(it->second);
}

void insert(SaveFile& save, std::string_view name, Bytes data) {
  save[text::ascii_upper(name)] = std::move(data);
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps value below 2^32 before the next multiplication, so the
    // 64-bit sum cannot wrap however long the text is.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace save
