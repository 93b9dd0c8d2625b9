/*
 * Answers whether a shape fits, rests or can travel somewhere in the World. A shape and a point
 * become a box, a cell query finds the items near it, and a predicate picks those that count. Path
 * checks first gather what the item already overlaps, then test the steps against everything else,
 * and last look for a surface to land on. All of it reads the World without moving anything, so
 * the caller applies the result.
 */
#include "tqengine/src/world/collision.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tqengine/src/world/order.hpp"
#include "tqengine/src/world/search.hpp"

namespace collision {

namespace {

constexpr std::uint32_t kFireballShape = 260;

// Turns an out-of-range index into none, so later lookups by it stay within the records.
std::optional<std::uint32_t> valid_record(const World& w, std::optional<std::uint32_t> index) {
  if (index && *index < w.items().size()) return index;
  return std::nullopt;
}

// The shape's footprint sizes along x and y, and its height (at least 1).
struct ShapeSize {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t h = 1;
};

ShapeSize shape_size(const World& w, const WorldData& data, std::uint32_t shape,
                     std::optional<std::uint32_t> reference) {
  const ShapeInfo& info = data.info(shape);
  // Footprint units are 32 wide and height units 8. Sizes 2, 1 and 0 give 64 by 32 by 1; the
  // height of 1 keeps a flat shape from having an empty box that overlaps nothing.
  ShapeSize s{info.x_size * 32, info.y_size * 32, info.z_size == 0 ? 1 : info.z_size * 8};
  if (const auto r = valid_record(w, reference)) {
    const StoredItem& rs = w.item(*r).stored;
    // Mirroring swaps the footprint's sides, but only if the reference item has the very shape
    // being measured.
    if (rs.shape == shape && (rs.flags & itemflag::kMirrored) != 0) std::swap(s.x, s.y);
  }
  return s;
}

std::int32_t step_coordinate(std::int32_t from, std::int32_t to, std::int64_t n, std::int64_t i) {
  const std::int64_t d = std::int64_t{to} - from;
  // Division truncates toward zero, so going from 0 to -3 in 4 steps, step 2 gives -6 / 4 = -1.
  // Step n lands exactly on the target. n must not be zero.
  return static_cast<std::int32_t>(from + d * i / n);
}

WorldPoint step_point(WorldPoint from, WorldPoint to, std::int64_t n, std::int64_t i) {
  return {step_coordinate(from.x, to.x, n, i), step_coordinate(from.y, to.y, n, i), from.z};
}

// The binary search needs the list in ascending order; path_clear sorts it before the walk.
bool ignored(std::span<const std::uint32_t> sorted_ignore, std::uint32_t index) {
  return std::binary_search(sorted_ignore.begin(), sorted_ignore.end(), index);
}

// Both ends are included, and a last below first means no steps, as in the default.
struct StepSpan {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

// The steps a..b of a path whose coordinate lies in lo..hi; the coordinate
// moves monotonically along the path, so they form one span.
StepSpan steps_between(std::int32_t from, std::int32_t to, std::int64_t n, std::int64_t lo,
                       std::int64_t hi, std::int64_t a, std::int64_t b) {
  auto at = [&](std::int64_t i) -> std::int64_t { return step_coordinate(from, to, n, i); };
  // Going from 0 to 10 in 10 steps, the range 3..5 is entered at step 3 and left at step 6, giving
  // 3..5. A coordinate that does not change also comes here and yields the whole stretch or
  // nothing.
  if (to >= from) {
    return {search::first_true(a, b, [&](std::int64_t i) { return at(i) >= lo; }),
            search::first_true(a, b, [&](std::int64_t i) { return at(i) > hi; }) - 1};
  }
  // On a falling coordinate the high bound is met first. From 10 to 0 in 10 steps, the range 3..5
  // is entered at step 5 and left at step 8, giving 5..7.
  return {search::first_true(a, b, [&](std::int64_t i) { return at(i) <= hi; }),
          search::first_true(a, b, [&](std::int64_t i) { return at(i) < lo; }) - 1};
}

// A path judged a stretch of steps at a time: the solid items under the
// stretch's footprints, each asked for the steps whose box it overlaps, in
// place of one cell walk per step. The answer is that of testing every step.
class PathWalk {
 public:
  PathWalk(const World& w, ShapeSize size, std::uint32_t own, WorldPoint from, WorldPoint to,
           std::int64_t n, std::span<const std::uint32_t> ignore)
      : w_(w), size_(size), own_(own), from_(from), to_(to), n_(n), ignore_(ignore) {}

