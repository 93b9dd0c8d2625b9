/*
 * Unscrambles a credits file in a copy, splits it at zero bytes, and turns each piece into text
 * with its doubled percent signs reduced.
 */
#include "tqdata/src/credits.hpp"

#include "tqdata/src/text.hpp"

namespace gamedata {

namespace {

constexpr std::uint8_t kCreditsSeed = 0x41;

std::string unescape_percent(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    // Skipping the second sign keeps pairs apart: "%%%" becomes "%%".
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
  }
  return out;
}

}  // namespace

// The key runs up by one a byte from the seed, wrapping at 256.
std::uint8_t credits_key(std::uint64_t position) {
  return static_cast<std::uint8_t>((kCreditsSeed + position) & 0xFF);
}

std::vector<std::string> decode_credits(ByteView file) {
  Bytes plain(file.begin(), file.end());
  for (std::size_t i = 2; i < plain.size(); ++i) plain[i] ^= credits_key(i);

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < plain.size() && plain[end] != 0) ++end;
    std::string line;
    gamedata::push_cp437(ByteView(plain).subspan(start, end - start), line);
    lines.push_back(unescape_percent(line));
    // The last piece needs no zero byte. A file that ends with one gives a final empty line, and
    // an empty file gives one empty line.
    if (end == plain.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace gamedata
