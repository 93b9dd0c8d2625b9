/*
 * Joins text lines into one zero-separated byte string and scrambles it in a single pass at the
 * end.
 */
#include "tests/support/credits_writer.hpp"

#include "tqdata/src/credits.hpp"

namespace support {

Bytes scramble_credits(ByteView plain) {
  Bytes out(plain.begin(), plain.end());
  // The key depends on the byte's index in the whole file, so scrambling must follow the joining
  // of all lines.
  for (std::size_t i = 2; i < out.size(); ++i) out[i] ^= gamedata::credits_key(i);
  return out;
}

Bytes credits_file(const std::vector<std::string>& lines) {
  Bytes plain;
  for (const auto& line : lines) {
    for (char c : line) {
      plain.push_back(static_cast<std::uint8_t>(c));
      if (c == '%') plain.push_back('%');
    }
    plain.push_back(0);
  }
  return scramble_credits(plain);
}

}  // namespace support
