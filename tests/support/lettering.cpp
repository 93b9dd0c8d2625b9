#include "tests/support/lettering.hpp"

#include "tests/support/pixel_face.hpp"

namespace support {

namespace {

namespace face = pixel_face;

constexpr std::uint32_t kSpace = 3;

std::uint32_t advance(char c) {
  const std::string_view rows = face::glyph(c);
  if (rows.empty()) return kSpace;
  const auto [first, last] = face::inked_columns(rows);
  return last - first + 1;
}

}  // namespace

std::uint32_t lettered_width(std::string_view text) {
  std::uint32_t width = 0;
  for (const char c : text) width += advance(c);
  return width;
}

void letter_centred(FramePicture& p, std::string_view text, std::uint8_t ink) {
  const std::uint32_t width = lettered_width(text);
  // The trailing spacing column is not ink, so it does not count to centre.
  std::uint32_t x = width - 1 < p.width ? (p.width - (width - 1)) / 2 : 0;
  const std::uint32_t top = face::kRows < p.height ? (p.height - face::kRows) / 2 : 0;
  for (const char c : text) {
    const std::string_view rows = face::glyph(c);
    const std::uint32_t first = rows.empty() ? 0 : face::inked_columns(rows).first;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] != '#') continue;
      const auto gx = x + static_cast<std::uint32_t>(i % face::kColumns) - first;
      const auto gy = top + static_cast<std::uint32_t>(i / face::kColumns);
      if (gx < p.width && gy < p.height) p.set(gx, gy, ink);
    }
    x += advance(c);
  }
}

}  // namespace support
