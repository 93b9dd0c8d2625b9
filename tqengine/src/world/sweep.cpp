#include "tqengine/src/world/sweep.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "tqengine/src/world/carried_blocks.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/touching.hpp"

namespace collision {

namespace {

// The coordinates of steps 1, 2, ... n from a to b: a + (b - a) * i / n with
// the division truncating toward zero, kept as a quotient and a remainder
// so that no step divides. Every step lies between a and b.
class AxisSteps {
 public:
  AxisSteps(std::int32_t a, std::int32_t b, std::int64_t n) : a_(a), n_(n), down_(b < a) {
    const std::int64_t d = down_ ? std::int64_t{a} - b : std::int64_t{b} - a;
    whole_ = d / n;
    part_ = d % n;
  }

  std::int32_t next() {
    q_ += whole_;
    r_ += part_;
    if (r_ >= n_) {
      ++q_;
      r_ -= n_;
    }
    return static_cast<std::int32_t>(down_ ? a_ - q_ : a_ + q_);
  }

 private:
  std::int64_t a_, n_;
  bool down_;
  std::int64_t whole_ = 0, part_ = 0, q_ = 0, r_ = 0;
};

// The shape's sweep from `prev` to `p`, blocked as it stops there.
struct Stop {
  const World& w;
  const WorldData& data;
  std::uint32_t shape;
  std::uint32_t own;
  std::span<const std::uint32_t> ignore;

  // Whether the shape, starting at prev's height, meets something at q.
  bool blocked(WorldPoint q, std::int32_t from_z) const {
    return blocked_span(w, data, shape, q, from_z, own, ignore).has_value();
  }

  std::uint8_t axes(WorldPoint prev, WorldPoint p) const {
    std::uint8_t out = 0;
    if (p.x != prev.x && blocked({p.x, prev.y, prev.z}, prev.z)) out |= axis::kX;
    if (p.y != prev.y && blocked({prev.x, p.y, prev.z}, prev.z)) out |= axis::kY;
    if (p.z != prev.z && blocked({prev.x, prev.y, p.z}, prev.z)) out |= axis::kZ;
    return out == 0 ? axis::kAll : out;
  }

  // Falling onto the blocker's top when the shape fits there; else where
  // the last free step left it.
  std::int32_t landing(WorldPoint prev, WorldPoint p, std::uint32_t blocker) const {
    const std::int32_t top = w.item(blocker).z1;
    if (p.z <= top && top <= prev.z && !blocked({prev.x, prev.y, top}, top)) return top;
    return prev.z;
  }
};

// The solid items under a step, in walk order with repeats, kept while the
// steps stay in the same cells and over the same footprint (a fall keeps
// both all the way): each step then tests what it must, with the answer a
// cell walk of its own would give.
class StepCells {
 public:
  StepCells(const World& w, std::uint32_t own, std::span<const std::uint32_t> ignore)
      : w_(w), own_(own), ignore_(ignore) {}

  // The first item met that overlaps the box, as blocked_span finds it.
  std::optional<std::uint32_t> first(const WorldBox& b) {
    if (!filled_ || b.x0 != foot_.x0 || b.x1 != foot_.x1 || b.y0 != foot_.y0 || b.y1 != foot_.y1) {
      refill(b);
    }
    for (const std::uint32_t i : under_) {
      const Item& it = w_.item(i);
      if (it.stored.z < b.z1 && b.z0 < it.z1) return i;
    }
    return std::nullopt;
  }

 private:
  void refill(const WorldBox& b) {
    const search::WorldRect rect = search::footprint_of(b);
    const search::CellRange r = search::cells_of(rect);
    if (!filled_ || r != cells_) {
      solid_ = search::CellQuery(w_, rect, [&](std::uint32_t i, const Item& it) {
                 return i != own_ && is_solid(it) && !ignore_.has(i);
               }).collect();
      cells_ = r;
    }
    under_.clear();
    for (const std::uint32_t i : solid_) {
      if (foot_overlaps(w_.item(i), b)) under_.push_back(i);
    }
    foot_ = b;
    filled_ = true;
  }

