#include "tqview/src/app/auto_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace app {

namespace {

constexpr std::array<double, 13> kZoomSteps{1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4, 5, 6, 7, 8};

// The zoom step nearest to z; on a tie the smaller one.
double nearest_step(double z) {
  double best = kZoomSteps.front();
  for (const double s : kZoomSteps) {
    if (std::abs(s - z) < std::abs(best - z)) best = s;
  }
  return best;
}

void scale(App& a, shell::PixelSize size, double f, std::optional<shell::PixelSize> monitor) {
  auto s = static_cast<std::uint32_t>(std::clamp(std::round(2.0 * f), 2.0, 6.0));
  // A window that fills a small monitor gets letters big enough to read from
  // the sofa. Without the monitor's size only the scale factor counts.
  if (monitor && size.width >= monitor->width && size.height >= monitor->height &&
      monitor->height <= 1200) {
    s = std::max(s, monitor->height / 266);
  }
  if (s == a.view.interface_scale) return;
  a.view.interface_scale = s;
  a.frame.dirty = true;
}

void zoom(App& a, shell::PixelSize size, double f) {
  const double z =
      std::max({nearest_step(2.0 * f), size.width / 1920.0, size.height / 1200.0, 1.0});
  const auto zf = static_cast<float>(z);
  if (zf == a.view.target_zoom) return;
  a.view.shown_zoom = zf;
  a.view.target_zoom = zf;
  a.frame.dirty = true;
}

}  // namespace

void auto_scale(App& a) {
  const auto& window = a.services.window;
  if (!window) return;
  const shell::PixelSize size = window->inner_size();
  const double f = window->scale_factor();
  if (a.options.auto_scale) scale(a, size, f, window->monitor_size());
  if (a.options.auto_zoom) zoom(a, size, f);
}

}  // namespace app
