/*
 * Lays out a column of four buttons in interface pixels and turns a finger landing on one into a
 * key command. A touch goes through press, which checks shown, finds the button with hit and hands
 * its command to keys::command. The finger's id is kept in the touch state so that its lift is not
 * taken for the end of a gesture.
 */
#include "tqview/src/ui/input/touch_buttons.hpp"

#include <algorithm>

#include "tqview/src/ui/input/keys.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace touch_buttons {

namespace {

// In interface pixels: the buttons' column ends this far from the right
// edge, each is this wide and tall, and they stand this far apart.
constexpr std::int64_t kRightGap = 6;
constexpr std::int64_t kWidth = 64;
constexpr std::int64_t kHeight = 18;
constexpr std::int64_t kPitch = 24;
// Four buttons at the pitch: 3 × 24 + 18.
constexpr std::int64_t kColumnHeight = 90;

// Rounds up for a non-negative n and a positive d, so a partly visible interface pixel at the edge
// counts as one.
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return (n + d - 1) / d; }

}  // namespace

bool shown(const App& a) {
  return a.options.touch_buttons && a.touch.touch_active && !screens::modal_up(a.screens);
}

std::optional<int> hit(double x, double y, shell::PixelSize size, std::uint32_t scale) {
  // Written as negations so that NaN misses too.
  if (!(x >= 0) || !(y >= 0)) return std::nullopt;
  const std::int64_t s = std::max<std::uint32_t>(scale, 1);
  // Touches lie within the window, so the truncations cannot overflow.
  const auto tx = static_cast<std::int64_t>(std::min(x, 1e9)) / s;
  const auto ty = static_cast<std::int64_t>(std::min(y, 1e9)) / s;
  const std::int64_t cw = ceil_div(size.width, s);
  const std::int64_t ch = ceil_div(size.height, s);
  // A 640 by 400 window at scale 2 is 320 by 200, so the buttons span x 250 to 313 and start at y
  // 55, 79, 103 and 127. A touch at (520, 170) becomes (260, 85), button 1; the gaps between
  // buttons hit nothing.
  const std::int64_t left = cw - kRightGap - kWidth;
  if (tx < left || tx >= cw - kRightGap) return std::nullopt;
  const std::int64_t top = (ch - kColumnHeight) / 2;
  for (int b = 0; b < 4; ++b) {
    const std::int64_t y0 = top + kPitch * b;
    if (ty >= y0 && ty < y0 + kHeight) return b;
  }
  return std::nullopt;
}

app::KeyAction command(int button) {
  using app::KeyCommand;
  static constexpr KeyCommand kCommands[] = {KeyCommand::Esc, KeyCommand::Backpack,
                                             KeyCommand::Paperdoll, KeyCommand::Weapon};
  return app::KeyAction{kCommands[std::clamp(button, 0, 3)], 0};
}

bool press(App& a, std::uint64_t finger, double x, double y) {
  if (!shown(a)) return false;
  const shell::PixelSize size =
      a.services.window ? a.services.window->inner_size() : shell::PixelSize{};
  const auto button = hit(x, y, size, a.view.interface_scale);
  if (!button) return false;
  a.touch.button_finger = finger;
  keys::command(a, command(*button));
  book::save_if_changed(a);
  return true;
}

}  // namespace touch_buttons
