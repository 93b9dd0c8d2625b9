#include "tqengine/src/items/reach.hpp"

#include <algorithm>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/search.hpp"

namespace items {

namespace {

// Where an item is judged: the Avatar carrying it, or the outermost
// container lying on the map (null when that is gone or off the map).
struct Judged {
  bool carried = false;
  ItemNumber number = 0;
  const Item* lying = nullptr;
};

Judged judged_at(const World& w, ItemNumber n) {
  const ItemNumber top = world::outermost_container(w, n);
  if (top == kAvatar) return {.carried = true, .number = top};
  const Item* found = world::find(w, top);
  return {.number = top, .lying = found != nullptr && found->off_map == 0 ? found : nullptr};
}

// Positions come from files and scripts: distances in 64 bits.
std::int64_t distance(std::int32_t a, std::int32_t b) {
  const std::int64_t d = std::int64_t{a} - b;
  return d < 0 ? -d : d;
}

}  // namespace

bool can_reach(const Game& g, ItemNumber n) {
  const Judged at = judged_at(g.world, n);
  if (at.carried) return world::find(g.world, n) != nullptr;
  if (at.lying == nullptr) return false;
  return world::can_reach(g.world, kAvatar, at.number, kReachRange);
}

bool within_reach(const Game& g, ItemNumber n, std::int32_t horizontal, std::int32_t vertical) {
  const Judged at = judged_at(g.world, n);
  if (at.carried) return world::find(g.world, n) != nullptr;
  const Item* avatar = world::find(g.world, kAvatar);
  if (at.lying == nullptr || avatar == nullptr) return false;
  const StoredItem& a = avatar->stored;
  const StoredItem& p = at.lying->stored;
  const std::int64_t across = std::max(distance(a.x, p.x), distance(a.y, p.y));
  return across <= horizontal && distance(a.z, p.z) <= vertical;
}

}  // namespace items
