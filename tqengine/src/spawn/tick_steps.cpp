/*
 * Runs three steps of the tick, each returning true whatever it did. Revival counts its list down
 * and brings back those due that are still dead and on the map. The frame triggers take the
 * special steps held in the World and turn them into new young or explosions. The dead flag in
 * npc_stats ties the two together: a burst sets it, a revival clears it, and triggers of dead
 * actors are passed over. The last step renews the script machine's list of free NPC numbers.
 */
#include "tqengine/src/spawn/tick_steps.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/spawn/creatures.hpp"
#include "tqengine/src/timers/timers.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/search.hpp"

namespace spawn {

namespace {

constexpr std::uint16_t kWindowOpen = 0x0100;
constexpr std::uint64_t kRiseAction = 4;
constexpr std::uint64_t kSpawnAction = 7;
constexpr std::int32_t kSpawnStep = 32;
constexpr std::array<std::array<std::int32_t, 2>, 8> kSteps{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// A number past the end of the stats table counts as alive.
bool is_dead(const Game& g, ItemNumber n) { return n < g.npc_stats.size() && g.npc_stats[n].dead; }

// revive, spawn_young and burst_near_avatar use this result unchecked, so their callers must have
// found the actor on the map first.
const Item* on_map(const Game& g, ItemNumber n) {
  const Item* it = world::find(g.world, n);
  return it != nullptr && it->off_map == 0 ? it : nullptr;
}

// The coordinates are widened to 64 bits before subtracting, so that points far apart can't
// overflow the difference.
std::int64_t largest_axis(const StoredItem& a, const StoredItem& b) {
  const std::int64_t dx = std::llabs(std::int64_t{a.x} - b.x);
  const std::int64_t dy = std::llabs(std::int64_t{a.y} - b.y);
  const std::int64_t dz = std::llabs(std::int64_t{a.z} - b.z);
  return std::max({dx, dy, dz});
}

// An actor without a known facing counts as facing 0; the mask keeps the result a valid index into
// kSteps.
std::uint64_t current_direction(const Game& g, ItemNumber n) {
  return actors::facing(g.world, g.data->anim, n).value_or(0) & 7;
}

void close_window(Game& g, ItemNumber n) {
  StoredItem s = *world::stored_record(g.world, n);
  if ((s.flags & kWindowOpen) == 0) return;
  s.flags = static_cast<std::uint16_t>(s.flags & ~kWindowOpen);
  world::set_record_of(g.world, *g.world_data, n, s);
  if (g.scripts) game::post_event(g, {GameEvent::CloseGump{.item = n}});
}

// Both ends can be drawn: 3 and 6 give a span of 4, so 3 plus 0 to 3. When high is not above low
// the result is low, yet one random number is still used up.
template <class T>
T draw_between(Game& g, T low, T high) {
  const std::uint32_t span = high > low ? static_cast<std::uint32_t>(high - low) + 1 : 1;
  return static_cast<T>(low + g.world.rng.next() % span);
}

void revive(Game& g, ItemNumber n) {
  close_window(g, n);
  const combat::CreatureType* type = combat::creature_type(on_map(g, n)->stored.shape);
  if (type != nullptr && n < g.npc_stats.size()) {
    NpcStats& s = g.npc_stats[n];
    s.hit_points =
        static_cast<std::int16_t>(draw_between(g, type->hit_points_low, type->hit_points_high));
    s.dexterity = draw_between(g, type->dexterity_low, type->dexterity_high);
    s.dead = false;
    s.withstand_death = false;
    // The type's byte holds two alignments: 0x21 gives 1 here from the low half and 2 as the
    // enemy's from the high half.
    s.alignment = type->alignments & 0x0F;
    s.enemy_alignment = static_cast<std::uint8_t>(type->alignments >> 4);
  }
  combat::set_in_combat(g.world, n, true);
  actors::start_animation(g.world, {*g.world_data, g.data->anim}, n, kRiseAction,
                          current_direction(g, n));
}

// Live young near the spawner.
std::size_t young_near(const Game& g, const StoredItem& spawner) {
  return world::count_near(g.world, g.npc_stats,
                           search::items_in_square(g.world, spawner.x, spawner.y, kYoungRange),
                           kBurster, {spawner.x, spawner.y, spawner.z}, kYoungRange);
}

void spawn_young(Game& g, ItemNumber spawner) {
  const StoredItem s = on_map(g, spawner)->stored;
  if (young_near(g, s) >= kYoungCap) return;
  const std::uint64_t dir = current_direction(g, spawner);
  // The young appears one step ahead of the spawner and 32 higher: direction 3 adds 32 to x, y and
  // z alike.
  const WorldPoint p{world::wrapping_add(s.x, kSpawnStep * kSteps[dir][0]),
                     world::wrapping_add(s.y, kSpawnStep * kSteps[dir][1]),
                     world::wrapping_add(s.z, kSpawnStep)};
  const Made made = create_creature(g, kBurster, p, static_cast<std::uint8_t>(dir));
  if (!made.made) return;
  // The young takes over the spawner's current target; 0 means there is none to pass on.
  const ItemNumber target = combat::targets(g.world, spawner).current;
  combat::set_in_combat(g.world, made.number, true);
  if (target != 0) combat::set_target(g.world, made.number, target);
}

void burst_near_avatar(Game& g, ItemNumber n) {
  const Item* avatar = world::find(g.world, 1);
  if (avatar == nullptr || largest_axis(avatar->stored, on_map(g, n)->stored) > kBurstRange) return;
  // Marked before the explosion, so that a further step of the same actor in this batch is skipped
  // by handle_frame_triggers.
  if (n < g.npc_stats.size()) g.npc_stats[n].dead = true;
  combat::explode(g, n, false);
  combat::actor_down(g, n);
}

}  // namespace

bool revive_due(Game& g, game::TickScratch&) {
  std::vector<ItemNumber> due;
  ::timers::count_down(g.timers.revivals, due);
  // Entries that are due have already left the list, so one whose creature is gone or no longer
  // dead is dropped, not tried again.
  for (const ItemNumber n : due)
    if (on_map(g, n) != nullptr && is_dead(g, n)) revive(g, n);
  return true;
}

bool handle_frame_triggers(Game& g, game::TickScratch&) {
  for (const SpecialStep& step : actors::take_special_steps(g.world)) {
    const Item* it = on_map(g, step.actor);
    // Looked up afresh for each step, since an earlier one may have killed or removed this actor.
    if (it == nullptr || is_dead(g, step.actor)) continue;
    if (it->stored.shape == kSpawner && step.action == kSpawnAction) spawn_young(g, step.actor);
    if (it->stored.shape == kBurster) burst_near_avatar(g, step.actor);
  }
  return true;
}

bool refill_free_npc_numbers(Game& g, game::TickScratch&) {
  const bool empty = g.scripts && g.scripts->machine.free_npc_numbers.empty();
  // An empty list is refilled at once; otherwise the numbers are gathered anew only on every 30th
  // tick.
  if (g.clock.ticks % 30 != 0 && !empty) return true;
  std::vector<std::uint16_t> numbers = free_npc_numbers(g);
  if (g.scripts) g.scripts->machine.free_npc_numbers = std::move(numbers);
  return true;
}

}  // namespace spawn
