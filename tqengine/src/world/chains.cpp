/*
 * Follows holder links upward one number at a time, with a small test on the holder kind deciding
 * how far each question goes. The box query builds on this: it takes the item's own extents and
 * shifts them to where its outermost container stands.
 */
#include "tqengine/src/world/chains.hpp"

namespace world {

namespace {

template <class Continues>
ItemNumber walk_up(const World& w, ItemNumber item, Continues continues) {
  ItemNumber at = item;
  // The step limit also ends a walk whose links form a loop.
  for (int step = 0; step < kMaxChainSteps; ++step) {
    const Item* found = find(w, at);
    // An absent starting number is returned unchanged, so callers must still look up the answer.
    if (!found || !continues(found->holder.kind)) break;
    at = found->holder.parent;
  }
  return at;
}

}  // namespace

ItemHolder holder_of(const World& w, ItemNumber item) {
  const Item* found = find(w, item);
  return found ? found->holder : ItemHolder{};
}

ItemNumber root_holder(const World& w, ItemNumber item) {
  return walk_up(w, item, [](std::uint16_t kind) { return kind != holder::kWorld; });
}

ItemNumber outermost_container(const World& w, ItemNumber item) {
  return walk_up(w, item, [](std::uint16_t kind) { return kind == holder::kContainer; });
}

bool is_off_map(const World& w, ItemNumber item) {
  const Item* found = find(w, item);
  return found && found->off_map;
}

std::optional<WorldBox> box_in_world(const World& w, ItemNumber n) {
  const Item* item = find(w, n);
  if (!item) return std::nullopt;
  const Item* root = find(w, outermost_container(w, n));
  if (!root) return std::nullopt;
  const StoredItem& s = item->stored;
  const StoredItem& o = root->stored;
  // Sizes are at most a few hundred units; wrap rather than overflow on
  // positions that scripts pushed to the ends of the range.
  auto at = [](std::int32_t a, std::int32_t b, std::int32_t c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b) +
                                     static_cast<std::uint32_t>(c));
  };
  // An item at x 100 with x0 68, in a container at x 500, gets 68 - 100 + 500 = 468 as its low x.
  return WorldBox{at(item->x0, s.x, o.x), at(item->y0, s.y, o.y), o.z, o.x, o.y,
                  at(item->z1, s.z, o.z)};
}

}  // namespace world
