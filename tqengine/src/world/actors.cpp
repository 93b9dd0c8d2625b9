#include "tqengine/src/world/actors.hpp"

#include <utility>

#include "tqengine/src/world/order.hpp"
#include "tqengine/src/world/touching.hpp"
#include "tqengine/src/world/world.hpp"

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
