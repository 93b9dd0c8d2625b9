/*
 * Opens the slider in the App and turns presses, drags and keys into a new value or an answer. The
 * mouse functions depend on the place and knob width that the last draw stored in SliderState, so
 * a slider must be drawn before they can match the screen. A press on the track sets the dragging
 * flag, without which drag_to does nothing, and release clears it. Answers are only returned:
 * nothing here closes the slider or applies the number.
 */
#include "tqview/src/ui/screens/slider.hpp"

#include <algorithm>

#include "tqview/src/ui/windows/art.hpp"

namespace slider {

namespace {

using K = app::KeyCode;

constexpr std::uint32_t kLargestSplit = 32'767;
// The knob's track takes a press this tall at least, for a knob that is
// missing or thin.
constexpr std::int32_t kLeastTrackHeight = 8;

// Callers compute in 64 bits and clamp here, so the cast cannot lose anything; minimum must not
// exceed maximum, which open_for_script ensures for its own range.
std::int16_t clamped(const SliderState& s, std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, s.minimum, s.maximum));
}

void step_by(SliderState& s, std::int64_t steps) {
  s.value = clamped(s, std::int64_t{s.value} + steps * s.step);
}

void open(App& a, const SliderState& s) {
  a.screens.slider = s;
  a.frame.dirty = true;
}

struct Size {
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// A missing frame is size 0, so it is never hit.
Size frame_0(const MenuArt& art, std::uint32_t shape) {
  const auto f = art::frame_size(art, shape, 0);
  if (!f) return {};
  return {static_cast<std::int32_t>(f->width), static_cast<std::int32_t>(f->height)};
}

// Tests only the lower edge of the row; click has already ruled out points above kButtonRow.
std::optional<std::uint32_t> button_at(const MenuArt& art, const SliderState& s, std::int32_t px,
                                       std::int32_t py) {
  for (const ButtonPlace& b : kButtons) {
    const Size size = frame_0(art, b.shape);
    const std::int32_t bx = s.x + b.dx;
    if (bx <= px && px < bx + size.w && py < s.y + kButtonRow + size.h) return b.shape;
  }
  return std::nullopt;
}

// Leaves state and held_button set so that the draw shows the button pressed. Accept returns
// before the step, so it answers with the value unchanged; the only shape left after kAccept and
// kLess is kMore.
std::optional<SliderAnswer> press_button(SliderState& s, std::uint32_t shape) {
  s.state = 1;
  s.held_button = static_cast<std::int32_t>(shape);
  if (shape == kAccept) return SliderAnswer{true, s.value};
  step_by(s, shape == kLess ? -1 : 1);
  return std::nullopt;
}

bool on_track(const MenuArt& art, const SliderState& s, std::int32_t px, std::int32_t py) {
  const std::int64_t across = std::int64_t{px} - s.x - kTrackLeft;
  const std::int64_t down = std::int64_t{py} - s.y;
  const std::int32_t height = std::max(frame_0(art, kKnob).h, kLeastTrackHeight);
  return across >= 0 && across < kTrackWidth && down >= kButtonRow &&
         down < std::int64_t{height} + kButtonRow;
}

}  // namespace

void open_for_script(App& a, std::uint16_t process, std::int16_t minimum, std::int16_t maximum,
                     std::int16_t step) {
  SliderState s;
  s.purpose = slider_purpose::kScript;
  s.process = process;
  s.minimum = minimum;
  s.maximum = std::max(maximum, minimum);
  s.step = std::max<std::int16_t>(step, 1);
  s.value = minimum;
  open(a, s);
}

void open_for_split(App& a, std::uint16_t purpose, const SliderTarget& target,
                    std::uint16_t moved_item, std::uint32_t quantity) {
  SliderState s;
  s.purpose = purpose;
  s.target = target;
  s.moved_item = moved_item;
  // The cap is the largest 16-bit signed value, so a stack of 40,000 opens at 32,767 instead of
  // wrapping.
  s.maximum = static_cast<std::int16_t>(std::min(quantity, kLargestSplit));
  s.value = s.maximum;
  open(a, s);
}

// With a range of 0 to 100 and a knob 5 wide, the room is 80, and value 50 gives 55 + 50 * 80 /
// 100 = 95. An empty range divides by 1 and puts the knob at the left end.
std::int32_t knob_offset(const SliderState& s) {
  const std::int64_t span = std::int64_t{s.maximum} - s.minimum;
  const std::int64_t d = span >= 2 ? span : 1;
  const std::int64_t room = kTrackWidth - std::int64_t{s.knob_width};
  return static_cast<std::int32_t>(kTrackLeft + (std::int64_t{s.value} - s.minimum) * room / d);
}

std::optional<SliderAnswer> click(SliderState& s, const MenuArt& art, std::int32_t x,
                                  std::int32_t y) {
  if (std::int64_t{y} >= std::int64_t{s.y} + kButtonRow) {
    if (const auto shape = button_at(art, s, x, y)) return press_button(s, *shape);
  }
  s.state = 0;
  if (on_track(art, s, x, y)) {
    s.dragging = true;
    // Moves the knob to the press at once, without waiting for the pointer to move; dragging must
    // be set first.
    drag_to(s, x, y);
  }
  return std::nullopt;
}

// Reverses knob_offset, taking the pointer as the knob's middle: with a range of 0 to 100 and a
// knob 5 wide, a pointer 97 from the slider's left gives along = 97 - 55 - 2 = 40, and 40 * 100 /
// 80 = 50.
bool drag_to(SliderState& s, std::int32_t x, std::int32_t) {
  if (!s.dragging) return false;
  const std::int64_t room = kTrackWidth - std::int64_t{s.knob_width};
  // A knob about as wide as the track leaves no room, and the divisor must stay positive.
  const std::int64_t t = room < 2 ? 1 : room;
  const std::int64_t along = std::int64_t{x} - s.x - kTrackLeft - s.knob_width / 2;
  const std::int64_t v = clamped(s, s.minimum + along * (std::int64_t{s.maximum} - s.minimum) / t);
  const std::int64_t step = std::max<std::int64_t>(s.step, 1);
  // Rounds down to the grid counted from the minimum: with minimum 1 and step 5, a value of 9
  // becomes 9 - 8 % 5 = 6.
  const auto snapped = static_cast<std::int16_t>(v - (v - s.minimum) % step);
  const bool changed = snapped != s.value;
  s.value = snapped;
  return changed;
}

void release(SliderState& s) {
  s.state = 0;
  s.dragging = false;
}

std::optional<SliderAnswer> key(SliderState& s, app::KeyCode key) {
  switch (key) {
    case K::KeyA:
    case K::ArrowLeft: step_by(s, -1); return std::nullopt;
    case K::KeyD:
    case K::ArrowRight: step_by(s, 1); return std::nullopt;
    case K::End:
    case K::PageUp: s.value = s.maximum; return std::nullopt;
    case K::Home:
    case K::PageDown: s.value = s.minimum; return std::nullopt;
    case K::Enter:
    case K::NumpadEnter: return SliderAnswer{true, s.value};
    case K::Escape: return SliderAnswer{false, s.value};
    default: return std::nullopt;
  }
}

}  // namespace slider
