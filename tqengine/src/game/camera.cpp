#include "tqengine/src/game/camera.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tqengine/src/world/roofs.hpp"

namespace game {

namespace {

WorldPoint stored_position(const Item& it) { return {it.stored.x, it.stored.y, it.stored.z}; }

std::optional<std::uint16_t> stop_pan(Camera& c) {
  const bool was_running = c.pan;
  c.pan = false;
  const std::uint16_t process = std::exchange(c.pan_process, 0);
  if (!was_running || process == 0) return std::nullopt;
  return process;
}

// One axis of the eased point: the offset is rounded half away from zero
// and taken as 0 when it is no number. The point is held to the 32-bit
// range after the offset is added, not the offset before, so that a pan
// across more than half the range still ends at its target.
std::int32_t ease_axis(std::int32_t start, std::int32_t target, float eased) {
  const auto span = static_cast<float>(std::int64_t{target} - std::int64_t{start});
  const float offset = std::round(eased * span);
  // |offset| is at most 2^32 for any eased value from 0 to 1; the bound
  // keeps the conversion defined for any other.
  constexpr double kBound = 1e15;
  const double held =
      std::isnan(offset) ? 0.0 : std::clamp(static_cast<double>(offset), -kBound, kBound);
  const std::int64_t at = std::int64_t{start} + static_cast<std::int64_t>(held);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

namespace camera {

void follow_avatar(Camera& c) { follow(c, kAvatar); }

void follow(Camera& c, ItemNumber item) {
  c.follow = 1;
  c.followed = item;
  c.pan = false;
  c.pan_process = 0;
}

void rest_at(Camera& c, WorldPoint at) {
  c.follow = 0;
  c.pan = false;
  c.pan_process = 0;
  c.point = at;
}

void pan_to(Camera& c, WorldPoint at) {
  c.pan = true;
  c.pan_start = at;
  c.pan_target = at;
  c.pan_step = 0;
  c.pan_process = 0;
  c.point = at;
}

void forget_roof(Camera& c) { c.roof = {}; }

bool follows_avatar(const Camera& c) { return c.follow == 1 && !c.pan && c.followed == kAvatar; }

std::optional<WorldPoint> followed_position(const World& w, ItemNumber item) {
  const Item* it = world::find(w, item);
  if (it == nullptr) return std::nullopt;
  const WorldPoint at = stored_position(*it);
  if (at == WorldPoint{}) return std::nullopt;
  return WorldPoint{at.x - 8, at.y - 8, at.z + 20};
}

std::optional<std::uint16_t> center_on(Camera& c, const World& w, std::uint16_t follow,
                                       ItemNumber item) {
  if (c.follow == 1 && !c.pan) {
    if (const auto at = followed_position(w, c.followed)) c.point = *at;
  }
  c.follow = follow;
  c.followed = item;
  return stop_pan(c);
}

std::optional<std::uint16_t> scroll_to(Camera& c, const World& w, WorldPoint target,
                                       std::uint16_t process) {
  std::optional<WorldPoint> start;
  if (c.follow == 1 && !c.pan) start = followed_position(w, c.followed);
  const std::optional<std::uint16_t> replaced = stop_pan(c);
  // The camera stands at the pan's start from now on, so that the view and
  // a second pan in the same tick start where this one does.
  c.point = start.value_or(c.point);
  c.follow = 0;
  c.pan = true;
  c.pan_start = c.point;
  c.pan_target = target;
  c.pan_step = 0;
  c.pan_process = process;
  return replaced;
}

std::optional<std::uint16_t> move_to(Camera& c, WorldPoint at) {
  c.follow = 0;
  c.point = at;
  return stop_pan(c);
}

WorldPoint pan_point(WorldPoint start, WorldPoint target, std::uint32_t step) {
  // Separate statements, so that no multiply-add is fused and every
  // platform rounds alike.
  const float t = static_cast<float>(std::min(step, kPanSteps)) / static_cast<float>(kPanSteps);
  const float rise = 3.0f - 2.0f * t;
  const float square = t * t;
  const float eased = rise * square;
  return {ease_axis(start.x, target.x, eased), ease_axis(start.y, target.y, eased),
          ease_axis(start.z, target.z, eased)};
}

std::optional<std::uint16_t> step(Camera& c, const World& w) {
  if (!c.pan) {
    if (c.follow != 1) return std::nullopt;
    if (const auto at = followed_position(w, c.followed)) c.point = *at;
    return std::nullopt;
  }
  c.pan_step = std::min(c.pan_step + 1, kPanSteps);
  c.point = pan_point(c.pan_start, c.pan_target, c.pan_step);
  if (c.pan_step < kPanSteps) return std::nullopt;
  return stop_pan(c);
}

}  // namespace camera

bool step_camera(Game& g, TickScratch& scratch) {
  if (const auto ended = camera::step(g.camera, g.world)) scratch.finish.push_back(*ended);
  return true;
}

bool avatar_on_map(const Game& g) {
  if (!camera::follows_avatar(g.camera)) return false;
  const Item* a = world::find(g.world, kAvatar);
  return a != nullptr && (a->stored.x != 0 || a->stored.y != 0 || a->stored.z != 0);
}

std::optional<std::int32_t> avatar_roof(const Game& g) {
  std::optional<std::int32_t> roof = g.camera.roof.answer;
  const Item* a = world::find(g.world, kAvatar);
  if (a != nullptr && camera::follows_avatar(g.camera) && g.camera.roof.at != stored_position(*a))
    roof = collision::roof_above(g.world, kAvatar);
  if (!roof) return std::nullopt;
  return *roof == std::numeric_limits<std::int32_t>::min() ? *roof : *roof - 1;
}

std::optional<WorldPoint> camera_focus(const Game& g) {
  const Camera& c = g.camera;
  if (c.follow != 1 || c.pan) return c.point;
  if (world::find(g.world, c.followed) == nullptr) return std::nullopt;
  return camera::followed_position(g.world, c.followed).value_or(c.point);
}

void refresh_roof_cache(Game& g) {
  const Item* a = world::find(g.world, kAvatar);
  if (a == nullptr || !camera::follows_avatar(g.camera)) return;
  const WorldPoint at = stored_position(*a);
  if (g.camera.roof.at == at) return;
  g.camera.roof = {collision::roof_above(g.world, kAvatar), at};
}

}  // namespace game
