/*
 * Reduces lists of item numbers to a count, a match or a shorter list, looking each number up in
 * the World as it goes. The functions change neither the World nor the caller's list, and those
 * that return numbers keep the order and any duplicates of the input. The filters share keep_if
 * and differ only in their test.
 */
#include "tqengine/src/world/folds.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"

namespace world {

namespace {

std::int64_t distance(std::int32_t a, std::int32_t b) {
  // Widened first, because the difference of two 32-bit coordinates may not fit in 32 bits.
  return std::llabs(std::int64_t{a} - std::int64_t{b});
}

template <class Keep>
std::vector<ItemNumber> keep_if(std::vector<ItemNumber> list, Keep keep) {
  std::erase_if(list, [&](ItemNumber n) { return !keep(n); });
  return list;
}

}  // namespace

std::uint32_t count_near(const World& w, NpcStatsTable stats, std::span<const ItemNumber> list,
                         std::uint32_t shape, WorldPoint p, std::int64_t range) {
  std::uint32_t count = 0;
  for (const ItemNumber n : list) {
    const Item* it = find(w, n);
    if (!it || it->stored.shape != shape || it->off_map) continue;
    // The largest axis distance decides, so the range is a cube: offsets of 3, -10 and 4 count at
    // range 10 but not at 9. A number listed twice is counted twice.
    const std::int64_t d = std::max(
        {distance(it->stored.x, p.x), distance(it->stored.y, p.y), distance(it->stored.z, p.z)});
    const NpcStats* s = stats_of(stats, n);
    if (d <= range && !(s && s->dead)) ++count;
  }
  return count;
}

std::vector<Bytes> byte_lists_of(std::span<const ItemNumber> list,
                                 const std::map<ItemNumber, Bytes>& lists) {
  std::vector<Bytes> out;
  out.reserve(list.size());
  for (const ItemNumber n : list) {
    const auto found = lists.find(n);
    // Numbers without an entry still get an empty list, so that result i belongs to list[i].
    out.push_back(found != lists.end() ? found->second : Bytes{});
  }
  return out;
}

ActorSplit split_actors(const World& w, std::span<const ItemNumber> list, ItemNumber excluded) {
  ActorSplit split;
  for (const ItemNumber n : list) {
    const Item* it = find(w, n);
    const bool actor = n != excluded && it && it->stored.npc != 0;
    (actor ? split.actors : split.others).push_back(n);
  }
  return split;
}

std::vector<ItemNumber> resting_on(const World& w, std::vector<ItemNumber> list,
                                   ItemNumber excluded, const WorldBox& b) {
  return keep_if(std::move(list), [&](ItemNumber n) {
    const Item* it = n >= kFirstItemNumber && n != excluded ? find(w, n) : nullptr;
    // An item's footprint runs from x0 to x and y0 to y. The strict comparisons leave out items
    // that only touch the box: one with x0 = 100 does not rest on a box whose x1 is 100.
    return it && it->stored.z == b.z1 && it->x0 < b.x1 && b.x0 < it->stored.x && it->y0 < b.y1 &&
           b.y0 < it->stored.y;
  });
}

std::vector<ItemNumber> in_view_area(const World& w, std::vector<ItemNumber> list,
                                     WorldPoint centre, ViewSize view) {
  const FastAreaSize size = fast_area_size(view);
  return keep_if(std::move(list), [&](ItemNumber n) {
    const Item* it = find(w, n);
    return it && in_area(it->stored.x, it->stored.y, centre.x, centre.y, size);
  });
}

std::vector<ItemNumber> without(std::vector<ItemNumber> list, std::span<const ItemNumber> other) {
  return keep_if(std::move(list), [&](ItemNumber n) {
    // Searches the other list once for each number, so the cost grows with the product of both
    // lengths.
    return std::find(other.begin(), other.end(), n) == other.end();
  });
}

std::optional<EventTarget> first_event_target(const World& w, NpcStatsTable stats,
                                              const ItemEventCheck& check,
                                              std::span<const ItemNumber> list, ItemNumber a,
                                              std::uint32_t mask, WorldPoint p) {
  for (const ItemNumber n : list) {
    // The check runs before the number is looked up, so it also sees numbers without stats or an
    // item. A mask of 0 matches nobody.
    if (!check(a, n)) continue;
    const NpcStats* s = stats_of(stats, n);
    if (!s || (s->alignment & mask) == 0) continue;
    const Item* it = find(w, n);
    if (!it) continue;
    // Height is ignored and no range applies: offsets of 5 and 12 report 12, and a nearer number
    // later in the list does not win.
    return EventTarget{n, std::max(distance(it->stored.x, p.x), distance(it->stored.y, p.y))};
  }
  return std::nullopt;
}

bool holds_shape_frame(const World& w, std::span<const ItemNumber> list, std::uint32_t shape,
                       std::uint32_t frame, int levels) {
  // Depth first over an explicit stack, as deep as a holder chain may reach,
  // so that a crafted nesting (or a loop of containers) cannot run away.
  std::vector<std::pair<ItemNumber, int>> pending;
  // Pushed in reverse so that the first listed number is popped first.
  for (auto n = list.rbegin(); n != list.rend(); ++n) pending.emplace_back(*n, 0);
  while (!pending.empty()) {
    const auto [n, depth] = pending.back();
    pending.pop_back();
    const Item* it = find(w, n);
    if (!it) continue;
    if (it->stored.shape == shape && it->stored.frame == frame) return true;
    // An item at the last level is still compared but not opened. With levels = 1 the listed items
    // are opened and their contents compared; with 0 only the listed items are. This bound is also
    // what ends a loop of containers, as visited numbers are not remembered.
    if (depth >= levels) continue;
    const std::vector<ItemNumber> inside = contents::children(w, n);
    for (auto c = inside.rbegin(); c != inside.rend(); ++c) pending.emplace_back(*c, depth + 1);
  }
  return false;
}

std::optional<ItemNumber> first_of_shape_289(const World& w, std::span<const ItemNumber> list) {
  constexpr std::uint32_t kShape = 289;
  for (const ItemNumber n : list) {
    const Item* it = find(w, n);
    if (it && it->stored.shape == kShape) return n;
  }
  return std::nullopt;
}

}  // namespace world
