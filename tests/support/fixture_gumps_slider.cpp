#include "tests/support/fixture_gumps_slider.hpp"

#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

constexpr std::uint8_t kEdge = 24;
constexpr std::uint8_t kButton = 90;
constexpr std::uint8_t kPressed = 60;

FramePicture edged(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  return FramePicture::bordered(w, h, fill, kEdge);
}

// Up and pressed.
Bytes button(std::uint32_t w) {
  using namespace fixture_slider;
  return shape_of({edged(w, kButtonH, kButton), edged(w, kButtonH, kPressed)});
}

}  // namespace

void add_slider_gumps(FlexWriter& flex) {
  using namespace fixture_slider;
  flex.set(41, shape_of({edged(kBodyW, kBodyH, kBody)}));
  flex.set(42, button(kAcceptW));
  flex.set(43, button(kLessW));
  flex.set(44, button(kMoreW));
  flex.set(45, shape_of({edged(kKnobW, kKnobH, kKnob)}));
}

}  // namespace support