  const World& w_;
  std::uint32_t own_;
  PassedOver ignore_;
  std::vector<std::uint32_t> solid_;  // under the cells
  std::vector<std::uint32_t> under_;  // of those, under the footprint
  search::CellRange cells_;
  WorldBox foot_;
  bool filled_ = false;
};

// The box blocked_span tests for the shape moving from z2 to p.z, from the
// shape's box placed at the origin.
WorldBox span_box(const WorldBox& origin, WorldPoint p, std::int32_t z2) {
  return {world::wrapping_add(p.x, origin.x0),
          world::wrapping_add(p.y, origin.y0),
          std::min(p.z, z2),
          p.x,
          p.y,
          world::wrapping_add(std::max(p.z, z2), origin.z1)};
}

// The records resting on the item that a lift takes along: all but the
// shapes that never go (shape flag bit 0), in search order.
std::vector<std::uint32_t> carried_by(const World& w, const WorldData& data, ItemNumber item) {
  std::vector<ItemNumber> above;
  actors::touching(w, item, true, false, false, above);
  std::vector<std::uint32_t> out;
  for (const ItemNumber n : above) {
    const auto index = world::index_of(w, n);
    if (index && !(data.info(w.item(*index).stored.shape).flags & shapeflag::kRoofMap)) {
      out.push_back(*index);
    }
  }
  return out;
}

// Puts the hidden carried items back in turn, each `shift` higher, or where
// it was when a solid item (one put back before it among them) is in the way
// there; answers those that stayed where they were. Each is tested where
// blocked_at would test it.
std::vector<ItemNumber> put_carried_back(World& w, const WorldData& data,
                                         std::span<const std::uint32_t> carried,
                                         std::int64_t shift) {
  std::vector<WorldBox> boxes;
  for (const std::uint32_t c : carried) {
    const StoredItem& s = w.item(c).stored;
    boxes.push_back(shape_box(w, data, s.shape, {s.x, s.y, clamp32(s.z + shift)}, c));
  }
  CarriedBlocks blocks(w, carried, boxes);
  std::vector<ItemNumber> stayed;
  for (std::size_t k = 0; k < carried.size(); ++k) {
    const StoredItem s = w.item(carried[k]).stored;
    const ItemNumber n = w.numbers()[carried[k]];
    const bool blocked = blocks.blocked(w, k, boxes[k]);
    world::place_in_world(w, data, n, s.x, s.y, blocked ? s.z : clamp32(s.z + shift));
    if (blocked) stayed.push_back(n);
    blocks.placed(k, w.item(carried[k]).box());
  }
  return stayed;
}

}  // namespace

std::int64_t sweep_steps(WorldPoint from, WorldPoint to) {
  const std::int64_t n =
      std::max({std::abs(std::int64_t{to.x} - from.x), std::abs(std::int64_t{to.y} - from.y),
                std::abs(std::int64_t{to.z} - from.z)});
  return std::clamp<std::int64_t>((n + kSweepStep - 1) / kSweepStep, 1, kMaxSweepSteps);
}

Trace drop_position(const World& w, const WorldData& data, std::uint32_t shape, std::uint32_t own,
                    WorldPoint from, WorldPoint to, std::span<const std::uint32_t> ignore) {
  const Stop stop{w, data, shape, own, ignore};
  StepCells cells(w, own, ignore);
  const WorldBox origin = shape_box(w, data, shape, {0, 0, 0}, own);
  const std::int64_t steps = sweep_steps(from, to);
  AxisSteps xs(from.x, to.x, steps), ys(from.y, to.y, steps), zs(from.z, to.z, steps);
  WorldPoint prev = from;
  for (std::int64_t i = 1; i <= steps; ++i) {
    const WorldPoint p{xs.next(), ys.next(), zs.next()};
    const auto blocker = cells.first(span_box(origin, p, prev.z));
    if (!blocker) {
      prev = p;
      continue;
    }
    const std::uint8_t axes = stop.axes(prev, p);
    std::int32_t z = prev.z;
    if (to.z < from.z && (axes & axis::kZ)) z = stop.landing(prev, p, *blocker);
    return {{prev.x, prev.y, z}, blocker, axes};
  }
  return {to, std::nullopt, 0};
}

MoveAlong move_along(World& w, const WorldData& data, ItemNumber item, WorldPoint target) {
  const auto own = world::index_of(w, item);
  if (!own) return {};
  StoredItem s = w.item(*own).stored;
  const WorldBox b = w.item(*own).box();
  const std::vector<std::uint32_t> ignore =
      search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t i, const Item& it) {
        return overlaps_box(i, it, b, *own);
      }).collect();
  const Trace trace = drop_position(w, data, s.shape, *own, {s.x, s.y, s.z}, target, ignore);
  s.x = trace.end.x;
  s.y = trace.end.y;
  s.z = trace.end.z;
  world::replace_record(w, data, *own, s);
  if (!trace.hit) return {};
  return {true, w.numbers()[*trace.hit], trace.axes};
}

CheckedMove move_checked(World& w, const WorldData& data, ItemNumber item, std::int32_t dz) {
  if (dz == 0) return {true, {}};
  const auto own = world::index_of(w, item);
  if (!own) return {};
  const std::vector<std::uint32_t> carried = carried_by(w, data, item);
  // Off the map, they neither block nor hold up the move.
  for (const std::uint32_t c : carried) world::set_off_map(w, w.numbers()[c], true);

  const StoredItem before = w.item(*own).stored;
  const MoveAlong move =
      move_along(w, data, item, {before.x, before.y, clamp32(std::int64_t{before.z} + dz)});
  const std::int64_t shift = std::int64_t{w.item(*own).stored.z} - before.z;
  std::vector<ItemNumber> left = put_carried_back(w, data, carried, shift);
  if (dz > 0) left.clear();
  return {!move.hit, std::move(left)};
}

}  // namespace collision
