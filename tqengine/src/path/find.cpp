/*
 * Searches for a walk by expanding positions from a priority heap, each expansion trying the
 * action's steps in every direction under the collision rules. Nodes live in one growing vector
 * and refer to their parents by index, with the start at 0, so a goal is turned into steps by
 * walking the parents back and reversing. Visited drops positions close to ones already reached,
 * which keeps the search small. The containers belong to the thread and are emptied at the start
 * of each search, so two searches on one thread must not overlap.
 */
#include "tqengine/src/path/find.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/step_lists.hpp"
#include "tqengine/src/world/steps.hpp"

namespace path {

namespace {

// Positions closer than this (squared, in world units) to one already
// reached count as reached.
constexpr std::int64_t kNearSquared = 63;
// Charged for each eighth of a turn between a node's direction and its child's, so a full reversal
// costs 4 * 64 = 256.
constexpr std::uint32_t kTurnCost = 64;
constexpr float kLargestU32 = 4294967040.0f;  // the largest float below 2^32

// A position reached and how: the direction played from the parent and the number of steps, where
// frames 0 stands for the whole sequence. The cost so far is g, and half selects which step
// sequence follows.
struct Node {
  bool has_parent = false;
  std::uint64_t direction = 0;
  std::uint32_t parent = 0;
  std::uint64_t frames = 0;
  WorldPoint at;
  std::uint32_t g = 0;
  std::uint8_t half = 0;
};

// (priority, node index): the lowest priority first, then the oldest node.
using Entry = std::pair<std::uint32_t, std::uint32_t>;

// The negated test also sends NaN to 0. Both bounds are needed because casting a float outside the
// 32-bit range is undefined.
std::uint32_t truncate(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v > kLargestU32) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

// Adds in unsigned arithmetic and keeps the low 32 bits, so 2147483647 plus 1 becomes -2147483648
// instead of overflowing a signed value.
std::int32_t wrap_add(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t chebyshev(const WorldPoint& p, std::int32_t tx, std::int32_t ty) {
  return std::max(std::abs(std::int64_t{p.x} - tx), std::abs(std::int64_t{p.y} - ty));
}

// Positions reached, bucketed in cells of 8 x 8 units: an open-addressed
// table of cells, each the head of a chain through the recorded positions.
// A search records at most two positions a direction of each expansion, so
// the table never fills; it is kept between searches and emptied by
// stepping its generation instead of clearing it.
class Visited {
 public:
  // Cells count as empty unless they carry the current generation. Fresh cells carry 0, so 0 is
  // never used for a search; when the counter wraps, the cells are wiped, or old stamps could
  // match again.
  void reset() {
    positions_.clear();
    if (++generation_ == 0) {
      std::fill(cells_.begin(), cells_.end(), Cell{});
      generation_ = 1;
    }
  }
  // The shift rounds down for negative positions too: x from -8 to -1 falls in cell -1 and 0 to 7
  // in cell 0, so no cell is wider than the others.
  void record(const WorldPoint& p) {
    Cell& c = slot(key(p.x >> 3, p.y >> 3));
    positions_.push_back({p, c.head});
    c.head = static_cast<std::int32_t>(positions_.size() - 1);
  }
  // The cell and its eight neighbours are enough, because close allows at most 7 units on an axis
  // and a cell is 8 wide. From x 15 in cell 1 the reach is 8 to 22, cells 1 and 2.
  bool near(const WorldPoint& p) const {
    const std::int32_t cx = p.x >> 3, cy = p.y >> 3;
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      for (std::int32_t dx = -1; dx <= 1; ++dx) {
        for (std::int32_t i = head(key(cx + dx, cy + dy)); i >= 0; i = positions_[i].next)
          if (close(p, positions_[i].at)) return true;
      }
    }
    return false;
  }

 private:
  // The start plus two positions for each of 8 directions in 300 expansions: 4801. Staying below
  // the 8192 cells guarantees an empty cell, which is what ends the probing in slot and head.
  static constexpr std::size_t kMaxRecords = 2 * 8 * std::size_t{kMaxExpansions} + 1;
  static constexpr std::size_t kCells = 8192;  // a power of two above kMaxRecords
  static_assert(kCells > kMaxRecords);
  struct Cell {
    std::uint64_t key = 0;
    std::uint32_t generation = 0;
    std::int32_t head = -1;
  };
  struct Recorded {
    WorldPoint at;
    std::int32_t next;
  };

  static std::uint64_t key(std::int32_t cx, std::int32_t cy) {
    return std::uint64_t{static_cast<std::uint32_t>(cx)} << 32 | static_cast<std::uint32_t>(cy);
  }
  // Keeps 13 bits from the upper part of the product, where neighbouring cells are spread apart;
  // the mask needs kCells to be a power of two.
  static std::size_t hash(std::uint64_t k) {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 40) & (kCells - 1);
  }
  Cell& slot(std::uint64_t k) {
    // Linear probing. Cells are not freed within a generation, so the first stale cell proves the
    // key absent and can be claimed for it.
    for (std::size_t i = hash(k);; i = (i + 1) & (kCells - 1)) {
      Cell& c = cells_[i];
      if (c.generation != generation_) {
        c = {k, generation_, -1};
        return c;
      }
      if (c.key == k) return c;
    }
  }
  std::int32_t head(std::uint64_t k) const {
    for (std::size_t i = hash(k);; i = (i + 1) & (kCells - 1)) {
      const Cell& c = cells_[i];
      if (c.generation != generation_) return -1;
      if (c.key == k) return c.head;
    }
  }
  // A difference of 8 alone squares to 64, over the limit, so the axis test loses nothing and
  // keeps the squares small. Offsets 7, 3, 2 give 62 and are close; 7, 3, 3 give 67 and are not.
  static bool close(const WorldPoint& p, const WorldPoint& q) {
    const std::int64_t dx = std::int64_t{p.x} - q.x, dy = std::int64_t{p.y} - q.y;
    const std::int64_t dz = std::int64_t{p.z} - q.z;
    if (std::abs(dz) > 7 || std::abs(dx) > 7 || std::abs(dy) > 7) return false;
    return dx * dx + dy * dy + dz * dz <= kNearSquared;
  }