  // Whether the boxes of every step stay within the 32-bit range, so that
  // the stretches may be judged in wide arithmetic.
  bool fits() const {
    // Only the low x and y edges and the top can leave the range, as the other edges are the
    // path's own coordinates.
    const std::int64_t lowest_x = std::min(from_.x, to_.x), lowest_y = std::min(from_.y, to_.y);
    return lowest_x - size_.x >= INT32_MIN && lowest_y - size_.y >= INT32_MIN &&
           std::int64_t{from_.z} + size_.h <= INT32_MAX;
  }

  bool blocked() const {
    // Step 0, the starting place, is not tested. A path of 600 steps is judged as 1..256, 257..512
    // and 513..600.
    for (std::int64_t a = 1; a <= n_; a += kStretch) {
      if (stretch_blocked(a, std::min(n_, a + kStretch - 1))) return true;
    }
    return false;
  }

 private:
  // About a cell's width of steps along the longer axis.
  static constexpr std::int64_t kStretch = 256;

  bool stretch_blocked(std::int64_t a, std::int64_t b) const {
    // Coordinates move one way along the path, so the two end points bound each step between them.
    const WorldPoint pa = step_point(from_, to_, n_, a), pb = step_point(from_, to_, n_, b);
    const std::int64_t x_lo = std::int64_t{std::min(pa.x, pb.x)} - size_.x;
    const std::int64_t x_hi = std::max(pa.x, pb.x);
    const std::int64_t y_lo = std::int64_t{std::min(pa.y, pb.y)} - size_.y;
    const std::int64_t y_hi = std::max(pa.y, pb.y);
    const std::int64_t z_lo = from_.z, z_hi = z_lo + size_.h;
    const search::CellQuery query(
        w_, {x_lo, x_hi, y_lo, y_hi}, [&](std::uint32_t i, const Item& it) {
          // The comparisons are strict, so boxes that merely touch do not collide. This is a
          // coarse filter: on a diagonal path an item may lie in the stretch's box and still miss
          // every step.
          return i != own_ && is_solid(it) && it.stored.z < z_hi && z_lo < it.z1 && it.x0 < x_hi &&
                 x_lo < it.stored.x && it.y0 < y_hi && y_lo < it.stored.y && !ignored(ignore_, i);
        });
    // The callback returns false at the first item hit, and the stopped walk is reported as true,
    // meaning blocked.
    return query.each([&](std::uint32_t i) { return !meets_a_step(w_.item(i), a, b); });
  }

  // A step's box at p spans p.x - size.x .. p.x: it overlaps the item's
  // footprint along x when it.x0 < p.x < it.x1 + size.x.
  bool meets_a_step(const Item& it, std::int64_t a, std::int64_t b) const {
    // For an item spanning x 100..132 and a size of 32, the overlapping positions are 101..163. At
    // 164 the step's box begins at 132 and only touches.
    const StepSpan xs = steps_between(from_.x, to_.x, n_, std::int64_t{it.x0} + 1,
                                      std::int64_t{it.stored.x} + size_.x - 1, a, b);
    if (xs.first > xs.last) return false;
    // Searching only the steps that already overlap along x ensures that both axes overlap at the
    // same step. Height needs no test here, since it is constant along the path and the filter has
    // checked it.
    const StepSpan ys = steps_between(from_.y, to_.y, n_, std::int64_t{it.y0} + 1,
                                      std::int64_t{it.stored.y} + size_.y - 1, xs.first, xs.last);
    return ys.first <= ys.last;
  }

