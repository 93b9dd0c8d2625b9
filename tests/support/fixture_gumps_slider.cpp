#include "tests/support/fixture_gumps_slider.hpp"

#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

constexpr std::uint8_t kEdge = 24;
constexpr std::uint8_t kButton = 90;
constexpr std::uint8_t kPressed = 60;

FramePicture edged(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  FramePicture p = FramePicture::solid(w, h, fill);
  for (std::uint32_t x = 0; x < w; ++x) {
    p.set(x, 0, kEdge);
    p.set(x, h - 1, kEdge);
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    p.set(0, y, kEdge);
    p.set(w - 1, y, kEdge);
  }
  return p;
}

Bytes frames(const std::vector<FramePicture>& pictures) {
  ShapeWriter s;
  for (const FramePicture& p : pictures) s.add(p, Compression::Runs);
  return s.build();
}

// Up and pressed.
Bytes button(std::uint32_t w) {
  using namespace fixture_slider;
  return frames({edged(w, kButtonH, kButton), edged(w, kButtonH, kPressed)});
}

}  // namespace

void add_slider_gumps(FlexWriter& flex) {
  using namespace fixture_slider;
  flex.set(41, frames({edged(kBodyW, kBodyH, kBody)}));
  flex.set(42, button(kAcceptW));
  flex.set(43, button(kLessW));
  flex.set(44, button(kMoreW));
  flex.set(45, frames({edged(kKnobW, kKnobH, kKnob)}));
}

}  // namespace support
