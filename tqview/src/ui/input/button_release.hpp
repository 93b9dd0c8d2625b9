#pragma once
// The release of a held controller button: what its press started in the
// world ends.

#include <cstdint>

#include "tqview/src/ui/app.hpp"

namespace controls {

// What a held button does: the world's left or right button, a walking
// nudge (dx, dy), or another action.
struct HeldAction {
  enum class Kind : std::uint8_t { LeftButton, RightButton, Nudge, Other };
  Kind kind = Kind::Other;
  std::int8_t dx = 0;
  std::int8_t dy = 0;
};

// The left button releases as the mouse's would, and the right one stops
// holding, unless a screen is up: then they are only let go. A nudge
// leaves the held directions, every copy of it. Any other action's release
// lets go of the left button.
void release_action(App& a, const HeldAction& action);

}  // namespace controls
