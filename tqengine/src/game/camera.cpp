#include "tqengine/src/game/camera.hpp"

#include <limits>

#include "tqengine/src/world/roofs.hpp"

namespace game {

namespace {

WorldPoint stored_position(const Item& it) { return {it.stored.x, it.stored.y, it.stored.z}; }

}  // namespace

namespace camera {

void follow_avatar(Camera& c) { follow(c, kAvatar); }

void follow(Camera& c, ItemNumber item) {
  c.follow = 1;
  c.followed = item;
  c.pan = false;
}

void rest_at(Camera& c, WorldPoint at) {
  c.follow = 0;
  c.pan = false;
  c.point = at;
}

void pan_to(Camera& c, WorldPoint at) {
  c.pan = true;
  c.point = at;
}

void forget_roof(Camera& c) { c.roof = {}; }

bool follows_avatar(const Camera& c) { return c.follow == 1 && !c.pan && c.followed == kAvatar; }

}  // namespace camera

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
  const Item* it = world::find(g.world, c.followed);
  if (it == nullptr) return std::nullopt;
  const WorldPoint at = stored_position(*it);
  if (at == WorldPoint{}) return c.point;
  return WorldPoint{at.x - 8, at.y - 8, at.z + 20};
}

void refresh_roof_cache(Game& g) {
  const Item* a = world::find(g.world, kAvatar);
  if (a == nullptr || !camera::follows_avatar(g.camera)) return;
  const WorldPoint at = stored_position(*a);
  if (g.camera.roof.at == at) return;
  g.camera.roof = {collision::roof_above(g.world, kAvatar), at};
}

}  // namespace game
