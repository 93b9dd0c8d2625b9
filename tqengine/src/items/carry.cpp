#include "tqengine/src/items/carry.hpp"

#include <algorithm>
#include <limits>

#include "tqengine/src/world/chains.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/measures.hpp"

namespace items {

namespace {

std::uint32_t saturate(std::uint64_t v) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t strength(const Game& g) {
  if (g.npc_stats.size() < 2) return kCarryStrength;
  return g.npc_stats[kAvatar].strength;
}

// Whatever the Avatar holds, or an item some actor holds otherwise than in
// a container, is already carried and weighs nothing new.
bool already_carried(const World& w, ItemNumber n) {
  const ItemNumber top = world::outermost_container(w, n);
  if (top == kAvatar) return true;
  const std::uint16_t kind = world::holder_of(w, top).kind;
  return kind != holder::kWorld && kind != holder::kContainer;
}

}  // namespace

Burden carried_weight(const Game& g) {
  // Summed wide: a hostile save may hold weights that overflow 32 bits.
  std::uint64_t total = 0;
  for (const ItemNumber c : contents::children(g.world, kAvatar)) {
    total += contents::weight(*g.world_data, g.world, c);
  }
  return {saturate(total), saturate(strength(g) * kCapacityPerStrength)};
}

Burden burden(const Game& g) {
  const Burden b = carried_weight(g);
  return {saturate((std::uint64_t{b.weight} + 9) / 10), b.capacity / 10};
}

Message too_heavy(const Game& g, ItemNumber item, ItemNumber holder) {
  if (item == kAvatar) return std::nullopt;
  if (holder != kAvatar && world::outermost_container(g.world, holder) != kAvatar) {
    return std::nullopt;
  }
  if (already_carried(g.world, item)) return std::nullopt;
  const Burden b = carried_weight(g);
  const std::uint64_t load =
      std::uint64_t{b.weight} + contents::weight(*g.world_data, g.world, item);
  if (load > b.capacity) return kTooHeavy;
  return std::nullopt;
}

}  // namespace items
