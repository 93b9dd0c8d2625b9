/*
 * Tries the current World, then the maps left earlier, then the object cache, and stops at the
 * first that has the item.
 */
#include "tqengine/src/world/game_worlds.hpp"

#include "tqdata/src/objcache.hpp"
#include "tqengine/src/world/load.hpp"

namespace host {

std::optional<StoredItem> item_record(const GameWorlds& game, ItemNumber n) {
  if (const auto here = world::stored_record(game.current, n)) return here;
  if (const auto map = world::find_in_maps(game.left, n))
    return world::stored_record(game.left->at(*map), n);
  if (n < 2 || n >= kFirstItemNumber) return std::nullopt;
  const auto cached = map::npc_record(game.cache, game.npcs, n);
  if (!cached || cached->map == game.current.map()) return std::nullopt;
  // The left Worlds were searched above without finding the NPC, so its cached record is ignored.
  if (game.left && game.left->contains(cached->map)) return std::nullopt;
  return cached->item;
}

}  // namespace host
