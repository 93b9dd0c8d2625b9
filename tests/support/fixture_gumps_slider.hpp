#pragma once
// The quantity slider's gumps of the fixture game: its body, the accept,
// less and more buttons ("OK", "-" and "+", each pressed in frame 1) and the
// knob, sized so
// that the slider's layout puts every part on the body.

#include "tests/support/flex_writer.hpp"

namespace support {

namespace fixture_slider {
constexpr std::uint32_t kBodyW = 184;
constexpr std::uint32_t kBodyH = 40;
constexpr std::uint32_t kButtonH = 10;
constexpr std::uint32_t kAcceptW = 18;  // gump 42
constexpr std::uint32_t kLessW = 16;    // gump 43
constexpr std::uint32_t kMoreW = 14;    // gump 44
constexpr std::uint32_t kKnobW = 10;    // gump 45
constexpr std::uint32_t kKnobH = 12;
constexpr std::uint8_t kBody = 140;
constexpr std::uint8_t kKnob = 210;
}  // namespace fixture_slider

// Puts gumps 41 to 45 into the archive.
void add_slider_gumps(FlexWriter& flex);

}  // namespace support
