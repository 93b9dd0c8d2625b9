#include "tqengine/src/world/touching.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/order.hpp"
#include "tqengine/src/world/stack_index.hpp"

namespace collision {

namespace {

// Visits the cells a box's footprint is filed in, which a cell walk under
// any footprint it overlaps visits too. Shape sizes keep a footprint within
// 33 cells a side, which the walk visits one by one; one that wraps past the
// 32-bit range is filed nowhere.
template <class F>
void each_cell_under(const World& w, const WorldBox& b, F f) {
  search::detail::walk_cells(w.cells(), search::cells_of(search::footprint_of(b)), [&](MapCell c) {
    f(c);
    return true;
  });
}

// overlaps_or_supports between two boxes, the first of a live item.
bool touched(const WorldBox& o, const WorldBox& b) {
  return boxes_meet(o, b) || (feet_meet(o, b) && o.z1 == b.z0);
}

// Whether the item lies now as the list saw it, so that the cells answer
// for it as they did then.
bool kept_place(const World& w, const Settling& s) {
  const auto index = world::index_of(w, s.number);
  if (!index || *index != s.record) return false;
  const Item& it = w.item(*index);
  const bool in_world = it.holder.kind == holder::kWorld && !it.off_map;
  return in_world == (s.in_world != 0) && it.egg == s.egg && (!in_world || it.box() == s.box);
}

}  // namespace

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
  // A crowd's list goes through a bitmap of the records rather than a sort.
  search::unique_ascending(found, w.items().size());
  return search::numbers_of(w, found);
}

std::uint64_t touching_work(const World& w, const WorldBox& box) {
  std::uint64_t work = 0;
  each_cell_under(w, box,
                  [&](MapCell c) { work += world::kCellWork * (1 + w.cells().at(c).size()); });
  return work;
}

std::vector<Settling> settle_list(const World& w, const std::vector<ItemNumber>& items) {
  std::vector<Settling> out;
  out.reserve(items.size());
  for (const ItemNumber n : items) {
    const auto index = world::index_of(w, n);
    if (!index) continue;
    const Item& it = w.item(*index);
    if (it.off_map) continue;
    const std::uint8_t in_world = it.holder.kind == holder::kWorld ? 1 : 0;
    out.push_back({it.stored.x, it.stored.y, it.stored.z, n, *index, it.box(), in_world, it.egg});
  }
  return out;
}

TouchedBefore::TouchedBefore(const World& w, const std::vector<Settling>& list)
    : w_(w), list_(list), moved_((w.items().size() + 63) / 64) {
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Settling& s = list[k];
    if (kept_place(w, s)) continue;
    moved_[s.record / 64] |= std::uint64_t{1} << (s.record % 64);
    if (s.in_world == 0 || s.egg != 0) continue;  // never among what an item touches
    each_cell_under(w, s.box, [&](MapCell c) {
      cells_.emplace_back(cell_key(c), static_cast<std::uint32_t>(k));
    });
  }
  std::sort(cells_.begin(), cells_.end());
  w.walked += world::kCellWork * (list.size() + cells_.size());
}