  std::vector<Cell> cells_ = std::vector<Cell>(kCells);
  std::vector<Recorded> positions_;
  std::uint32_t generation_ = 0;
};

// The containers of a search, kept between searches of a thread so that a
// search allocates nothing once they have grown.
struct Scratch {
  std::vector<Node> nodes;
  std::vector<Entry> open;  // a min-heap under std::greater
  Visited visited;
};

// The state of one call to find. It borrows the world, the action and the thread's containers, so
// it must not outlive that call.
struct Search {
  const World& w;
  const AnimAction& act;
  ItemNumber actor;
  std::uint64_t action;
  std::int32_t tx, ty, tolerance;
  bool actors_block;
  std::uint64_t last;
  std::vector<Node>& nodes;
  std::vector<Entry>& open;
  Visited& visited;

  void push(Entry e) {
    open.push_back(e);
    std::push_heap(open.begin(), open.end(), std::greater<>{});
  }
  std::uint32_t pop() {
    std::pop_heap(open.begin(), open.end(), std::greater<>{});
    const std::uint32_t index = open.back().second;
    open.pop_back();
    return index;
  }

  // The node n must not be a reference into nodes, as the push_back below may move them. Callers
  // pass a copy.
  void add_child(const Node& n, std::uint32_t parent, const WorldPoint& p, std::uint64_t dir,
                 std::uint64_t frames, std::uint8_t half) {
    // The start has no parent, so the first step turns for free. Otherwise the shorter way round
    // counts: from direction 7 to 1 is 2 one way and 6 the other, which costs 128.
    std::uint32_t turn = 0;
    if (n.has_parent) {
      const std::uint64_t a = (dir - n.direction) & 7, b = (n.direction - dir) & 7;
      turn = kTurnCost * static_cast<std::uint32_t>(std::min(a, b));
    }
    const std::uint32_t g = n.g + straight(n.at, p) + turn;
    const std::uint32_t index = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back({true, dir, parent, frames, p, g, half});
    // A position within tolerance gets 0 and so comes out ahead of the rest. Elsewhere the
    // estimate weighs more than the cost: octile 100 and g 40 give 380. This pulls the search
    // toward the target, and the path found need not be the cheapest.
    const std::uint32_t priority =
        chebyshev(p, tx, ty) <= tolerance ? 0 : 3 * octile(p.x, p.y, tx, ty) + 2 * g;
    push({priority, index});
  }

