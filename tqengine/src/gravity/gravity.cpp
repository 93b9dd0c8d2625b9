#include "tqengine/src/gravity/gravity.hpp"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "tqengine/src/game/avatar_moves.hpp"
#include "tqengine/src/gravity/bounce.hpp"
#include "tqengine/src/world/sweep.hpp"
#include "tqengine/src/world/touching.hpp"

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

// Whether a move to where the item stands is free: its box is its shape's
// (with a height), so that every solid item in the way overlaps it already
// and the move passes through. Such a move changes nothing, and an item
// hovering in a heap would walk the heap's cell twice to learn so.
bool stays_free(const World& w, const WorldData& data, ItemNumber item, const Item& it) {
  const auto own = world::index_of(w, item);
  const WorldPoint at{it.stored.x, it.stored.y, it.stored.z};
  return own && collision::shape_box(w, data, it.stored.shape, at, *own) == it.box();
}

// The item's box while it lies in the world on the map.
std::optional<WorldBox> lying_box(const World& w, ItemNumber item) {
  const Item* it = world::find(w, item);
  if (it == nullptr || it->off_map || it->holder.kind != holder::kWorld) return std::nullopt;
  return it->box();
}

bool same_cells(const WorldBox& a, const WorldBox& b) {
  return search::cells_of(search::footprint_of(a)) == search::cells_of(search::footprint_of(b));
}

// The work of the records stepped so far: the World's walks since the step
// began, and estimates of what the walk units do not count. A record's own
// handling; a sweep's sort of the items its box overlaps, which in a heap
// is the whole heap; and, for an item that moved, what the contact step
// will do for it: list what it touched before and touches now, and look
// each one up in the other list. The estimates follow what the cells under
// the item hold, so that one unit takes about the time of a unit of the
// walks.
class Meter {
 public:
  explicit Meter(const World& w) : w_(w), start_(w.walked) {}
  std::uint64_t spent() const { return w_.walked - start_ + extra_; }
  // After a record's step; `walked` is the World's walk count before it.
  void count(ItemNumber item, const std::optional<WorldBox>& before, std::uint64_t walked);

 private:
  static constexpr std::uint64_t kRecordWork = 16 * world::kCellWork;
  static constexpr std::uint64_t kStrikeWorkPerLook = 6;

  const World& w_;
  std::uint64_t start_;
  std::uint64_t extra_ = 0;
};

void Meter::count(ItemNumber item, const std::optional<WorldBox>& before, std::uint64_t walked) {
  extra_ += kRecordWork;
  if (!before) return;
  const std::uint64_t around = collision::touching_work(w_, *before);
  if (w_.walked != walked) extra_ += 3 * around * std::bit_width(around) / 2;
  const auto after = lying_box(w_, item);
  if (!after || *before == *after) return;
  // Most moves stay within their cells, whose lists hold as many as before.
  const std::uint64_t after_work =
      same_cells(*before, *after) ? around : collision::touching_work(w_, *after);
  extra_ += kStrikeWorkPerLook * (around + after_work);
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
  const collision::MoveAlong move = target == at && stays_free(w, *g.world_data, r.item, *it)
                                        ? collision::MoveAlong{}
                                        : collision::move_along(w, *g.world_data, r.item, target);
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
  step_within(list, g, out, std::numeric_limits<std::uint64_t>::max());
}

std::size_t step_within(std::vector<MovingItem>& list, Game& g, const StepReport& out,
                        std::uint64_t work) {
  Meter meter(g.world);
  bool stepped = false;
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i < list.size(); ++i) {
    if (list[i].stopped != 0) continue;
    if (stepped && meter.spent() >= work) break;
    stepped = true;
    const std::optional<WorldBox> before = lying_box(g.world, list[i].item);
    const std::uint64_t walked = g.world.walked;
    const bool goes_on = step(list[i], g, out);
    meter.count(list[i].item, before, walked);
    if (!goes_on) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  const std::size_t waiting = list.size() - i;
  if (waiting == 0) {
    list.resize(kept);
    return 0;
  }
  std::vector<MovingItem> next;
  next.reserve(waiting + kept);
  std::move(list.begin() + static_cast<std::ptrdiff_t>(i), list.end(), std::back_inserter(next));
  std::move(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept),
            std::back_inserter(next));
  list = std::move(next);
  return waiting;
}

}  // namespace gravity
