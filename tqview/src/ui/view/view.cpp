/*
 * Works out the camera point from the game's focus and how loud and how far to one side a world
 * item sounds from a given camera point. Both sides use the same projection, x/4 - y/4 across and
 * x/8 + y/8 - z down, so a sound's place and the camera can be subtracted directly.
 */
#include "tqview/src/ui/view/view.hpp"

#include <algorithm>
#include <cmath>

#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/roofs.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace view {

namespace {

constexpr ItemNumber kAvatar = 1;
// A sound this far to one side is wholly on that side; this far away it is
// not heard.
constexpr double kPanWidth = 320.0;
constexpr double kHearing = 480.0;
// Heard through floors and roofs alike.
constexpr std::uint16_t kHeardEverywhere = 712;

}  // namespace

void recentre(App& a) {
  if (a.services.game) {
    a.view.camera =
        ui::recentred_camera(game::camera_focus(*a.services.game), a.services.painter.bounds);
  }
  a.frame.dirty = true;
}

std::optional<audio::StereoPosition> stereo_pan(const World& w, std::array<float, 2> camera,
                                                std::uint16_t item) {
  // The outermost holder's place stands for an item that lies inside others.
  const ItemNumber root = world::root_holder(w, item);
  const auto s = world::stored_record(w, root);
  if (!s) return std::nullopt;
  const std::int64_t x = s->x;
  const std::int64_t y = s->y;
  const double dx = static_cast<double>(x / 4 - y / 4) - camera[0];
  const double dy = static_cast<double>(x / 8 + y / 8 - s->z) - camera[1];
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  audio::StereoPosition p;
  p.pan = static_cast<float>(std::clamp(dx / kPanWidth, -1.0, 1.0));
  const bool heard = s->shape == kHeardEverywhere || collision::no_roof_between(w, kAvatar, root);
  // The gain is squared: 240 pixels off gives 1 - 0.5 = 0.5, hence 0.25.
  const double near = std::clamp(1.0 - std::hypot(dx, dy) / kHearing, 0.0, 1.0);
  p.distance_gain = heard ? static_cast<float>(near * near) : 0.0f;
  return p;
}

}  // namespace view