std::vector<ItemNumber> TouchedBefore::of(const Settling& s) const {
  if (s.in_world == 0) return {};
  auto moved = [&](std::uint32_t i) {
    return i / 64 < moved_.size() && (moved_[i / 64] >> (i % 64) & 1) != 0;
  };
  std::vector<std::uint32_t> found =
      search::CellQuery(w_, search::footprint_of(s.box), [&](std::uint32_t i, const Item& it) {
        return overlaps_or_supports(i, it, s.record, s.box) && !moved(i);
      }).collect();
  std::uint64_t looked = 0;
  each_cell_under(w_, s.box, [&](MapCell c) {
    const std::uint64_t key = cell_key(c);
    auto at = std::lower_bound(cells_.begin(), cells_.end(), std::pair{key, std::uint32_t{0}});
    for (; at != cells_.end() && at->first == key; ++at) {
      ++looked;
      const Settling& o = list_[at->second];
      if (o.record != s.record && touched(o.box, s.box)) found.push_back(o.record);
    }
  });
  w_.walked += world::kCellWork * looked;
  search::unique_ascending(found, w_.items().size());
  return search::numbers_of(w_, found);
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

// Walks that have looked at this much for each record of the World go on
// with an index of it: making one costs about as much.
constexpr std::uint64_t kWorkBeforeIndex = 16 * world::kCellWork;
// A walk costs a few instructions' time to start whatever it finds: the
// item's place, its lists, the walk's own records.
constexpr std::uint64_t kWalkStartWork = 8 * world::kCellWork;

// Appends the records in the cells under the box that rest on it or hold
// it up (repeats kept), but those `skip` names.
template <class Skip>
void stacked_in_cells(const World& w, const WorldBox& box, std::uint32_t own, bool on_top,
                      bool below, Skip skip, std::vector<std::uint32_t>& out) {
  search::CellQuery(w, search::footprint_of(box), [&](std::uint32_t i, const Item& it) {
    return !skip(i) && search::is_stacked_with(i, it, own, box, on_top, below);
  }).each([&](std::uint32_t i) {
    out.push_back(i);
    return true;
  });
}

// The records from `from` on in search order, the sort charged as a walk.
void put_in_search_order(const World& w, std::vector<std::uint32_t>& records, std::size_t from,
                         search::OrderKeys& keys) {
  const std::size_t sorted = search::records_in_order(w, records, from, keys);
  w.walked += world::kCellWork * sorted * std::bit_width(sorted);
}

// One item whose stacked neighbours are being appended. Its candidates lie
// in the walk's list of them from `begin` to the list's end, above those of
// the levels below it.
struct Level {
  std::size_t begin = 0;
  WorldBox box;
  bool on_top = false;
  bool below = false;
  std::size_t next = 0;  // in the walk's list
  int stage = 0;         // 0: follow upward, 1: follow downward, 2: append
  WorldBox next_box;     // of the next candidate, read at stage 0
};

// The levels of one walk. An item is taken as its level's candidate and
// never offered again. Following a stack only upward (or only downward)
// meets ever higher (lower) faces, since only items with a height are
// followed; the candidates of the levels open at once thus never share an
// item, and taking an item when its level opens gives the list that taking
// it when it comes up would.
//
// A walk through a lattice opens a level for nearly every item it lists,
// most with a candidate or two: the levels share one list of candidates and
// one set of sort keys, so that opening one allocates nothing.
class Walk {
 public:
  Walk(const World& w, std::uint64_t index_after)
      : w_(w), taken_(w.items().size()), start_(w.walked), index_after_(index_after) {}

  std::optional<Level> first(ItemNumber item, bool on_top, bool below) {
    const auto box = world::box_in_world(w_, item);
    const auto index = world::index_of(w_, item);
    if (!box || !index) return std::nullopt;
    first_ = *index;
    return level(*index, *box, on_top, below);
  }
  // A candidate lies in the world: its box is its own.
  Level level(std::uint32_t index, const WorldBox& box, bool on_top, bool below) {
    const Level l{candidates.size(), box, on_top, below, candidates.size(), 0, {}};
    if (stacks::StackIndex* ix = index_for(on_top, below)) {
      ix->take(w_, on_top ? box.z1 : box.z0, box, taken_, candidates);
    } else {
      stacked_in_cells(
          w_, box, index, on_top, below,
          [&](std::uint32_t i) { return i == first_ || taken_.has(i); }, candidates);
      for (std::size_t k = l.begin; k < candidates.size(); ++k) taken_.add(candidates[k]);
    }
    put_in_search_order(w_, candidates, l.begin, keys_);
    return l;
  }

  // The candidates of the open levels, the last level's last.
  std::vector<std::uint32_t> candidates;

 private:
  // Made once the walk's cell searches have cost index_after; a walk both
  // ways opens only its first level so.
  stacks::StackIndex* index_for(bool on_top, bool below) {
    if (on_top == below) return nullptr;
    std::optional<stacks::StackIndex>& ix = on_top ? above_ : under_;
    if (!ix && w_.walked - start_ >= index_after_) {
      // An item of no height may rest on itself.
      taken_.add(first_);
      ix.emplace(w_, on_top ? stacks::Face::kBottom : stacks::Face::kTop, taken_);
    }
    return ix ? &*ix : nullptr;
  }

  const World& w_;
  stacks::Taken taken_;
  search::OrderKeys keys_;
  std::uint32_t first_ = 0;  // the walk's own item, never taken
  std::uint64_t start_;
  std::uint64_t index_after_;
  std::optional<stacks::StackIndex> above_;
  std::optional<stacks::StackIndex> under_;
};

}  // namespace

void touching(const World& w, ItemNumber item, bool on_top, bool below, bool recursive,
              std::vector<ItemNumber>& out) {
  if (recursive) {
    stacked_walk(w, item, on_top, below, kWorkBeforeIndex * (w.items().size() + 1), out);
    return;
  }
  const auto box = world::box_in_world(w, item);
  const auto index = world::index_of(w, item);
  if (!box || !index) return;
  std::vector<std::uint32_t> found;
  stacked_in_cells(
      w, *box, *index, on_top, below, [](std::uint32_t) { return false; }, found);
  search::OrderKeys keys;
  put_in_search_order(w, found, 0, keys);
  for (const std::uint32_t i : found) out.push_back(w.numbers()[i]);
}

// Recursion follows a stack of items whose height comes from the data, so
// the levels are kept on a list of their own.
void stacked_walk(const World& w, ItemNumber item, bool on_top, bool below,
                  std::uint64_t index_after, std::vector<ItemNumber>& out) {
  w.walked += kWalkStartWork;
  Walk walk(w, index_after);
  std::vector<Level> levels;
  auto first = walk.first(item, on_top, below);
  if (!first || walk.candidates.empty()) return;
  levels.reserve(kMaxStackDepth);
  levels.push_back(*first);
  std::size_t appended = 0;
  while (!levels.empty() && appended < kMaxAppended) {
    Level& l = levels.back();
    if (l.next == walk.candidates.size()) {
      walk.candidates.resize(l.begin);
      levels.pop_back();
      continue;
    }
    const std::uint32_t m = walk.candidates[l.next];
    if (l.stage == 0) l.next_box = w.item(m).box();
    const WorldBox mbox = l.next_box;
    const int stage = l.stage++;
    const bool deeper_allowed = levels.size() < kMaxStackDepth;
    if (stage == 0 && deeper_allowed && l.on_top && mbox.z0 == l.box.z1 && mbox.z1 != l.box.z1) {
      levels.push_back(walk.level(m, mbox, true, false));
    } else if (stage == 1 && deeper_allowed && l.below && mbox.z1 == l.box.z0 &&
               mbox.z0 != l.box.z0) {
      levels.push_back(walk.level(m, mbox, false, true));
    } else if (stage == 2) {
      out.push_back(w.numbers()[m]);
      ++appended;
      ++l.next;
      l.stage = 0;
    }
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
