/*
 * Turns the pending edits into text lines and back. Writing goes map by map, joining a record's
 * numbers and, for items that still exist, a hexadecimal word for what they hold. Reading takes
 * one split line, parses it completely and checks the room in its list before it changes the
 * edits. The two directions share the order of the fields and the kind words, so a change to one
 * needs the same change in the other.
 */
#include "tqengine/src/run/fixed_edit_lines.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/map.hpp"

namespace game::fixed_edit_lines {

namespace {

constexpr std::string_view kKind = "fixed";
constexpr std::string_view kGone = "gone";
constexpr std::string_view kLies = "lies";
constexpr std::string_view kLoose = "loose";
constexpr std::string_view kNoContents = "-";
// The words from x to link. With the three before them a gone line has 13 words, and a lying or
// loose one 14 with its contents.
constexpr std::size_t kRecordWords = 10;
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Leaves the line open, so that the caller can add the contents before the line break.
void put_record(std::uint16_t map, std::string_view kind, const StoredItem& s, std::string& out) {
  fmt::format_to(std::back_inserter(out), "{} {} {} {} {} {} {} {} {} {} {} {} {}", kKind, map,
                 kind, s.x, s.y, s.z, s.shape, s.frame, s.flags, s.quality, s.npc_array,
                 s.map_array, s.link);
}

// The high half of a byte comes first: 0x2f becomes "2f", and a 16-byte record takes 32 digits.
void put_contents(ByteView contents, std::string& out) {
  if (contents.empty()) {
    out += kNoContents;
    return;
  }
  for (const std::uint8_t b : contents) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
}

// The whole word as a number of the type; none for anything else, a value
// past the type's range included.
template <class T>
std::optional<T> number(std::string_view word) {
  T value{};
  const char* end = word.data() + word.size();
  // A number too large for the type sets the error, as 70000 does for 16 bits; "12x" parses as 12
  // but stops before the end.
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (word.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The caller must pass at least ten words, as they are indexed unchecked.
std::optional<StoredItem> record_of(std::span<const std::string_view> w) {
  const auto x = number<std::int32_t>(w[0]);
  const auto y = number<std::int32_t>(w[1]);
  const auto z = number<std::int32_t>(w[2]);
  const auto shape = number<std::uint16_t>(w[3]);
  const auto frame = number<std::uint32_t>(w[4]);
  const auto flags = number<std::uint16_t>(w[5]);
  const auto quality = number<std::uint16_t>(w[6]);
  const auto npc_array = number<std::uint8_t>(w[7]);
  const auto map_array = number<std::uint8_t>(w[8]);
  const auto link = number<std::uint16_t>(w[9]);
  // These test whether a number was read, not its value: a coordinate of 0 passes.
  if (!x || !y || !z || !shape || !frame || !flags || !quality || !npc_array || !map_array || !link)
    return std::nullopt;
  StoredItem s;
  s.x = *x;
  s.y = *y;
  s.z = *z;
  s.shape = *shape;
  s.frame = *frame;
  s.flags = *flags;
  s.quality = *quality;
  s.npc_array = *npc_array;
  s.map_array = *map_array;
  s.link = *link;
  return s;
}

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

// Whole contained-form records only: a word cut short is no contents.
std::optional<Bytes> contents_of(std::string_view word) {
  if (word == kNoContents) return Bytes{};
  // Whole records also mean an even number of digits, which keeps the read of word[i + 1] below
  // inside the word.
  if (word.empty() || word.size() % (2 * map::kRecordSize) != 0) return std::nullopt;
  Bytes out;
  out.reserve(word.size() / 2);
  for (std::size_t i = 0; i < word.size(); i += 2) {
    const auto high = hex_digit(word[i]);
    const auto low = hex_digit(word[i + 1]);
    if (!high || !low) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
  }
  return out;
}

// Looks the map up with find, so that asking adds no empty entry; a map without one has room.
template <class T>
bool has_room(const FixedEdits& f, std::uint16_t map, std::vector<T> MapFixedEdits::*list) {
  const auto found = f.pending.find(map);
  return found == f.pending.end() || (found->second.*list).size() < map::kMaxMapItems;
}

}  // namespace

void write(const FixedEdits& f, std::string& out) {
  for (const auto& [map, edits] : f.pending) {
    for (const StoredItem& s : edits.gone) {
      put_record(map, kGone, s, out);
      out += '\n';
    }
    for (const auto& [kind, list] :
         {std::pair{kLies, &edits.lying}, std::pair{kLoose, &edits.loose}}) {
      for (const MapItem& m : *list) {
        put_record(map, kind, m.item, out);
        out += ' ';
        put_contents(m.contents, out);
        out += '\n';
      }
    }
  }
}

// Builds the real lines to measure them, so the size cannot drift from what write puts out.
bool fit(const FixedEdits& f) {
  std::string lines;
  write(f, lines);
  return lines.size() <= kMaxBytes;
}

bool read(FixedEdits& f, const std::vector<std::string_view>& words) {
  if (words.size() < 3 || words[0] != kKind) return false;
  const auto map = number<std::uint16_t>(words[1]);
  if (!map) return false;
  const std::span<const std::string_view> rest(words.begin() + 3, words.end());
  if (words[2] == kGone && rest.size() == kRecordWords) {
    const auto s = record_of(rest);
    // Must come before pending[*map], which would create an entry for a refused line's map.
    if (!s || !has_room(f, *map, &MapFixedEdits::gone)) return false;
    f.pending[*map].gone.push_back(*s);
    return true;
  }
  if ((words[2] == kLies || words[2] == kLoose) && rest.size() == kRecordWords + 1) {
    const auto list = words[2] == kLies ? &MapFixedEdits::lying : &MapFixedEdits::loose;
    const auto s = record_of(rest.first(kRecordWords));
    auto contents = contents_of(rest.back());
    if (!s || !contents || !has_room(f, *map, list)) return false;
    (f.pending[*map].*list).push_back({*s, std::move(*contents)});
    return true;
  }
  // Reached by an unknown kind word or a wrong word count, such as a gone line with contents.
  return false;
}

}  // namespace game::fixed_edit_lines
