#include "tests/support/fixture_gumps_windows.hpp"

#include <array>

#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

namespace fw = fixture_window;

FramePicture framed(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  FramePicture p = FramePicture::solid(w, h, fill);
  for (std::uint32_t x = 0; x < w; ++x) {
    p.set(x, 0, fw::kOutline);
    p.set(x, h - 1, fw::kOutline);
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    p.set(0, y, fw::kOutline);
    p.set(w - 1, y, fw::kOutline);
  }
  return p;
}

Bytes frames(const std::vector<FramePicture>& pictures) {
  ShapeWriter s;
  for (const FramePicture& p : pictures) s.add(p, Compression::Runs);
  return s.build();
}

// The container window with a transparent notch in its top edge, so that
// a hit test through the mask has a hole to find.
FramePicture container() {
  FramePicture p = framed(120, 90, fw::kContainerFill);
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
  flex.set(fw::kPaperdoll, frames({framed(160, 110, fw::kPaperdollFill)}));
  flex.set(fw::kContainer, frames({container()}));
  flex.set(fw::kBars, frames({framed(22, 24, 30)}));
  flex.set(fw::kButton, frames({framed(70, 15, 180), framed(70, 15, 190)}));
}

Bytes fixture_gump_pages() {
  Bytes b(8 * fw::kButton, 0);
  const auto entry = [&](std::uint32_t gump, std::array<std::int16_t, 4> corners) {
    for (std::size_t k = 0; k < 4; ++k) put_le16(b, 8 * (gump - 1) + 2 * k, corners[k]);
  };
  entry(fw::kPaperdoll, {4, 4, 84, 104});
  entry(fw::kContainer, {fw::kAreaX, fw::kAreaY, fw::kAreaX + fw::kAreaW, fw::kAreaY + fw::kAreaH});
  return b;
}

}  // namespace support
