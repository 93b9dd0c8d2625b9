#include "tqengine/src/world/touching.hpp"

#include <optional>
#include <set>
#include <utility>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/order.hpp"

namespace collision {

bool overlaps_or_supports(std::uint32_t index, const Item& it, std::uint32_t queried,
                          const WorldBox& item_box) {
  return index != queried && is_live(it) && !it.egg && foot_overlaps(it, item_box) &&
         (box_overlaps(it, item_box) || it.z1 == item_box.z0);
}

std::vector<ItemNumber> touching_items(const World& w, ItemNumber item) {
  const auto own = world::index_of(w, item);
  if (!own) return {};
  const Item& it = w.item(*own);
  if (it.off_map || it.holder.kind != holder::kWorld) return {};
  const WorldBox b = it.box();
  std::vector<std::uint32_t> found =
      search::CellQuery(w, search::footprint_of(b), [&](std::uint32_t i, const Item& other) {
        return overlaps_or_supports(i, other, *own, b);
      }).collect();
  search::unique_ascending(found);
  return search::numbers_of(w, found);
}

std::vector<Settling> settle_list(const World& w, const std::vector<ItemNumber>& items) {
  std::vector<Settling> out;
  for (const ItemNumber n : items) {
    const Item* it = world::find(w, n);
    if (!it || it->off_map) continue;
    out.push_back({it->stored.x, it->stored.y, it->stored.z, n, touching_items(w, n)});
  }
  return out;
}

}  // namespace collision

namespace search {

bool in_square_awake(const Item& it, const WorldRect& r) {
  return r.x_lo <= it.stored.x && it.stored.x <= r.x_hi && r.y_lo <= it.stored.y &&
         it.stored.y <= r.y_hi && !(it.fast_area == 0 && it.from_glob == 1);
}

bool is_stacked_with(std::uint32_t index, const Item& it, std::uint32_t queried, const WorldBox& b,
                     bool on_top, bool below) {
  return index != queried && collision::foot_overlaps(it, b) &&
         ((on_top && it.stored.z == b.z1) || (below && it.z1 == b.z0));
}

}  // namespace search

namespace actors {

namespace {

// However items are stacked, one call appends no more than this: a lattice
// of items each resting on several others would otherwise be followed along
// every one of its exponentially many paths.
constexpr std::size_t kMaxAppended = kItemNumberCount;

// One item whose stacked neighbours are being appended.
struct Level {
  std::vector<ItemNumber> candidates;  // in search order
  WorldBox box;
  bool on_top = false;
  bool below = false;
  std::size_t next = 0;
  int stage = 0;  // 0: follow upward, 1: follow downward, 2: append
};

std::optional<Level> level_of(const World& w, ItemNumber item, bool on_top, bool below) {
  const auto box = world::box_in_world(w, item);
  const auto index = world::index_of(w, item);
  if (!box || !index) return std::nullopt;
  const std::vector<std::uint32_t> found =
      search::CellQuery(w, search::footprint_of(*box), [&](std::uint32_t i, const Item& it) {
        return search::is_stacked_with(i, it, *index, *box, on_top, below);
      }).collect();
  return Level{search::numbers_in_order(w, found), *box, on_top, below};
}

}  // namespace

// Recursion follows a stack of items whose height comes from the data, so
// the levels are kept on a list of their own.
void touching(const World& w, ItemNumber item, bool on_top, bool below, bool recursive,
              std::vector<ItemNumber>& out) {
  std::vector<Level> levels;
  if (auto first = level_of(w, item, on_top, below)) levels.push_back(std::move(*first));
  // Damaged data can stack items in loops or in lattices met along many
  // paths: each item is taken once.
  std::set<ItemNumber> seen{item};
  std::size_t appended = 0;
  while (!levels.empty() && appended < kMaxAppended) {
    Level& l = levels.back();
    if (l.next == l.candidates.size()) {
      levels.pop_back();
      continue;
    }
    const ItemNumber m = l.candidates[l.next];
    const auto mbox = world::box_in_world(w, m);
    if (!mbox || (l.stage == 0 && !seen.insert(m).second)) {
      ++l.next;
      continue;
    }
    const int stage = l.stage++;
    const bool deeper_allowed = recursive && levels.size() < kMaxStackDepth;
    std::optional<Level> deeper;
    if (stage == 0 && deeper_allowed && l.on_top && mbox->z0 == l.box.z1 && mbox->z1 != l.box.z1) {
      deeper = level_of(w, m, true, false);
    } else if (stage == 1 && deeper_allowed && l.below && mbox->z1 == l.box.z0 &&
               mbox->z0 != l.box.z0) {
      deeper = level_of(w, m, false, true);
    } else if (stage == 2) {
      out.push_back(m);
      ++appended;
      ++l.next;
      l.stage = 0;
    }
    if (deeper) levels.push_back(std::move(*deeper));
  }
}

std::vector<ItemNumber> nearby(const World& w, std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::int32_t extra_x, std::int32_t extra_y, bool with_contents) {
  const search::WorldRect rect{std::int64_t{x} - radius - extra_x, std::int64_t{x} + radius,
                               std::int64_t{y} - radius - extra_y, std::int64_t{y} + radius};
  const std::vector<ItemNumber> found =
      search::numbers_in_order(w, search::CellQuery(w, rect, [&](std::uint32_t, const Item& it) {
                                    return search::in_square_awake(it, rect);
                                  }).collect());
  if (!with_contents) return found;
  std::vector<ItemNumber> out;
  for (const ItemNumber n : found) {
    out.push_back(n);
    append_contents(w, n, out);
  }
  return out;
}

void append_contents(const World& w, ItemNumber item, std::vector<ItemNumber>& out) {
  struct Open {
    std::vector<ItemNumber> children;
    std::size_t next = 0;
  };
  // A containment loop from damaged data would otherwise never end.
  std::set<ItemNumber> seen{item};
  std::vector<Open> open{{contents::children(w, item), 0}};
  while (!open.empty()) {
    Open& o = open.back();
    if (o.next == o.children.size()) {
      open.pop_back();
      continue;
    }
    const ItemNumber child = o.children[o.next++];
    if (!seen.insert(child).second) continue;
    out.push_back(child);
    if (open.size() < kMaxStackDepth) open.push_back({contents::children(w, child), 0});
  }
}

}  // namespace actors
