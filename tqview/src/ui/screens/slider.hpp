#pragma once
// The quantity slider's rules: opening it for a script's number or for part
// of a stack, and the mouse and keyboard rules that move its value or
// answer. The answer itself is applied by controls::answer_request; the
// drawing is ui/screens/slider_draw.

#include <cstdint>
#include <optional>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/app.hpp"

namespace slider {

// The gump shapes of the slider and where its parts sit, from its top-left.
inline constexpr std::uint32_t kBody = 41;
inline constexpr std::uint32_t kAccept = 42;
inline constexpr std::uint32_t kLess = 43;
inline constexpr std::uint32_t kMore = 44;
inline constexpr std::uint32_t kKnob = 45;
inline constexpr std::int32_t kButtonRow = 17;
inline constexpr std::int32_t kTrackLeft = 55;
inline constexpr std::int32_t kTrackWidth = 85;

// The buttons in the order the mouse tests them.
struct ButtonPlace {
  std::uint32_t shape = 0;
  std::int32_t dx = 0;
};
inline constexpr ButtonPlace kButtons[] = {{kAccept, 158}, {kLess, 36}, {kMore, 141}};

// The knob's left edge from the slider's left: its share of the track by
// the value's place between minimum and maximum.
std::int32_t knob_offset(const SliderState& s);

// A script's process asks for a number: the slider opens at the minimum,
// the maximum raised to the minimum and the step to 1 when below.
void open_for_script(App& a, std::uint16_t process, std::int16_t minimum, std::int16_t maximum,
                     std::int16_t step);

// How much of the stack `moved_item` goes to the target: purpose is the
// drop's kind (slider_purpose), the slider opens from 0 to the quantity
// (capped at 32,767) in steps of 1, at the whole stack.
void open_for_split(App& a, std::uint16_t purpose, const SliderTarget& target,
                    std::uint16_t moved_item, std::uint32_t quantity);

// A press of the primary button at (x, y) interface pixels, against the
// layout of the last draw: the accept button answers, − and + step the
// value, a press on the knob's track starts a drag there.
std::optional<SliderAnswer> click(SliderState& s, const MenuArt& art, std::int32_t x,
                                  std::int32_t y);

// The pointer at (x, y) while the knob is dragged sets the value on the
// step grid; whether the value changed.
bool drag_to(SliderState& s, std::int32_t x, std::int32_t y);

// A button let go: none held, no drag.
void release(SliderState& s);

// A key press while the slider is open, by the key's place on the keyboard:
// the value moves, or the slider answers (Enter accepts, Escape cancels).
std::optional<SliderAnswer> key(SliderState& s, app::KeyCode key);

}  // namespace slider
