/*
 * Makes a creature from an egg record in a fixed order: the room for it is checked first,
 * create_creature is asked next, and the activity starts last, under the number that came back, so
 * a failure at either earlier stage starts no activity.
 */
#include "tqengine/src/spawn/hatch.hpp"

#include "tqengine/src/path/wander.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace spawn {

namespace {

constexpr std::uint16_t kShapeMask = 0x7FF;
constexpr std::uint16_t kSolidInfo = 0x0002;
constexpr std::uint8_t kWanders = 0;
constexpr std::uint8_t kFights = 1;

bool solid_and_blocked(const Game& g, std::uint16_t shape, WorldPoint p) {
  const auto& infos = g.data->shape_info;
  if (shape >= infos.size() || (infos[shape].flags & kSolidInfo) == 0) return false;
  return collision::blocked_at(g.world, *g.world_data, shape, p, std::nullopt).blocked;
}

}  // namespace

Made hatch_monster(Game& g, const StoredItem& egg) {
  const auto shape = static_cast<std::uint16_t>(egg.quality & kShapeMask);
  if (shape == 0) return {};
  const WorldPoint p{egg.x, egg.y, egg.z};
  if (solid_and_blocked(g, shape, p)) return {};
  const Made made = create_creature(g, shape, p);
  if (!made.made) return made;
  // Only the low three bits choose: a map_array of 9 gives 1, and the creature fights.
  const auto activity = static_cast<std::uint8_t>(egg.map_array & 7);
  if (activity == kWanders) wander::start(g, made.number);
  if (activity == kFights) combat::set_in_combat(g.world, made.number, true);
  return made;
}

}  // namespace spawn
