/*
 * Launches an item from the Avatar toward a point blurred by a random offset. The snapshot's
 * neighbours are dealt with first, then the item is placed at the throw's start, and the arc
 * computed from there is handed on as a moving item. The move's bookkeeping is done here, so
 * drop_part skips after_move for a thrown part.
 */
#include "tqengine/src/items/throw.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/items/throw_start.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/throw_arc.hpp"

namespace items {

namespace {

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An offset in -spread .. spread from one draw of the World's generator.
std::int64_t offset(World& w, std::int32_t spread) {
  const std::uint32_t r = w.rng.next();
  // A spread of 20 takes the remainder by 41, 0 to 40, and shifts it to -20 to 20.
  return static_cast<std::int64_t>(r % (2u * static_cast<std::uint32_t>(spread) + 1u)) - spread;
}

}  // namespace

std::int32_t aim_spread(const Game& g) {
  const std::int32_t dexterity =
      g.npc_stats.size() < 2 ? kDefaultDexterity : g.npc_stats[kAvatar].dexterity;
  // Dexterity 10 gives 120 - 40 = 80; from 25 upward the minimum of 20 holds.
  return std::max(kSpreadBase - kSpreadPerDexterity * dexterity, kMinSpread);
}

void throw_item(Game& g, ItemNumber item, WorldPoint target, const MoveSnapshot& before) {
  for (const ItemNumber t : before.touching) game::call_event(g, t, kReleaseEvent);
  let_resting_fall(g, before);
  const auto start = throw_start(g, item, target.x, target.y);
  if (!start) return;
  const WorldPoint from{start->x, start->y, start->z};
  world::place_in_world(g.world, *g.world_data, item, from.x, from.y, from.z);
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return;
  StoredItem s = it->stored;
  // Cleared before "justMoved" is called, so that event starts on the updated record.
  s.flags = static_cast<std::uint16_t>(s.flags & ~kSequenceFlags);
  world::set_record_of(g.world, *g.world_data, item, s);
  game::call_event(g, item, kJustMovedEvent);

  const std::int32_t spread = aim_spread(g);
  const std::int64_t ox = offset(g.world, spread);
  const std::int64_t oy = offset(g.world, spread);
  // The sums are 64-bit, so a target near the 32-bit limits is clamped instead of overflowing.
  const WorldPoint aimed{clamp32(target.x + ox), clamp32(target.y + oy), target.z};
  face_target(g, target);
  const ThrowArc arc = throw_arc(from, aimed, start->speed, kMoveGravity);
  game::push_item(g, item, {arc.vx, arc.vy, arc.vz}, kMoveGravity, std::nullopt);
}

}  // namespace items
