/*
 * Works out how heavy and how bulky an item is once everything nested in it is counted. Weight is
 * a plain sum taken during one walk, while volume has to finish each nested item before its holder
 * can be settled. Both start from the per-shape data, scaled by the item's quality for the
 * quantity families. The volume functions also charge the lists they read to the World's walk
 * counter, even though the World is const.
 */
#include "tqengine/src/world/measures.hpp"

#include <algorithm>
#include <vector>

#include "tqengine/src/world/walk.hpp"

namespace contents {

namespace {

constexpr std::uint32_t kHeavyShape = 115;       // weighs 300 whatever its record says
constexpr std::uint32_t kWeightlessHolder = 79;  // its contents add nothing

// Rounds up by testing the remainder, since adding b - 1 first could wrap for a large a. A weight
// of 1 and a quality of 25 give 25 / 10, so 3.
std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

std::uint32_t own_weight(const WorldData& data, const StoredItem& s) {
  if (!data.has_info(s.shape)) return s.shape == kHeavyShape ? 300 : 0;
  const ShapeInfo& info = data.info(s.shape);
  const std::uint32_t w = info.weight;
  const std::uint32_t q = s.quality;
  if (info.family == family::kQuantity) return ceil_div(w * q, 10);
  if (info.family == family::kQuantityB) return w * q;
  return s.shape == kHeavyShape ? 300 : w * 10;
}

std::uint32_t own_volume(const WorldData& data, const Item& item) {
  const StoredItem& s = item.stored;
  // The flag is tested first, so a flagged item takes no room of its own whatever its family.
  if ((s.flags & itemflag::kNoVolume) || !data.has_info(s.shape)) return 0;
  const ShapeInfo& info = data.info(s.shape);
  const std::uint32_t v = info.volume;
  const std::uint32_t q = s.quality;
  switch (info.family) {
    case family::kQuantityB: return ceil_div(v * q, 10);
    case family::kContainer: return v == 0 ? 1 : v;
    case family::kQuantity: return ceil_div(v * q, 100);
    default: return v;
  }
}

}  // namespace

std::uint32_t weight(const WorldData& data, const World& w, ItemNumber item) {
  const Item* found = world::find(w, item);
  if (!found) return 0;
  std::uint32_t total = own_weight(data, found->stored);
  if (found->stored.shape == kWeightlessHolder) return total;
  world::walk_inside(w, item, [&](std::uint32_t index, std::uint32_t) {
    const StoredItem& s = w.item(index).stored;
    total += own_weight(data, s);
    return s.shape != kWeightlessHolder;
  });
  return total;
}

// An item counts as the larger of its own volume and the sum below it: a box of volume 5 holding
// items of 2 and 4 counts as 6, and holding only the 2 it counts as 5. An absent number starts
// with an own volume of 0.
std::uint32_t volume(const WorldData& data, const World& w, ItemNumber item) {
  // The larger-of rule needs each container's contents summed before its own
  // value is known: a post-order walk on an explicit stack.
  using Next = IndexList::const_iterator;
  struct Frame {
    std::uint32_t own;
    std::uint32_t sum;
    Next next;
    Next end;
  };
  auto frame = [&](ItemNumber n, std::uint32_t own) {
    const auto& list = w.contents().of(n);
    w.walked += world::kContentsWork * list.size();
    return Frame{own, 0, list.begin(), list.end()};
  };
  const Item* found = world::find(w, item);
  std::vector<Frame> stack{frame(item, found ? own_volume(data, *found) : 0)};
  std::size_t budget = w.items().size();
  while (true) {
    Frame& top = stack.back();
    if (top.next != top.end) {
      // The position moves on before the push, because push_back may reallocate the stack and
      // leave `top` dangling.
      const std::uint32_t child = *top.next++;
      const ItemNumber n = w.numbers()[child];
      // A holder loop comes back to the start; the budget ends anything else.
      if (n == item || budget == 0) continue;
      --budget;
      stack.push_back(frame(n, own_volume(data, w.item(child))));
      continue;
    }
    const std::uint32_t value = std::max(top.own, top.sum);
    stack.pop_back();
    if (stack.empty()) return value;
    stack.back().sum += value;
  }
}

std::uint32_t contents_volume(const WorldData& data, const World& w, ItemNumber item) {
  std::uint32_t sum = 0;
  const auto& list = w.contents().of(item);
  w.walked += world::kContentsWork * list.size();
  for (std::uint32_t index : list) sum += volume(data, w, w.numbers()[index]);
  return sum;
}

}  // namespace contents
