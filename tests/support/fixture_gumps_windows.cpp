/*
 * Draws the item windows' gumps into the caller's archive and builds the page table that gives two
 * of them an item area. Both use the same gump numbers, so a picture and its table entry stay
 * matched.
 */
#include "tests/support/fixture_gumps_windows.hpp"

#include <array>

#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

namespace fw = fixture_window;

FramePicture framed(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  return FramePicture::bordered(w, h, fill, fw::kOutline);
}

// The container window with a transparent notch in its top edge, so that
// a hit test through the mask has a hole to find.
FramePicture container() {
  FramePicture p = framed(120, 90, fw::kContainerFill);
  // Columns 50 to 69 and rows 0 to 5, so the hole cuts through the border as well.
  for (std::uint32_t x = 50; x < 70; ++x) {
    for (std::uint32_t y = 0; y < 6; ++y) p.clear(x, y);
  }
  return p;
}

void put_le16(Bytes& b, std::size_t at, std::int16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}

}  // namespace

void add_window_gumps(FlexWriter& flex) {
  flex.set(fw::kPaperdoll, shape_of({framed(160, 110, fw::kPaperdollFill)}));
  flex.set(fw::kContainer, shape_of({container()}));
  flex.set(fw::kBars, shape_of({framed(22, 24, 30)}));
  flex.set(fw::kButton, shape_of({framed(70, 15, 180), framed(70, 15, 190)}));
}

Bytes fixture_gump_pages() {
  // Eight bytes a gump, counted from gump 1: 38 entries make 304 bytes, and gump 12 starts at byte
  // 88.
  Bytes b(8 * fw::kButton, 0);
  const auto entry = [&](std::uint32_t gump, std::array<std::int16_t, 4> corners) {
    for (std::size_t k = 0; k < 4; ++k) put_le16(b, 8 * (gump - 1) + 2 * k, corners[k]);
  };
  entry(fw::kPaperdoll, {4, 4, 84, 104});
  // The far corner is stored, not the size: 12, 14, 108, 80.
  entry(fw::kContainer, {fw::kAreaX, fw::kAreaY, fw::kAreaX + fw::kAreaW, fw::kAreaY + fw::kAreaH});
  return b;
}

}  // namespace support
