/*
 * Decides whether a dropped item may go to its target, and moves it there. The target kind and the
 * distance from the Avatar choose between putting in, setting down and throwing, and each way has
 * its own check. drop_to runs the check first, then takes a snapshot and makes the move; move_to
 * adds the take check and the notice of theft in front. The checks take a const Game, so they can
 * also serve a preview such as drop_checked.
 */
#include "tqengine/src/items/drop.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tqengine/src/items/carry.hpp"
#include "tqengine/src/items/move_steps.hpp"
#include "tqengine/src/items/reach.hpp"
#include "tqengine/src/items/take.hpp"
#include "tqengine/src/items/throw.hpp"
#include "tqengine/src/items/throw_start.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/sweep.hpp"
#include "tqengine/src/world/throw_arc.hpp"

namespace items {

namespace {

// How far p lies outside the range low to high, 0 within it: for 10 to 20, a p of 5 gives 5 and a
// p of 23 gives 3.
std::int64_t gap(std::int64_t p, std::int64_t low, std::int64_t high) {
  return std::max<std::int64_t>({0, p - high, low - p});
}

std::int64_t manhattan(WorldPoint a, WorldPoint b) {
  return std::abs(std::int64_t{a.x} - b.x) + std::abs(std::int64_t{a.y} - b.y) +
         std::abs(std::int64_t{a.z} - b.z);
}

WorldPoint point_of(const DropTarget& d) { return {d.x, d.y, d.z}; }

// Where a throw of the item toward p would come down, tick by tick as the
// moving items fly, until it is close enough, lands, or runs out of ticks.
WorldPoint flight_end(const Game& g, const Item& it, std::uint32_t own, WorldPoint start,
                      const ThrowArc& arc, WorldPoint p) {
  WorldPoint q = start;
  std::int64_t fall = 0;
  for (int tick = 0; tick < kMaxFlightTicks; ++tick) {
    // Tested before the first move, so a start already close to p counts as arrived.
    if (manhattan(q, p) < kArrivalTolerance) break;
    // The fall is still 0 on the first tick and grows by kMoveGravity after each one, so the arc's
    // full vz applies at first.
    const std::int64_t z = std::int64_t{q.z} + arc.vz + fall;
    const WorldPoint next{clamp32(std::int64_t{q.x} + arc.vx), clamp32(std::int64_t{q.y} + arc.vy),
                          clamp32(std::max<std::int64_t>(0, z))};
    const collision::Trace t =
        collision::drop_position(g.world, *g.world_data, it.stored.shape, own, q, next, {});
    q = t.end;
    // z is the height before clamping: below 0 the item has reached the ground, though q itself
    // holds the clamped height.
    if (z < 0 || t.hit) break;
    fall -= kMoveGravity;
  }
  return q;
}

// With `beside`, the item weighed is a new one shaped as n, and n stays
// in the world as an obstacle of its own.
Message check_set_down(const Game& g, ItemNumber n, WorldPoint p, bool beside = false) {
  const auto index = world::index_of(g.world, n);
  if (!index) return kWontFit;
  const std::uint32_t shape = g.world.item(*index).stored.shape;
  const collision::Placement at =
      beside ? collision::blocked_beside(g.world, *g.world_data, shape, p, *index)
             : collision::blocked_at(g.world, *g.world_data, shape, p, index);
  // Being free of obstacles is not enough; something must also hold the item up at p.
  if (at.blocked || !at.supported) return kWontFit;
  return std::nullopt;
}

Message check_throw(const Game& g, ItemNumber n, WorldPoint p) {
  const auto index = world::index_of(g.world, n);
  if (!index) return kGone;
  const auto start = throw_start(g, n, p.x, p.y);
  if (!start) return kWontGoThere;
  const Item& it = g.world.item(*index);
  const WorldPoint from{start->x, start->y, start->z};
  const ThrowArc arc = throw_arc(from, p, start->speed, kMoveGravity);
  // A throw is refused at once if the item does not fit at its starting point or no arc reaches p.
  // Only then is the costlier flight traced tick by tick.
  if (collision::blocked_at(g.world, *g.world_data, it.stored.shape, from, index).blocked ||
      !arc.reachable) {
    return kWontGoThere;
  }
  if (manhattan(flight_end(g, it, *index, from, arc, p), p) < kArrivalTolerance) {
    return std::nullopt;
  }
  return kWontGoThere;
}

bool takes_items(const Game& g, ItemNumber c, const Item& box) {
  // Actors other than the Avatar refuse items, whatever their shape; the Avatar still has to pass
  // the family test below.
  if (box.stored.npc != 0 && c != kAvatar) return false;
  return g.world_data->info(box.stored.shape).family == family::kContainer;
}

std::uint8_t move_strength(const Game& g) {
  // Without a stats record the strength falls back to kCarryStrength, the same value carry.cpp
  // uses for the capacity.
  return g.npc_stats.size() < 2 ? static_cast<std::uint8_t>(kCarryStrength)
                                : g.npc_stats[kAvatar].strength;
}

Message check_put(const Game& g, ItemNumber n, ItemNumber c) {
  const Item* box = world::find(g.world, c);
  if (box == nullptr) return kGone;
  if (!takes_items(g, c, *box)) return kWontGoIn;
  if (!can_reach(g, c)) return kCantReach;
  // The first refusal wins, so the player sees the move's own objection before lack of room, and
  // the Avatar's load is weighed last.
  if (auto refused = contents::check_move(*g.world_data, g.world, n, c, false, move_strength(g))) {
    return refused;
  }
  if (auto refused = contents::check_room(*g.world_data, g.world, n, c, true)) return refused;
  return too_heavy(g, n, c);
}

}  // namespace

std::optional<std::int64_t> box_distance(const Game& g, WorldPoint p) {
  const Item* a = world::find(g.world, kAvatar);
  if (a == nullptr) return std::nullopt;
  // The stored x and y are the box's high edges, while the stored z is its bottom. The largest gap
  // counts, not the sum: a point 100 away along x and 150 along y is at 150, within the arm's
  // length of 160.
  return std::max(
      {gap(p.x, a->x0, a->stored.x), gap(p.y, a->y0, a->stored.y), gap(p.z, a->stored.z, a->z1)});
}

bool near_avatar(const Game& g, WorldPoint p) {
  const auto d = box_distance(g, p);
  return d && *d <= kArmLength;
}

Message check_drop(const Game& g, ItemNumber item, const DropTarget& target) {
  if (target.kind != drop_kind::kWorld) return check_put(g, item, target.container);
  const WorldPoint p = point_of(target);
  // drop_to chooses by the same near_avatar test, so the way that was checked is the way carried
  // out.
  return near_avatar(g, p) ? check_set_down(g, item, p) : check_throw(g, item, p);
}

Message check_drop_beside(const Game& g, ItemNumber stack, const DropTarget& target) {
  if (target.kind != drop_kind::kWorld) return check_drop(g, stack, target);
  return check_set_down(g, stack, point_of(target), true);
}

Message drop_to(Game& g, ItemNumber item, const DropTarget& target) {
  if (auto refused = check_drop(g, item, target)) return refused;
  // Taken before anything moves, since what touched the item or rested on it cannot be found from
  // its new place.
  const MoveSnapshot before = before_move(g, item);
  const WorldPoint p = point_of(target);
  if (target.kind != drop_kind::kWorld) {
    contents::put_into(g.world, *g.world_data, item, target.container, target.x, target.y);
    after_move(g, item, before);
  } else if (near_avatar(g, p)) {
    world::place_in_world(g.world, *g.world_data, item, p.x, p.y, p.z);
    // Comes after the placing because it reads the item's centre from the world.
    face_target(g, item);
    after_move(g, item, before);
  } else {
    // The snapshot is handed on with the throw; after_move is not called here as it is in the
    // other two branches.
    throw_item(g, item, p, before);
  }
  return std::nullopt;
}

Message move_to(Game& g, ItemNumber item, const DropTarget& target) {
  // A refused take returns before the theft is noticed, so only a take that was allowed counts.
  if (auto refused = check_take(g, item)) return refused;
  // Noticed before the drop is judged: a refused drop was still a theft.
  note_taken(g, item);
  return drop_to(g, item, target);
}

DropOutcome drop_checked(const Game& g, ItemNumber item, const DropTarget& target) {
  if (check_drop(g, item, target)) return DropOutcome::kRefused;
  if (target.kind != drop_kind::kWorld) return DropOutcome::kPut;
  return near_avatar(g, point_of(target)) ? DropOutcome::kPut : DropOutcome::kThrown;
}

}  // namespace items
