/*
 * Draws the quantity slider's parts as flat bordered rectangles and stores each gump as a shape in
 * the caller's archive. The body and knob have one frame; the buttons have two of equal size that
 * differ only in fill.
 */
#include "tests/support/fixture_gumps_slider.hpp"

#include <string_view>
#include <vector>

#include "tests/support/lettering.hpp"
#include "tests/support/shape_writer.hpp"

namespace support {

namespace {

constexpr std::uint8_t kEdge = 24;
constexpr std::uint8_t kButton = 90;
constexpr std::uint8_t kPressed = 60;
constexpr std::uint8_t kWords = 0;

FramePicture edged(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
  return FramePicture::bordered(w, h, fill, kEdge);
}

// Up and pressed, with the button's word.
Bytes button(std::uint32_t w, std::string_view word) {
  using namespace fixture_slider;
  std::vector<FramePicture> frames{edged(w, kButtonH, kButton), edged(w, kButtonH, kPressed)};
  // Taken by reference, since the word must land in the stored frames and not in copies.
  for (FramePicture& f : frames) letter_centred(f, word, kWords);
  return shape_of(frames);
}

}  // namespace

void add_slider_gumps(FlexWriter& flex) {
  using namespace fixture_slider;
  flex.set(41, shape_of({edged(kBodyW, kBodyH, kBody)}));
  flex.set(42, button(kAcceptW, "OK"));
  flex.set(43, button(kLessW, "-"));
  flex.set(44, button(kMoreW, "+"));
  flex.set(45, shape_of({edged(kKnobW, kKnobH, kKnob)}));
}

}  // namespace support
