#include "tqengine/src/world/touching.hpp"

#include <optional>
#include <utility>

#include "tqengine/src/world/chains.hpp"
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
      search::CellQuery(w, {b.x0, b.x1, b.y0, b.y1}, [&](std::uint32_t i, const Item& other) {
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
      search::CellQuery(w, {box->x0, box->x1, box->y0, box->y1},
                        [&](std::uint32_t i, const Item& it) {
                          return search::is_stacked_with(i, it, *index, *box, on_top, below);
                        })
          .collect();
  return Level{search::numbers_in_order(w, found), *box, on_top, below};
}

}  // namespace

// Recursion follows a stack of items whose height comes from the data, so
// the levels are kept on a list of their own.
void touching(const World& w, ItemNumber item, bool on_top, bool below, bool recursive,
              std::vector<ItemNumber>& out) {
  std::vector<Level> levels;
  if (auto first = level_of(w, item, on_top, below)) levels.push_back(std::move(*first));
  std::size_t appended = 0;
  while (!levels.empty() && appended < kMaxAppended) {
    Level& l = levels.back();
    if (l.next == l.candidates.size()) {
      levels.pop_back();
      continue;
    }
    const ItemNumber m = l.candidates[l.next];
    const auto mbox = world::box_in_world(w, m);
    if (!mbox) {
      ++l.next;
      continue;
    }
    const int stage = l.stage++;
    std::optional<Level> deeper;
    if (stage == 0 && recursive && l.on_top && mbox->z0 == l.box.z1 && mbox->z1 != l.box.z1) {
      deeper = level_of(w, m, true, false);
    } else if (stage == 1 && recursive && l.below && mbox->z1 == l.box.z0 && mbox->z0 != l.box.z0) {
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

}  // namespace actors
