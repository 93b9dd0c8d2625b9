#pragma once
// Where the pointer is in the world view and the interface, and the walk
// it points the Avatar in.

#include <cstdint>
#include <optional>

#include "tqview/src/ui/app.hpp"
#include "tqview/src/ui/pointer/mouse.hpp"

namespace controls {

// The window's pixels a game pixel covers; the view never zooms out past 1.
double view_zoom(const App& a);

// The world view's top-left and size in unscaled screen pixels: the camera
// and the shake less half the window over the zoom.
struct ViewOrigin {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};
ViewOrigin view_origin(const App& a);

// The pointer's walking direction (a screen direction, 0 up) and speed:
// none unless the camera follows the steered Avatar, nothing modal is up
// and the Avatar is on the map. A touch walks by the analogue rule around
// the Avatar, the mouse by the view's bands.
std::optional<mouse::PointerWalk> walk_direction(const App& a);

// Window pixels over interface pixels, truncated.
struct UiPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
UiPosition interface_position(const App& a);

// The pointer in unscaled world-screen pixels.
struct WorldPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
WorldPosition pointer_world(const App& a);

}  // namespace controls
