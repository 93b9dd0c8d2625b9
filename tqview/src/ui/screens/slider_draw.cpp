/*
 * Lays the slider out afresh on each draw and paints it back to front: body, buttons, knob, then
 * the number. The place and knob width it writes into SliderState are what the mouse rules later
 * test against, while the state and held button those rules set choose each button's frame here.
 */
#include "tqview/src/ui/screens/slider_draw.hpp"

#include <string>

#include "tqrender/src/text.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace slider {

namespace {

constexpr std::uint32_t kNumberFont = 0;
constexpr std::int32_t kNumberLeft = 17;
constexpr std::int32_t kNumberBaseline = 25;

std::int32_t frame_width(const MenuArt& art, std::uint32_t shape) {
  const auto f = art::frame_size(art, shape, 0);
  return f ? static_cast<std::int32_t>(f->width) : 0;
}

void draw_number(const SliderState& s, Canvas& canvas, const FontSet& fonts, const Palette& colours,
                 std::int32_t scale) {
  const auto image =
      font::render_paragraph(fonts, kNumberFont, {std::to_string(s.value)}, colours, 0, false);
  if (!image) return;
  text::draw_scaled(canvas, scale, *image, s.x + kNumberLeft,
                    s.y + kNumberBaseline - font::max_y_offset(fonts, kNumberFont));
}

}  // namespace

void draw(SliderState& s, Canvas& canvas, MenuArt& art, const FontSet* fonts,
          const Palette& colours, std::int32_t scale, std::int32_t width, std::int32_t height) {
  const auto body = art::frame_size(art, kBody, 0);
  const std::int32_t w = body ? static_cast<std::int32_t>(body->width) : 0;
  const std::int32_t h = body ? static_cast<std::int32_t>(body->height) : 0;
  // A missing body counts as 0 by 0, which puts the top-left corner at the screen's centre. For a
  // body 180 wide on a screen of 640, x is 230.
  s.x = (width - w) / 2;
  s.y = (height - h) / 2;
  // Must be set before knob_offset is called below, as that subtracts it from the track's width.
  s.knob_width = frame_width(art, kKnob);
  art::draw_shape(art, canvas, kBody, 0, s.x, s.y, 1, false);
  const std::int32_t row = s.y + kButtonRow;
  for (const ButtonPlace& b : kButtons) {
    // Both tests are needed: release clears only the state and leaves the old shape in
    // held_button.
    const bool held = s.state == 1 && s.held_button == static_cast<std::int32_t>(b.shape);
    art::draw_shape(art, canvas, b.shape, held ? 1 : 0, s.x + b.dx, row, 1, false);
  }
  art::draw_shape(art, canvas, kKnob, 0, s.x + knob_offset(s), row, 1, false);
  if (fonts) draw_number(s, canvas, *fonts, colours, scale);
}

}  // namespace slider