  void expand_direction(std::uint32_t index, std::uint64_t dir);
  std::optional<FoundPath> run();
  FoundPath result(std::uint32_t goal) const;
};

void Search::expand_direction(std::uint32_t index, std::uint64_t dir) {
  const std::vector<AnimFrame>& entries = act.directions[dir];
  if (entries.empty()) return;
  const Node n = nodes[index];
  // The last argument tells whether the actor is already in this action: true after any step of
  // the search, and at the start when its last action was the same.
  const std::vector<std::uint64_t> steps =
      anim::step_sequence(act.flags, entries.size(), n.half, n.has_parent || last == action);
  const collision::DirectionStep unit = *collision::direction_step(dir);
  // First adds up where the steps would end without asking for collisions, so that a direction
  // leading to a reached position is dropped before the costly try_step calls. The range check
  // here also covers the indexing in the second loop.
  WorldPoint end = n.at;
  for (const std::uint64_t k : steps) {
    if (k >= entries.size()) return;
    const AnimFrame& e = entries[k];
    const std::int64_t advance = std::int64_t{collision::kAdvanceUnit} * e.advance;
    end.x = wrap_add(end.x, advance * unit.dx);
    end.y = wrap_add(end.y, advance * unit.dy);
    if (!(e.frame_flags & anim::kClimbingFlag)) end.z = wrap_add(end.z, e.z_offset);
  }
  if (visited.near(end)) return;
  // Tracks the point of the walk nearest the target. It has to be strictly nearer than the node
  // itself, or best_count stays 0 and no partial step is considered.
  std::uint32_t best = octile(n.at.x, n.at.y, tx, ty);
  std::uint64_t best_count = 0, walked = 0;
  WorldPoint best_at = n.at, at = n.at;
  for (const std::uint64_t k : steps) {
    const auto next = collision::try_step(w, actor, at, entries[k], dir, actors_block);
    if (!next) break;
    at = *next;
    ++walked;
    const std::uint32_t here = octile(at.x, at.y, tx, ty);
    if (here < best) {
      best = here;
      best_count = walked;
      best_at = at;
    }
  }
  const bool whole = walked == steps.size();
  const std::uint8_t flipped = n.half ^ static_cast<std::uint8_t>(act.flags & 1u);
  // The end is tested before it is recorded, since afterwards it would count as near itself. It is
  // recorded even when the walk was blocked and gives no node.
  if (whole && !visited.near(at)) add_child(n, index, at, dir, 0, flipped);
  visited.record(at);
  // The nearest point becomes a second child with its step count, unless it lies close to a
  // recorded position, which by now includes the end of this walk. A partial step leaves half
  // unflipped.
  if (best_count > 0 && (!whole || best_count < steps.size()) && !visited.near(best_at)) {
    add_child(n, index, best_at, dir, best_count, n.half);
    visited.record(best_at);
  }
}

std::optional<FoundPath> Search::run() {
  std::uint32_t expansions = 0;
  while (!open.empty()) {
    const std::uint32_t index = pop();
    if (chebyshev(nodes[index].at, tx, ty) <= tolerance) {
      // The actor already stands within tolerance, so there are no steps to return, and FoundPath
      // promises at least one.
      if (index == 0) return std::nullopt;
      return result(index);
    }
    // Counted after the goal test, so a goal popped after 300 expansions is still accepted.
    if (++expansions > kMaxExpansions) return std::nullopt;
    for (std::uint64_t dir = 0; dir < act.directions.size(); ++dir) expand_direction(index, dir);
  }
  return std::nullopt;
}

// Parents always come before their children, so the walk back ends at 0.
FoundPath Search::result(std::uint32_t goal) const {
  FoundPath found{{}, nodes[goal].at};
  for (std::uint32_t i = goal; i != 0; i = nodes[i].parent)
    found.steps.push_back({nodes[i].direction, nodes[i].frames});
  std::reverse(found.steps.begin(), found.steps.end());
  return found;
}

}  // namespace

// The shorter axis is walked diagonally and the remainder straight. For differences of 30 and 40
// that is 42.43 + 10, truncated to 52. Differences are taken in 64 bits because two 32-bit
// positions can lie further apart than 32 bits hold.
std::uint32_t octile(std::int32_t x, std::int32_t y, std::int32_t target_x, std::int32_t target_y) {
  const float ax = static_cast<float>(std::abs(std::int64_t{x} - target_x));
  const float ay = static_cast<float>(std::abs(std::int64_t{y} - target_y));
  // Separate statements, so that no multiply-add is fused.
  const float diagonal = std::min(ax, ay) * 1.4142135f;
  const float rest = std::fabs(ax - ay);
  const float sum = diagonal + rest;
  return truncate(sum);
}

std::uint32_t straight(WorldPoint a, WorldPoint b) {
  const float dx = static_cast<float>(std::int64_t{b.x} - a.x);
  const float dy = static_cast<float>(std::int64_t{b.y} - a.y);
  const float dz = static_cast<float>(std::int64_t{b.z} - a.z);
  const float xx = dx * dx, yy = dy * dy, zz = dz * dz;
  const float xy = xx + yy;
  const float sum = xy + zz;
  return truncate(std::sqrt(sum));
}

std::optional<FoundPath> find(const World& w, const actors::AnimData& d, ItemNumber actor,
                              std::uint64_t action, std::int32_t target_x, std::int32_t target_y,
                              std::int32_t tolerance, bool actors_block) {
  const Item* it = world::find(w, actor);
  if (!it) return std::nullopt;
  const AnimAction* act = anim::action(d.table, it->stored.shape, action);
  if (!act) return std::nullopt;
  const ActorState* state = world::find_actor(w, actor);
  thread_local Scratch scratch;
  scratch.nodes.clear();
  scratch.open.clear();
  scratch.visited.reset();
  Search s{w,
           *act,
           actor,
           action,
           target_x,
           target_y,
           tolerance,
           actors_block,
           actors::last_action(w, actor),
           scratch.nodes,
           scratch.open,
           scratch.visited};
  const WorldPoint start{it->stored.x, it->stored.y, it->stored.z};
  const std::uint8_t half = state && state->half_toggle ? 1 : 0;
  // The start must be the first node pushed: run and result both take index 0 for it.
  s.nodes.push_back({false, 0, 0, 0, start, 0, half});
  s.visited.record(start);
  s.push({0, 0});
  return s.run();
}

}  // namespace path
