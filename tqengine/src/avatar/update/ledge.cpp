/*
 * Turns a falling Avatar's successful catch of a ledge into the end of its flight.
 */
#include "tqengine/src/avatar/update/ledge.hpp"

#include "tqengine/src/avatar/acts/reactions.hpp"
#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/game/moving_items.hpp"

namespace avatar {

void catch_ledge(Game& g) {
  if (g.flags.avatar_dead != 0 || !g.avatar) return;
  if (!game::moving_items::contains(g.moving_items, acts::kAvatar)) return;
  // A failed try leaves the flight running, so a later call can try again.
  if (acts::catch_ledge(*g.avatar, {*g.data, *g.world_data}, g.world)) {
    game::moving_items::stop(g, acts::kAvatar);
  }
}

}  // namespace avatar
