#pragma once
// The controller's buttons in the game, when no screen is up: what each of
// the sixteen does while held, and the press that starts it.

#include <cstdint>
#include <utility>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/input/button_release.hpp"

namespace app {

inline constexpr std::uint8_t kPadA = 0, kPadB = 1, kPadX = 2, kPadLt = 6, kPadRt = 7;
inline constexpr std::uint8_t kPadStart = 8, kPadBack = 9, kPadR3 = 11;
inline constexpr std::uint8_t kDpadUp = 12, kDpadDown = 13, kDpadLeft = 14, kDpadRight = 15;

inline bool is_dpad(std::uint8_t b) { return b >= kDpadUp && b <= kDpadRight; }

// The D-pad button's direction (x right, y down).
std::pair<std::int8_t, std::int8_t> dpad_direction(std::uint8_t b);

// What the button's release ends.
controls::HeldAction held_action(std::uint8_t b);

// A press in the game: the button is held, then does what the table gives
// it (a command, the world's buttons, a jump, a use, the pointer to the
// Avatar, or a direction for the open readable, question or walking).
void press_in_game(App& a, std::uint8_t b);

}  // namespace app