  const World& w_;
  ShapeSize size_;
  std::uint32_t own_;
  WorldPoint from_, to_;
  std::int64_t n_;
  // Borrowed, like the World, so the caller's list must outlive the walk.
  std::span<const std::uint32_t> ignore_;
};

Placement placement_in(const World& w, const WorldBox& b, std::optional<std::uint32_t> ignored) {
  // Both answers ask whether some obstacle qualifies: no list is needed, and
  // the walk stops once both are known.
  Placement out;
  const search::CellQuery query(w, search::footprint_of(b), [&](std::uint32_t i, const Item& it) {
    return is_obstacle_in_footprint(i, it, b, ignored);
  });
  query.each([&](std::uint32_t i) {
    const Item& it = w.item(i);
    if (it.solid && it.z1 > b.z0 && it.stored.z < b.z1) out.blocked = true;
    // Support needs a top exactly level with the box's bottom: at z 40, a top of 40 supports and a
    // top of 39 does not. An actor counts only when walkable.
    if (it.z1 == b.z0 && (!it.actor || it.walkable)) out.supported = true;
    return !(out.blocked && out.supported);
  });
  return out;
}

}  // namespace

WorldBox shape_box(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                   std::optional<std::uint32_t> reference) {
  const ShapeSize s = shape_size(w, data, shape, reference);
  // The point is the corner with the highest x and y at the bottom. Sizes 64, 32 and 8 at (500,
  // 300, 0) give x 436..500, y 268..300 and z 0..8.
  return {world::wrapping_add(p.x, -s.x), world::wrapping_add(p.y, -s.y), p.z, p.x, p.y,
          world::wrapping_add(p.z, s.h)};
}

bool is_obstacle_in_footprint(std::uint32_t index, const Item& it, const WorldBox& b,
                              std::optional<std::uint32_t> reference) {
  // An index differs from an empty reference whatever its value, so passing none excludes no item.
  return index != reference && is_obstacle(it) && foot_overlaps(it, b);
}

PassedOver::PassedOver(std::span<const std::uint32_t> list) : list_(list) {
  constexpr std::size_t kShort = 16;
  // Short lists are scanned as they are; longer ones are copied and sorted for binary search. The
  // short form keeps only a view, so the caller's list must stay alive.
  if (list.size() > kShort) {
    sorted_.assign(list.begin(), list.end());
    std::sort(sorted_.begin(), sorted_.end());
  }
}

bool PassedOver::has(std::uint32_t index) const {
  if (!sorted_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), index);
  return std::find(list_.begin(), list_.end(), index) != list_.end();
}

bool is_solid_obstacle(std::uint32_t index, const Item& it, const WorldBox& b, std::uint32_t own,
                       const PassedOver& ignore) {
  return index != own && is_solid(it) && box_overlaps(it, b) && !ignore.has(index);
}

bool is_surface_candidate(std::uint32_t index, const Item& it, const WorldBox& b,
                          std::int32_t depth, std::optional<std::uint32_t> reference) {
  // Widened to 64 bits so that subtracting the depth cannot overflow. With z 40, depth 9 admits
  // tops from 31 to 40, while depth 0 admits only 40.
  const std::int64_t z = b.z0;
  return index != reference && is_live(it) && !it.egg && (it.solid || !it.solid_only) &&
         z - depth <= it.z1 && it.z1 <= z && foot_overlaps(it, b);
}

bool overlaps_box(std::uint32_t index, const Item& it, const WorldBox& b, std::uint32_t own) {
  return index != own && box_overlaps(it, b);
}

Placement blocked_at(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                     std::optional<std::uint32_t> reference) {
  const auto ref = valid_record(w, reference);
  return placement_in(w, shape_box(w, data, shape, p, ref), ref);
}

Placement blocked_beside(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                         std::uint32_t reference) {
  // The reference here only decides mirroring. Unlike in blocked_at, it still counts as an
  // obstacle or a support itself.
  return placement_in(w, shape_box(w, data, shape, p, valid_record(w, reference)), std::nullopt);
}

bool can_rest_at(const World& w, const WorldData& data, std::uint32_t index, WorldPoint p) {
  if (index >= w.items().size()) return false;
  const Placement at = blocked_at(w, data, w.item(index).stored.shape, p, index);
  return !at.blocked && at.supported;
}

std::optional<std::uint32_t> blocked_span(const World& w, const WorldData& data,
                                          std::uint32_t shape, WorldPoint p, std::int32_t z2,
                                          std::uint32_t own,
                                          std::span<const std::uint32_t> ignore) {
  const ShapeSize s = shape_size(w, data, shape, own);
  // The box covers the whole column between the two heights plus the shape's own: from z 0 to 40
  // with height 8 it spans 0..48. The order of the two heights does not matter.
  const WorldBox b{world::wrapping_add(p.x, -s.x),
                   world::wrapping_add(p.y, -s.y),
                   std::min(p.z, z2),
                   p.x,
                   p.y,
                   world::wrapping_add(std::max(p.z, z2), s.h)};
  const PassedOver passed(ignore);
  return search::CellQuery(w, search::footprint_of(b),
                           [&](std::uint32_t i, const Item& it) {
                             return is_solid_obstacle(i, it, b, own, passed);
                           })
      .first();
}

Surface surface_at(const World& w, const WorldData& data, std::uint32_t shape, WorldPoint p,
                   std::uint8_t flags, std::optional<std::uint32_t> reference) {
  const std::uint16_t walkable = shapeflag::kSurfaceB, bit2 = shapeflag::kSurfaceA;
  const std::uint16_t admitted = static_cast<std::uint16_t>(
      ((flags & surface::kWalkable) ? walkable : 0) | ((flags & surface::kBit2) ? bit2 : 0));
  // A surface kind that the flags do not admit is forbidden, not merely passed over. With both
  // kinds admitted nothing is forbidden.
  const std::uint16_t forbidden = static_cast<std::uint16_t>((walkable | bit2) & ~admitted);
  const std::int32_t depth = (flags & surface::kDeep) ? 9 : 0;
  const auto ref = valid_record(w, reference);
  WorldBox b = shape_box(w, data, shape, p, ref);
  b.z1 = b.z0;
  bool seen_forbidden = false;
  std::optional<std::int64_t> drop;
  search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t i, const Item& it) {
    return is_surface_candidate(i, it, b, depth, ref);
  }).each([&](std::uint32_t i) {
    const Item& it = w.item(i);
    // An item whose shape has no info neither supports nor forbids.
    if (!data.has_info(it.stored.shape)) return true;
    const std::uint16_t kinds = data.info(it.stored.shape).flags;
    // One forbidden surface under the footprint spoils the whole answer, even if a good one was
    // found before it, so the walk can stop.
    if (kinds & forbidden) {
      seen_forbidden = true;
      return false;
    }
    if ((kinds & shapeflag::kSolid) && (kinds & admitted)) {
      // The smallest drop is the highest top: from z 40, tops at 36 and 38 give drops of 4 and 2,
      // and 2 is kept.
      const std::int64_t d = std::int64_t{p.z} - it.z1;
      if (!drop || d < *drop) drop = d;
    }
    return true;
  });
  if (seen_forbidden || !drop) return {};
  return {true, static_cast<std::int32_t>(*drop)};
}

