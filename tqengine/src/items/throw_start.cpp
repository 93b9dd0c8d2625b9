#include "tqengine/src/items/throw_start.hpp"

#include <algorithm>

#include "tqengine/src/world/measures.hpp"

namespace items {

namespace {

constexpr std::int64_t kCell = 32;   // world units across a footprint cell
constexpr std::int64_t kHeight = 4;  // world units up a height cell
constexpr std::int64_t kBaseSpeed = 64;

struct Footprint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
};

Footprint footprint(const Game& g, const Item& item) {
  const ShapeInfo& info = g.world_data->info(item.stored.shape);
  return {info.x_size * kCell, info.y_size * kCell, info.z_size * kHeight};
}

std::int64_t floor_half(std::int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

std::int64_t distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

// Positions near the ends of the range wrap, as the World's boxes do.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(v); }

std::int64_t avatar_strength(const Game& g) {
  if (g.npc_stats.size() < 2) return kDefaultStrength;
  return g.npc_stats[kAvatar].strength;
}

}  // namespace

std::optional<ThrowStart> throw_start(const Game& g, ItemNumber n, std::int32_t target_x,
                                      std::int32_t target_y) {
  const Item* avatar = world::find(g.world, kAvatar);
  const Item* item = world::find(g.world, n);
  if (avatar == nullptr || item == nullptr) return std::nullopt;
  const StoredItem& a = avatar->stored;
  const Footprint av = footprint(g, *avatar);
  const Footprint it = footprint(g, *item);

  ThrowStart out;
  // Mainly along x leaves from the Avatar's x side; ties count as along y.
  if (distance(target_x, a.x) > distance(target_y, a.y)) {
    out.x = wrap(target_x > a.x ? a.x + it.x : a.x - av.x);
    out.y = wrap(a.y + floor_half(it.y - av.y));
  } else {
    out.y = wrap(target_y > a.y ? a.y + it.y : a.y - av.y);
    out.x = wrap(a.x + floor_half(it.x - av.x));
  }
  out.z = wrap(a.z + av.z);

  const std::int64_t weight = contents::weight(*g.world_data, g.world, n) / 10;
  out.speed = static_cast<std::int32_t>(
      kBaseSpeed + std::max<std::int64_t>(avatar_strength(g) - weight, 1 - kBaseSpeed));
  return out;
}

}  // namespace items
