#include "tests/support/fixture_gumps_menu.hpp"

#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

constexpr std::uint8_t kOutline = 24;

FramePicture menu_framed(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  return FramePicture::bordered(w, h, fill, kOutline);
}

// A bar with `marks` short strokes, so that each frame looks its own.
FramePicture marked(std::uint32_t w, std::uint32_t h, std::uint8_t fill, std::uint32_t marks) {
  FramePicture p = menu_framed(w, h, fill);
  for (std::uint32_t m = 0; m < marks && 4 + 3 * m < w - 1; ++m) {
    for (std::uint32_t y = 2; y + 2 < h; ++y) p.set(4 + 3 * m, y, kOutline);
  }
  return p;
}

// The open book: two pale pages with a spine between them.
FramePicture book() {
  FramePicture p = menu_framed(300, 170, fixture_menu::kPaper);
  for (std::uint32_t y = 1; y + 1 < 170; ++y) {
    for (std::uint32_t x = 148; x < 152; ++x) p.set(x, y, 28);
  }
  return p;
}

Bytes entries() {
  std::vector<FramePicture> pictures;
  for (std::uint32_t i = 0; i < 8; ++i) {
    pictures.push_back(marked(96, 12, fixture_menu::kEntryInk, i + 1));
    pictures.push_back(marked(96, 12, fixture_menu::kEntryLit, i + 1));
  }
  return shape_of(pictures);
}

Bytes slot_numbers() {
  std::vector<FramePicture> pictures;
  for (std::uint32_t s = 0; s < 12; ++s) pictures.push_back(marked(12, 10, 150, s % 4));
  return shape_of(pictures);
}

}  // namespace

void add_menu_gumps(FlexWriter& flex) {
  flex.set(17, shape_of({menu_framed(200, 70, 140)}));
  flex.set(18, shape_of({marked(120, 14, 160, 6)}));
  flex.set(32, shape_of({menu_framed(99, 100, 120)}));
  flex.set(34, shape_of({marked(14, 14, 90, 1), marked(14, 14, 90, 2)}));
  flex.set(35, shape_of({book()}));
  flex.set(36, slot_numbers());
  flex.set(37, entries());
  flex.set(46, shape_of({marked(80, 12, 170, 0), marked(80, 12, 170, 1), marked(80, 12, 170, 2)}));
  flex.set(47, shape_of({marked(50, 16, 100, 1), marked(50, 16, 210, 1)}));
  flex.set(50, shape_of({marked(50, 16, 100, 2), marked(50, 16, 210, 2)}));
}

}  // namespace support