std::int64_t path_steps(WorldPoint from, WorldPoint to) {
  // The longer axis sets the count, so no step moves more than one unit along either axis: (0, 0)
  // to (3, -10) takes 10 steps. The minimum of 1 avoids a division by zero and still tests a path
  // that stays in place.
  const std::int64_t n =
      std::max(std::abs(std::int64_t{to.x} - from.x), std::abs(std::int64_t{to.y} - from.y));
  return std::max<std::int64_t>(n, 1);
}

bool path_step_blocked(const World& w, const WorldData& data, std::uint32_t own, WorldPoint from,
                       WorldPoint to, std::int64_t n, std::int64_t i,
                       std::span<const std::uint32_t> ignore) {
  if (own >= w.items().size()) return false;
  const WorldPoint p = step_point(from, to, n, i);
  // Passing from.z for both heights makes the column just the shape's height; the target's z plays
  // no part in the steps.
  return blocked_span(w, data, w.item(own).stored.shape, p, from.z, own, ignore).has_value();
}

std::optional<WorldPoint> path_clear(const World& w, const WorldData& data, ItemNumber item,
                                     WorldPoint from, WorldPoint to) {
  const auto own = world::index_of(w, item);
  if (!own) return std::nullopt;
  const Item& r = w.item(*own);
  const std::int64_t n = path_steps(from, to);
  if (n > kMaxPathSteps) return std::nullopt;

  // The starting box uses the record's own extents, moved to the path's start, rather than sizes
  // worked out from the shape.
  const WorldBox start{world::wrapping_add(from.x, -world::wrapping_add(r.stored.x, -r.x0)),
                       world::wrapping_add(from.y, -world::wrapping_add(r.stored.y, -r.y0)),
                       from.z,
                       from.x,
                       from.y,
                       world::wrapping_add(from.z, world::wrapping_add(r.z1, -r.stored.z))};
  // Items already overlapped at the start are passed over for the whole path; otherwise an item
  // resting partly inside another could never move away.
  std::vector<std::uint32_t> ignore =
      search::CellQuery(w, search::footprint_of(start), [&](std::uint32_t i, const Item& it) {
        return overlaps_box(i, it, start, *own);
      }).collect();
  search::unique_ascending(ignore);

  const std::uint32_t shape = r.stored.shape;
  const PathWalk walk(w, shape_size(w, data, shape, own), *own, from, to, n, ignore);
  if (walk.fits()) {
    if (walk.blocked()) return std::nullopt;
  } else {
    // Near the ends of the coordinate range each step is tested singly, with the wrapping
    // arithmetic of blocked_span.
    for (std::int64_t i = 1; i <= n; ++i) {
      if (path_step_blocked(w, data, *own, from, to, n, i, ignore)) return std::nullopt;
    }
  }

  // The end must offer a walkable surface at most 9 units below the target, with no surface of the
  // other kind among the candidates.
  const Surface end = surface_at(w, data, shape, to, surface::kWalkable | surface::kDeep, own);
  if (!end.ok) return std::nullopt;
  WorldPoint landing = to;
  if (end.drop > 0) {
    const WorldPoint lower{to.x, to.y, to.z - end.drop};
    // If the lowered place is blocked, the item stays at the target height and the path still
    // succeeds.
    if (!blocked_at(w, data, shape, lower, own).blocked) landing = lower;
  }
  return landing;
}

