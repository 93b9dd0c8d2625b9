#include "tqview/src/ui/input/stick_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/input/pad_walk.hpp"

namespace pad {

void stick_pointer(App& a) {
  const auto& pads = a.services.pads;
  if (!pads || !a.options.pad) return;
  // Once the controller walks, where the stick left the pointer no longer
  // aims anything.
  if (walk_input(a)) a.pointer.stick_placed = false;
  const std::array<float, 2> v = past_dead_zone(pointer_stick(a), a.options.pad_deadzone);
  if (v[0] == 0.0f && v[1] == 0.0f) return;
  shell::PixelSize size{1, 1};
  if (a.services.window) size = a.services.window->inner_size();
  const double speed =
      a.options.pad_speed * kPointerReach * std::max<std::uint32_t>(size.height, 1);
  const double push = std::hypot(v[0], v[1]);
  const double step = push * speed * pads->dt;
  const double right = std::max<double>(size.width, 1) - 1;
  const double bottom = std::max<double>(size.height, 1) - 1;
  const double x = std::clamp(a.pointer.pointer.x + v[0] * step, 0.0, right);
  const double y = std::clamp(a.pointer.pointer.y + v[1] * step, 0.0, bottom);
  a.pointer.pointer_mode = kPointerController;
  a.touch.touch_active = false;  // the controller, not a finger, is the input now
  controls::pointer_moved(a, x, y);
  a.pointer.stick_placed = true;
  a.frame.dirty = true;
}

}  // namespace pad
