/*
 * Converts the pointer from window pixels to interface pixels, to world-screen pixels and to a
 * walk for the Avatar. The world conversions share view_zoom and view_origin, so they follow the
 * camera, its shake and the window's size; the interface position depends on the interface scale
 * alone. Results pass through saturate on their way to 32-bit integers.
 */
#include "tqview/src/ui/pointer/pointer_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tqengine/src/world/world.hpp"
#include "tqview/src/ui/screens/modal.hpp"

namespace controls {

namespace {

std::int32_t saturate(double v) {
  // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// The Avatar's screen point, each division truncating on its own.
std::array<std::int64_t, 2> screen_point(const StoredItem& s) {
  const std::int64_t x = s.x;
  const std::int64_t y = s.y;
  // Dividing separately matters: x = 8, y = 7 gives 2 - 1 = 1, where (x - y) / 4 would give 0.
  return {x / 4 - y / 4, x / 8 + y / 8 - s.z};
}

}  // namespace

double view_zoom(const App& a) {
  const float z = a.view.shown_zoom;
  return z >= 1.0f ? z : 1.0;
}

ViewOrigin view_origin(const App& a) {
  shell::PixelSize size{0, 0};
  // Without a window the size stays zero, and the origin is then the camera point plus the shake.
  if (a.services.window) size = a.services.window->inner_size();
  const double zoom = view_zoom(a);
  const double w = size.width / zoom;
  const double h = size.height / zoom;
  return {a.view.camera[0] + a.view.shake[0] - w / 2, a.view.camera[1] + a.view.shake[1] - h / 2, w,
          h};
}

std::optional<mouse::PointerWalk> walk_direction(const App& a) {
  if (!a.view.camera_follows || !screens::avatar_controlled(a) || screens::modal_up(a.screens))
    return std::nullopt;
  const auto avatar = world::stored_record(a.services.game->world, 1);
  if (!avatar) return std::nullopt;
  const ViewOrigin v = view_origin(a);
  const double zoom = view_zoom(a);
  const double px = a.pointer.pointer.x / zoom;
  const double py = a.pointer.pointer.y / zoom;
  // The walking pointer mode takes the analogue rule too, even without a touch.
  if (a.touch.touch_active || a.pointer.pointer_mode == kPointerWalking) {
    const auto [ax, ay] = screen_point(*avatar);
    const double dx = std::floor(px + v.x) - double(ax);
    // The 6 puts the centre of the walk six pixels above the Avatar's screen point.
    const double dy = std::floor(py + v.y) - double(ay) + 6;
    return mouse::walk_direction_analogue(saturate(dx), saturate(dy),
                                          static_cast<std::uint32_t>(saturate(v.w)),
                                          static_cast<std::uint32_t>(saturate(v.h)));
  }
  return mouse::walk_direction(saturate(std::floor(px)), saturate(std::floor(py)), saturate(v.w),
                               saturate(v.h));
}

UiPosition interface_position(const App& a) {
  // At least 1, so a scale of 0 never divides.
  const auto scale = static_cast<double>(std::max<std::uint32_t>(a.view.interface_scale, 1));
  return {saturate(a.pointer.pointer.x / scale), saturate(a.pointer.pointer.y / scale)};
}

WorldPosition pointer_world(const App& a) {
  const ViewOrigin v = view_origin(a);
  const double zoom = view_zoom(a);
  // Floor keeps pixels even across zero: -0.5 becomes -1, where truncation would fold it into
  // pixel 0.
  return {saturate(std::floor(a.pointer.pointer.x / zoom + v.x)),
          saturate(std::floor(a.pointer.pointer.y / zoom + v.y))};
}

}  // namespace controls
