#include "tqview/src/ui/view/zoom.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace view {

namespace {

constexpr std::array<float, 13> kSteps{1, 1.25f, 1.5f, 1.75f, 2, 2.5f, 3, 3.5f, 4, 5, 6, 7, 8};
// A zoom this close below a step counts as standing on it.
constexpr float kNear = 0.001f;
// This many steps reach the end of the range from any zoom; more change
// nothing.
constexpr float kStepsAcross = 13.0f;

float step_up(float z) {
  const float b = z + kNear;
  if (b >= kMaxZoom) return z;
  for (const float s : kSteps) {
    if (s > b) return s;
  }
  return z;
}

float step_down(float z) {
  const float b = z - kNear;
  if (b <= 1.0f) return z;
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (*it < b) return *it;
  }
  return z;
}

float window_least_zoom(const App& a) {
  shell::PixelSize size{1, 1};
  if (a.services.window) size = a.services.window->inner_size();
  return least_zoom(std::max<std::uint32_t>(size.width, 1),
                    std::max<std::uint32_t>(size.height, 1));
}

}  // namespace

float zoom_step(float zoom, std::int32_t steps) {
  const auto n = static_cast<std::int32_t>(kStepsAcross);
  for (std::int32_t i = 0; i < std::min(steps, n); ++i) zoom = step_up(zoom);
  for (std::int32_t i = 0; i > std::max(steps, -n); --i) zoom = step_down(zoom);
  return zoom;
}

float least_zoom(double w, double h) {
  return static_cast<float>(std::min(std::max({w / 1920.0, h / 1200.0, 1.0}), double{kMaxZoom}));
}

void wheel_zoom(App& a, float steps) {
  const float r = a.view.wheel_rest + steps;
  if (!std::isfinite(r)) {  // a wheel event of no number is dropped with the rest
    a.view.wheel_rest = 0;
    return;
  }
  const float n = std::trunc(r);
  a.view.wheel_rest = r - n;
  const auto whole = static_cast<std::int32_t>(std::clamp(n, -kStepsAcross, kStepsAcross));
  const float z = std::clamp(zoom_step(a.view.target_zoom, whole), window_least_zoom(a), kMaxZoom);
  if (z == a.view.target_zoom) return;
  a.view.target_zoom = z;
  a.options.auto_zoom = false;
  a.frame.dirty = true;
}

}  // namespace view
