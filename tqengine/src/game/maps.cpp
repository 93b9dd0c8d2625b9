/*
 * Files Worlds by their own map number in the table of maps left, hands them back out, and gathers
 * views of the game's item stores without copying them.
 */
#include "tqengine/src/game/maps.hpp"

#include <utility>

namespace game::maps {

void set_list(Maps& m, std::vector<std::uint16_t> list) { m.list = std::move(list); }

World& keep(Maps& m, World w) {
  // Read first, because the move below may empty w.
  const std::uint16_t map = w.map();
  return m.left.insert_or_assign(map, std::move(w)).first->second;
}

std::optional<World> take(Maps& m, std::uint16_t map) {
  auto node = m.left.extract(map);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

GameWorlds worlds_of(const Game& g) {
  const auto bytes_of = [](const std::optional<Bytes>& b) { return b ? ByteView(*b) : ByteView{}; };
  return GameWorlds{g.world, &g.maps.left, bytes_of(g.data->object_cache), bytes_of(g.data->npcs)};
}

}  // namespace game::maps
