/*
 * Works out where a step or an animation takes an item, answering a point, or nothing when it
 * cannot go. Single steps place the item's box at start and destination and query the cells under
 * the destination for what is in the way. Climbing frames pass from try_step to step_target, which
 * picks the ground before checking the room above it. anim_end chains frames, each from where the
 * last ended, and can_stand adds a support test at the end point.
 */
#include "tqengine/src/world/steps.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "tqengine/src/world/search.hpp"

namespace collision {

namespace {

// Indexed by direction, so the order matters: 2 is +x and 4 is +y. Diagonals move a full unit on
// both axes.
constexpr std::array<DirectionStep, 8> kDirections{{
    {0, -1},
    {1, -1},
    {1, 0},
    {1, 1},
    {0, 1},
    {-1, 1},
    {-1, 0},
    {-1, -1},
}};

// A height from wide arithmetic, never below 0 and held within the range.
std::int32_t height_at_least_0(std::int64_t z) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(z, 0, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t height_of(const Item& it) { return world::wrapping_add(it.z1, -it.stored.z); }

// The item's own box placed with its corner at p.
WorldBox box_at(const Item& it, WorldPoint p) {
  // p is the corner of highest x and y and lowest z. An item stored at x 100 with x0 68, placed at
  // p.x 200, spans x 168 to 200.
  return {world::wrapping_add(p.x, -world::wrapping_add(it.stored.x, -it.x0)),
          world::wrapping_add(p.y, -world::wrapping_add(it.stored.y, -it.y0)),
          p.z,
          p.x,
          p.y,
          world::wrapping_add(p.z, height_of(it))};
}

// The box moved by (dx, dy), its bottom at z, its height h.
WorldBox moved(const WorldBox& b, std::int32_t dx, std::int32_t dy, std::int32_t z,
               std::int32_t h) {
  return {world::wrapping_add(b.x0, dx), world::wrapping_add(b.y0, dy), z,
          world::wrapping_add(b.x1, dx), world::wrapping_add(b.y1, dy), world::wrapping_add(z, h)};
}

// Heights of one walking step, in wide arithmetic.
struct Reach {
  std::int64_t z = 0;      // where the step starts
  std::int64_t climb = 0;  // the highest ground it may climb to
  bool classic = false;    // the Avatar under the classic climbing rules
};

// Under the classic rules only walkable tops count. Otherwise the top of a non-actor at or below
// the starting height serves too, so a step may come down onto something not walkable.
bool is_ground(const Item& c, const Reach& r) {
  if (c.z1 > r.climb) return false;
  if (r.classic) return c.walkable != 0;
  return c.walkable || (!c.actor && c.z1 <= r.z);
}

std::optional<std::int32_t> ground_top(const World& w, const std::vector<std::uint32_t>& candidates,
                                       const Reach& r) {
  std::optional<std::int32_t> top;
  for (const std::uint32_t i : candidates) {
    const Item& c = w.item(i);
    if (is_ground(c, r) && (!top || c.z1 > *top)) top = c.z1;
  }
  return top;
}

// Something solid reaching into the space from `from` up to `to`, other
// than what the item already overlaps where it stands.
bool solid_between(const Item& c, const WorldBox& start, std::int64_t from, std::int64_t to) {
  return c.solid && c.z1 > from && c.stored.z < to && !box_overlaps(c, start);
}

// Whether the solid items above the new ground `ground` let the step pass:
// a low one within the climbing limit is stepped over when the space above
// the limit is free, as tall as the body.
bool obstructions_pass(const World& w, const std::vector<std::uint32_t>& candidates,
                       const WorldBox& start, std::int64_t ground, std::int64_t body,
                       const Reach& r) {
  bool obstructed = false;
  for (const std::uint32_t i : candidates) {
    const Item& c = w.item(i);
    if (!solid_between(c, start, ground, ground + body)) continue;
    // With p.z 20 and a climb of 8 the limit is 28, so an obstruction is stepped over only from
    // ground at 19 or higher, and only if its top is at most 28.
    if (ground < r.climb - 9 || c.walkable || c.z1 > r.climb) return false;
    // Only actors can fail here: any other item with its top this low would itself have counted as
    // ground, and so would not reach above `ground`.
    if (!r.classic && c.z1 <= r.z) return false;
    obstructed = true;
  }
  if (!obstructed) return true;
  // The step still lands at `ground`, not on the obstruction, yet the room is measured from the
  // limit up: for limit 28 and body 8, from 28 to 36.
  return std::none_of(candidates.begin(), candidates.end(), [&](std::uint32_t i) {
    return solid_between(w.item(i), start, r.climb, r.climb + body);
  });
}

}  // namespace

std::optional<DirectionStep> direction_step(std::uint64_t direction) {
  if (direction >= kDirections.size()) return std::nullopt;
  return kDirections[direction];
}

std::optional<DirectionStep> frame_offset(const AnimFrame& frame, std::uint64_t direction) {
  const auto unit = direction_step(direction);
  if (!unit) return std::nullopt;
  // An advance of 3 in direction 1 gives 3 * 4 = 12, so the offset is (12, -12).
  const std::int32_t step = frame.advance * kAdvanceUnit;
  return DirectionStep{unit->dx * step, unit->dy * step};
}

// Compares footprints only, at any height, because step_target needs what lies below as well as
// what stands in the way.
bool is_step_obstacle(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& dest,
                      bool with_actors) {
  return index != own && is_obstacle(it) && (with_actors || !it.actor) && foot_overlaps(it, dest);
}

bool blocks_step(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& start,
                 const WorldBox& dest, bool with_actors) {
  // An item overlapped at the start is passed over, so an actor already stuck in something can
  // still step out of it.
  return index != own && is_solid(it) && (with_actors || !it.actor) && box_overlaps(it, dest) &&
         !box_overlaps(it, start);
}

bool blocks_anim_step(std::uint32_t index, const Item& it, std::uint32_t own, const WorldBox& start,
                      const WorldBox& dest) {
  return blocks_step(index, it, own, start, dest, true);
}

std::optional<WorldPoint> try_step(const World& w, ItemNumber item, WorldPoint p,
                                   const AnimFrame& frame, std::uint64_t direction,
                                   bool with_actors) {
  const auto offset = frame_offset(frame, direction);
  if (!offset) return std::nullopt;
  const std::int32_t dx = offset->dx;
  const std::int32_t dy = offset->dy;
  // A climbing frame ignores its z_offset, since the ground decides the height; with no advance it
  // stays at p without any test.
  if (frame.frame_flags & anim::kClimbingFlag) {
    if (frame.advance == 0) return p;
    return step_target(w, item, p, dx, dy, with_actors, kClimb, kWalkFall);
  }
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const Item& me = w.item(*own);
  const WorldBox start = box_at(me, p);
  // With p.z 2 an offset of -5 gives 0, both in the box tested and in the answer.
  const std::int32_t z = height_at_least_0(std::int64_t{p.z} + frame.z_offset);
  const WorldBox dest = moved(start, dx, dy, z, height_of(me));
  const bool blocked =
      search::CellQuery(w, search::footprint_of(dest), [&](std::uint32_t i, const Item& it) {
        return blocks_step(i, it, *own, start, dest, with_actors);
      }).any();
  if (blocked) return std::nullopt;
  return WorldPoint{world::wrapping_add(p.x, dx), world::wrapping_add(p.y, dy), z};
}

std::optional<WorldPoint> step_target(const World& w, ItemNumber item, WorldPoint p,
                                      std::int32_t dx, std::int32_t dy, bool with_actors,
                                      std::int32_t climb, std::int32_t fall) {
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const Item& me = w.item(*own);
  const std::int32_t h = height_of(me);
  const WorldBox start = box_at(me, p);
  const WorldBox dest = moved(start, dx, dy, p.z, h);
  const std::vector<std::uint32_t> candidates =
      search::CellQuery(w, search::footprint_of(dest), [&](std::uint32_t i, const Item& it) {
        return is_step_obstacle(i, it, *own, dest, with_actors);
      }).collect();
  // No item under the destination means no ground, so the step fails instead of falling.
  if (candidates.empty()) return std::nullopt;

  const Reach reach{p.z, std::int64_t{p.z} + climb, item == kAvatar && w.classic_climbing != 0};
  const auto ground = ground_top(w, candidates, reach);
  // Wide arithmetic lets a `fall` of kNoFallLimit be subtracted from a negative p.z without
  // overflow. With p.z 20 and fall 8, ground at 12 is accepted and 11 is not.
  if (!ground || *ground < std::int64_t{p.z} - fall) return std::nullopt;
  const std::int64_t body = h >= 9 ? h : 8;
  if (!obstructions_pass(w, candidates, start, *ground, body, reach)) return std::nullopt;
  return WorldPoint{world::wrapping_add(p.x, dx), world::wrapping_add(p.y, dy), *ground};
}

std::optional<WorldPoint> step_block(const World& w, ItemNumber item, std::int32_t dx,
                                     std::int32_t dy, std::int32_t dz) {
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const Item& me = w.item(*own);
  const WorldBox start = me.box();
  const std::int32_t z = height_at_least_0(std::int64_t{me.stored.z} + dz);
  const WorldBox dest = moved(start, dx, dy, z, height_of(me));
  const bool blocked =
      search::CellQuery(w, search::footprint_of(dest), [&](std::uint32_t i, const Item& it) {
        return blocks_anim_step(i, it, *own, start, dest);
      }).any();
  if (blocked) return std::nullopt;
  return WorldPoint{world::wrapping_add(me.stored.x, dx), world::wrapping_add(me.stored.y, dy), z};
}

std::optional<WorldPoint> anim_end(const World& w, const WorldData& data, const AnimTable& table,
                                   ItemNumber item, std::uint64_t action, std::uint64_t direction,
                                   bool span_test) {
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const Item& me = w.item(*own);
  const std::uint32_t shape = me.stored.shape;
  const std::vector<AnimFrame>* frames = anim::frames(table, shape, action, direction);
  if (!frames) return std::nullopt;
  // Gathered once where the item stands and used for each frame, so something overlapped at the
  // start stays passed over even after the item has moved clear of it.
  std::vector<std::uint32_t> ignore;
  if (span_test) {
    const WorldBox b = me.box();
    ignore = search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t i, const Item& it) {
               return overlaps_box(i, it, b, *own);
             }).collect();
  }
  WorldPoint at{me.stored.x, me.stored.y, me.stored.z};
  for (const AnimFrame& f : *frames) {
    const DirectionStep offset = *frame_offset(f, direction);
    at.x = world::wrapping_add(at.x, offset.dx);
    at.y = world::wrapping_add(at.y, offset.dy);
    // Heights accumulate and may go below 0 here, unlike in try_step: from z 10, offsets 4 and -2
    // give 14, then 12. at.z is still the previous height, where the span sweep starts.
    const WorldPoint next{at.x, at.y, world::wrapping_add(at.z, f.z_offset)};
    const bool blocked = span_test
                             ? blocked_span(w, data, shape, next, at.z, *own, ignore).has_value()
                             : blocked_at(w, data, shape, next, *own).blocked;
    if (blocked) return std::nullopt;
    at = next;
  }
  return at;
}

std::optional<WorldPoint> can_stand(const World& w, const WorldData& data, const AnimTable& table,
                                    ItemNumber item, std::uint64_t action,
                                    std::uint64_t direction) {
  const auto end = anim_end(w, data, table, item, action, direction, false);
  if (!end) return std::nullopt;
  // anim_end answered, so the item exists. Support is tested only here, so frames on the way may
  // be in the air.
  const auto own = world::index_of(w, item);
  if (!blocked_at(w, data, w.item(*own).stored.shape, *end, *own).supported) return std::nullopt;
  return end;
}

}  // namespace collision
