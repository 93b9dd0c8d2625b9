/*
 * Makes a creature under a free NPC number. The first free number is cleared out of the Worlds
 * that still hold it, a new record is put into the current World, and fresh stats replace those of
 * the number's earlier holder. The direction and the stats draw on the World's random numbers, so
 * the order of the draws decides what a given random state yields.
 */
#include "tqengine/src/spawn/creatures.hpp"

#include "tqengine/src/game/maps.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/npc_queries.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/trees.hpp"

namespace spawn {

namespace {

constexpr std::uint16_t kCreatureFlags = 0x00C2;
constexpr std::uint64_t kStandAction = 2;
// These two stand for a shape that has no creature type.
constexpr std::int16_t kBareHitPoints = 1;
constexpr std::uint8_t kBareDexterity = 10;

// A World without the number is left alone, so the caller can run this over each one.
void discard_number(World& w, ItemNumber n) {
  if (world::find(w, n) == nullptr) return;
  world::take_item_tree(w, n);
  world::remove_item(w, n);
}

// A shape without a standing step for this direction gets frame 0.
std::uint32_t standing_frame(const Game& g, std::uint16_t shape, std::uint8_t direction) {
  const auto step = world::anim_step(g.data->anim, shape, kStandAction, direction, 0);
  return step ? step->frame : 0;
}

// low + r mod (max(high - low, 0) + 1): a type whose high is below its low
// gives exactly its low.
template <class T>
T draw_between(Game& g, T low, T high) {
  const std::uint32_t span = high > low ? static_cast<std::uint32_t>(high - low) + 1 : 1;
  // From 5 to 8 the span is 4 and the result 5, 6, 7 or 8; from 5 to 3 the span is 1 and the
  // result 5. A number is drawn even then.
  return static_cast<T>(low + g.world.rng.next() % span);
}

void fresh_stats(Game& g, ItemNumber n, std::uint16_t shape) {
  NpcStats s;
  s.hit_points = kBareHitPoints;
  s.dexterity = kBareDexterity;
  if (const combat::CreatureType* type = combat::creature_type(shape)) {
    s.hit_points =
        static_cast<std::int16_t>(draw_between(g, type->hit_points_low, type->hit_points_high));
    s.dexterity = draw_between(g, type->dexterity_low, type->dexterity_high);
    // One byte holds both sides: 0x21 gives alignment 1 and enemy alignment 2.
    s.alignment = type->alignments & 0x0F;
    s.enemy_alignment = static_cast<std::uint8_t>(type->alignments >> 4);
  }
  // The whole entry is replaced; a number past the table's end gets no stats.
  if (n < g.npc_stats.size()) g.npc_stats[n] = s;
}

}  // namespace

std::vector<std::uint16_t> free_npc_numbers(const Game& g) {
  // Free: a discarded temporary creature wherever a World holds it, else by
  // its object-cache entry.
  const GameWorlds worlds = game::maps::worlds_of(g);
  return world::npcs_marked_everywhere(worlds);
}

Made create_creature(Game& g, std::uint16_t shape, WorldPoint p,
                     std::optional<std::uint8_t> direction) {
  const std::vector<std::uint16_t> numbers = free_npc_numbers(g);
  // This comes before anything is removed or drawn, so a failed call leaves the Game as it was.
  if (numbers.empty()) return {};
  const ItemNumber n = numbers.front();
  // The maps left are cleared too, or the number could stand in two Worlds at once.
  for (auto& [map, w] : g.maps.left) discard_number(w, n);
  discard_number(g.world, n);

  // A given direction is cut to 0 to 7, so 9 becomes 1; only a missing one costs a random draw.
  const auto dir = static_cast<std::uint8_t>(direction ? *direction & 7 : g.world.rng.next() & 7);
  // The npc field takes the whole number, while npc_array and map_array keep the low byte alone:
  // number 300 leaves 44 there.
  const StoredItem record{.x = p.x,
                          .y = p.y,
                          .z = p.z,
                          .shape = shape,
                          .frame = standing_frame(g, shape, dir),
                          .flags = kCreatureFlags,
                          .quality = 0,
                          .npc = n,
                          .link = 0,
                          .npc_array = static_cast<std::uint8_t>(n),
                          .map_array = static_cast<std::uint8_t>(g.world.map())};
  // A number once removed here keeps its tombstone; the NPC comes back over
  // it rather than beside it.
  if (g.world.number_map().raw(n) != NumberMap::kNone)
    world::revive_npc(g.world, *g.world_data, n, record);
  else
    world::insert_item(g.world, *g.world_data, record, n, true);
  world::set_off_map(g.world, n, false);
  fresh_stats(g, n, shape);
  return {true, n};
}

}  // namespace spawn
