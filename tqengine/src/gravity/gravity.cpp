#include "tqengine/src/gravity/gravity.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "tqengine/src/game/avatar_moves.hpp"
#include "tqengine/src/gravity/bounce.hpp"
#include "tqengine/src/world/sweep.hpp"

namespace gravity {

namespace {

bool land(MovingItem& r, std::int32_t fall, const StepReport& out) {
  out.landings.push_back({fall, r.item, std::move(r.pids)});
  return false;
}

std::int32_t fall_to(const MovingItem& r, std::int32_t z) {
  return clamp32(std::int64_t{r.top_z} - z);
}

// The item came down onto something at p: it rests, slides off or bounces.
bool landing_attempt(MovingItem& r, Game& g, bool soft, WorldPoint p, const StepReport& out) {
  World& w = g.world;
  if (r.item == kAvatar && w.classic_climbing != 0) {
    if (game::avatar_support(g, r, p)) return land(r, fall_to(r, p.z), out);
    r.top_z = p.z;
    return true;
  }
  const std::uint32_t own = *world::index_of(w, r.item);
  const Item& it = w.item(own);
  const collision::Placement at = collision::blocked_at(w, *g.world_data, it.stored.shape, p, own);
  if (at.blocked || !at.supported) {
    slide_off(r);
    r.top_z = p.z;
    return true;
  }
  const std::int64_t vz = r.vz;
  if (it.stored.npc != 0 || vz >= -2 || (soft && vz >= -2 * std::int64_t{r.gravity})) {
    return land(r, fall_to(r, p.z), out);
  }
  if (bounce_up(r, w.rng.next(), soft)) return land(r, fall_to(r, p.z), out);
  r.top_z = p.z;
  return true;
}

}  // namespace

bool step(MovingItem& r, Game& g, const StepReport& out) {
  World& w = g.world;
  const Item* it = world::find(w, r.item);
  // Taken into a container mid-flight counts as gone from the map.
  if (it == nullptr || it->off_map || it->holder.kind != holder::kWorld) return land(r, 0, out);
  if (++r.ticks > kMaxFlightTicks) return land(r, 0, out);
  const WorldPoint at{it->stored.x, it->stored.y, it->stored.z};
  r.top_z = std::max(r.top_z, at.z);
  if (at.z <= 0 && r.vz < 0) return land(r, fall_to(r, at.z), out);

  const WorldPoint target{clamp32(std::int64_t{at.x} + r.vx), clamp32(std::int64_t{at.y} + r.vy),
                          clamp32(std::max<std::int64_t>(std::int64_t{at.z} + r.vz, 0))};
  const collision::MoveAlong move = collision::move_along(w, *g.world_data, r.item, target);
  if (!move.hit) {
    r.vz = clamp32(std::int64_t{r.vz} - r.gravity);
    return true;
  }
  out.contacts.push_back({r.item, move.hit_item});
  if (r.vz >= 0 || (move.axes & collision::axis::kZ) == 0) {
    bounce_off(r, move.axes);
    return true;
  }
  const Item& moved = *world::find(w, r.item);
  const WorldPoint p{moved.stored.x, moved.stored.y, moved.stored.z};
  // A soft floor (one walked on) swallows more of a bounce.
  const Item* blocker = world::find(w, move.hit_item);
  return landing_attempt(r, g, blocker != nullptr && blocker->walkable != 0, p, out);
}

void step_all(std::vector<MovingItem>& list, Game& g, const StepReport& out) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].stopped != 0 || !step(list[i], g, out)) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

}  // namespace gravity
