#include "tqview/src/ui/view/camera.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tqengine/src/avatar/start_pose.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/ground.hpp"

namespace view {

namespace {

constexpr ItemNumber kAvatar = 1;
// The camera looks this far above what the Avatar stands on, unless the
// Avatar stands well above it (a jump, a fall).
constexpr std::int64_t kEyeHeight = 20;
constexpr std::int64_t kAboveGround = 33;
// Height changes of at least this much (a teleport) or at most the least
// are taken at once; the rest ease in over about 0.08 s.
constexpr float kHeightJump = 160.0f;
constexpr float kHeightStill = 0.01f;
constexpr float kHeightEase = 0.08f;

// The target zoom rounded half away from zero, within the sprite scales.
std::int64_t paint_scale(float zoom) {
  const float r = std::round(zoom);
  if (!(r >= 1.0f)) return 1;
  return static_cast<std::int64_t>(std::min(r, 6.0f));
}

float camera_height(App& a, const Game& g, std::int64_t z, bool following, float dt) {
  if (const auto top = collision::ground_height(g.world, kAvatar)) {
    const std::int64_t c = z - (*top + kEyeHeight) >= kAboveGround ? z : *top + kEyeHeight;
    if (following) z = c;
  }
  float zf = static_cast<float>(z);
  if (a.view.camera_height && following) {
    const float d = zf - *a.view.camera_height;
    if (std::abs(d) > kHeightStill && std::abs(d) < kHeightJump)
      zf = *a.view.camera_height + (1.0f - std::exp(-dt / kHeightEase)) * d;
  }
  a.view.camera_height = zf;
  return zf;
}

}  // namespace

std::optional<WalkVelocity> avatar_velocity(const Game& g) {
  if (!g.avatar || !g.data || !g.world_data) return std::nullopt;
  const acts::ActsData d{*g.data, *g.world_data};
  const auto v = avatar::step_offset(*g.avatar, d, g.world);
  if (!v) return std::nullopt;
  return WalkVelocity{(v->vx - v->vy) * 0.25f, (v->vx + v->vy) * 0.125f, v->cycle};
}

void camera_step(App& a, float dt) {
  if (!a.services.game) return;
  const Game& g = *a.services.game;
  const auto focus = game::camera_focus(g);
  if (!focus) return;
  const std::int64_t s = paint_scale(a.view.target_zoom);
  const bool on_map = game::avatar_on_map(g);
  const bool following = on_map && a.options.smooth_camera;
  const DrawOffset o = on_map ? actors::draw_offset(g.world, kAvatar) : DrawOffset{};
  const float zf = camera_height(a, g, std::int64_t{focus->z} + o.dz, following, dt);
  const std::int64_t x = (std::int64_t{focus->x} + o.dx) * s;
  const std::int64_t y = (std::int64_t{focus->y} + o.dy) * s;
  const std::array<float, 2> target{static_cast<float>(x / 4 - y / 4) / static_cast<float>(s),
                                    static_cast<float>(x / 8 + y / 8) / static_cast<float>(s)};
  const auto [cx, cy] =
      smooth_camera(a.view.camera_history, following, target, avatar_velocity(g), dt);
  const std::array<float, 2> camera{cx, cy - zf};
  if (camera != a.view.camera) a.frame.dirty = true;
  a.view.camera = camera;
}

}  // namespace view
