#pragma once
// The controller's walking: the walking stick, else the D-pad, as a
// direction in the game's numbering (0 up-right on the screen, then
// clockwise) with its run and careful-step flags.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "tqview/src/ui/app.hpp"

namespace pad {

struct PadWalk {
  std::uint8_t direction = 0;  // 0 to 7
  bool run = false;
  bool careful = false;
  bool operator==(const PadWalk&) const = default;
};

// The stick with the dead zone taken off: no deflection up to it, then
// growing to full length at the rim.
std::array<float, 2> past_dead_zone(std::array<float, 2> stick, float dead_zone);

// The stick's direction and push, else the held D-pad's; none when
// neither gives one.
std::optional<PadWalk> walk_from(std::array<float, 2> stick, float dead_zone,
                                 std::span<const std::pair<std::int8_t, std::int8_t>> dpad);

// The walking input of the App's controllers (the left stick, or the right
// one with the sticks swapped); none without controllers or with them off.
std::optional<PadWalk> walk_input(const App& a);

// The stick that moves the pointer: the one that does not walk.
std::array<float, 2> pointer_stick(const App& a);

}  // namespace pad