std::optional<WorldPoint> point_on_top(const World& w, ItemNumber item, std::int32_t sx,
                                       std::int32_t sy) {
  const Item* it = world::find(w, item);
  if (!it) return std::nullopt;
  const std::int64_t t = it->z1;
  // Inverts sx = (x - y) / 4 and sy = (x + y) / 8 - z at the height of the item's top. With sx 10,
  // sy 42 and top 8, x is 4 * 50 + 20 = 220 and y is 180.
  const std::int64_t x = 4 * (std::int64_t{sy} + t) + 2 * std::int64_t{sx};
  const std::int64_t y = 4 * (std::int64_t{sy} + t) - 2 * std::int64_t{sx};
  auto clamp = [](std::int64_t v, std::int32_t a, std::int32_t b) {
    // std::clamp needs its bounds in order, so they are sorted first. A point off the item's top
    // is pulled to the nearest edge.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::min(a, b), std::max(a, b)));
  };
  return WorldPoint{clamp(x, it->x0, it->stored.x), clamp(y, it->y0, it->stored.y), it->z1};
}

std::optional<Spot> free_spot_near(const World& w, const WorldData& data, std::int32_t x,
                                   std::int32_t y, std::int32_t z) {
  const bool solid =
      data.has_info(kFireballShape) && (data.info(kFireballShape).flags & shapeflag::kSolid) != 0;
  // Offsets run from -100 to 75 in steps of 25, with x changing fastest, and the first free spot
  // wins.
  for (std::int32_t row = 0; row < 8; ++row) {
    for (std::int32_t column = 0; column < 8; ++column) {
      const Spot spot{world::wrapping_add(x, 25 * column - 100),
                      world::wrapping_add(y, 25 * row - 100)};
      // A shape that is not solid takes the first spot untested. Only blocking matters here, so
      // the spot may have nothing beneath it.
      if (!solid || !blocked_at(w, data, kFireballShape, {spot.x, spot.y, z}, std::nullopt).blocked)
        return spot;
    }
  }
  return std::nullopt;
}

}  // namespace collision
