/*
 * Finds whom a close blow hits and carries it out. find_melee_target moves the attacker's box
 * forward and picks one target from what it meets; fighting.cpp asks the same question before it
 * starts an attack. melee passes that target to damage and then adds what depends on the attacker:
 * the effects of the Avatar's weapon, or the end of a fireskull. These effects come after the
 * damage because one of them depends on whether the target died.
 */
#include "tqengine/src/combat/melee.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "tqengine/src/combat/damage.hpp"
#include "tqengine/src/combat/deaths.hpp"
#include "tqengine/src/combat/explode.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/game_host.hpp"
#include "tqengine/src/game/timers.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/folds.hpp"
#include "tqengine/src/world/search.hpp"
#include "tqengine/src/world/steps.hpp"

namespace combat {

namespace {

constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kFireskull = 413;
// The Avatar's weapons with effects of their own.
constexpr std::uint32_t kFlameBlade = 817;
constexpr std::uint32_t kStormBlade = 816;
constexpr std::uint32_t kRingingBlade = 815;
constexpr std::uint32_t kFlameShape = 480;
constexpr std::int32_t kFlameDistance = 96;
constexpr std::uint16_t kLightningIntrinsic = 0x0E1;

void post_sound(Game& g, std::uint16_t sound, ItemNumber at) {
  game::post_event(g, {GameEvent::Sound{0, sound, at}});
}

// The attacker's box moved `reach` steps of 32 units in the direction.
std::optional<WorldBox> reach_box(const Item& a, std::uint64_t direction, std::uint32_t reach) {
  const auto step = collision::direction_step(direction);
  if (!step) return std::nullopt;
  // Multiplied in 64 bits and capped, so that a huge reach still fits the 32-bit offsets. A reach
  // of 2 moves the box 64 units along each axis the direction uses; its height stays the same.
  const std::int64_t far =
      std::min<std::int64_t>(std::int64_t{32} * reach, std::numeric_limits<std::int32_t>::max());
  const auto dx = static_cast<std::int32_t>(step->dx * far);
  const auto dy = static_cast<std::int32_t>(step->dy * far);
  return WorldBox{
      world::wrapping_add(a.x0, dx),       world::wrapping_add(a.y0, dy),       a.stored.z,
      world::wrapping_add(a.stored.x, dx), world::wrapping_add(a.stored.y, dy), a.z1};
}

bool living_actor(const Game& g, ItemNumber n) {
  return n < g.npc_stats.size() && !g.npc_stats[n].dead;
}

// A flame stands a moment in front of the Avatar and a burst follows it.
void flame_blow(Game& g, ItemNumber a, std::uint64_t direction) {
  const auto at = world::stored_record(g.world, kAvatar);
  const auto step = collision::direction_step(direction);
  if (!at || !step) return;
  const WorldPoint p{world::wrapping_add(at->x, kFlameDistance * step->dx),
                     world::wrapping_add(at->y, kFlameDistance * step->dy), at->z};
  // The process is handed to the sprite; without scripts the number is 0, meaning none. If no
  // sprite starts, the process is finished at once, as nothing else here would end it.
  const std::uint16_t pid =
      g.scripts ? procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 0, 0) : 0;
  const auto flame = game::timers::start_sprite(g, {kFlameShape, 0, 9, 1, 2, pid, p});
  if (!flame && pid != 0) procs::finish(g.scripts->machine, pid, 0);
  post_sound(g, (g.world.rng.next() & 1) == 0 ? 33 : 101, a);
  game::timers::add_delayed_effect(g.timers, DelayedEffect{0, 0, p.x, p.y, p.z, 0});
}

void storm_blow(Game& g, ItemNumber a, ItemNumber t) {
  const auto record = world::stored_record(g.world, t);
  // The target was alive when it was picked, so a dead one here fell to this blow. Targets that
  // are not actors or that survive bring no lightning and take no draw.
  if (!record || record->npc == 0 || t >= g.npc_stats.size() || !g.npc_stats[t].dead) return;
  game::call_intrinsic(g, kLightningIntrinsic, {});
  static constexpr std::uint16_t kThunder[] = {91, 94, 96};
  post_sound(g, kThunder[g.world.rng.next() % 3], a);
}

void avatar_weapon_effect(Game& g, ItemNumber a, ItemNumber t, std::uint64_t direction) {
  // A kick does not use the weapon, so it brings none of the weapon effects.
  if (!g.avatar || g.avatar->current_action == kKickAction) return;
  const auto weapon = contents::equipped_in_slot(*g.world_data, g.world, a, contents::kWeaponSlot);
  const auto record = weapon ? world::stored_record(g.world, *weapon) : std::nullopt;
  if (!record) return;
  if (record->shape == kFlameBlade) flame_blow(g, a, direction);
  if (record->shape == kStormBlade) storm_blow(g, a, t);
  if (record->shape == kRingingBlade) post_sound(g, 23, a);
}

}  // namespace

std::optional<ItemNumber> find_melee_target(Game& g, ItemNumber attacker, std::uint64_t direction,
                                            std::uint32_t reach) {
  const Item* a = world::find(g.world, attacker);
  if (a == nullptr) return std::nullopt;
  const auto box = reach_box(*a, direction, reach);
  if (!box) return std::nullopt;
  const std::array<ItemNumber, 1> self{attacker};
  const world::ActorSplit found = world::split_actors(
      g.world, world::without(search::items_in_box(g.world, *box), self), attacker);
  // Living actors come first, and the first one found wins. Other items count when no living actor
  // is in the box, and then only with a script for being hit; a dead actor is passed over.
  const auto actor = std::find_if(found.actors.begin(), found.actors.end(),
                                  [&g](ItemNumber n) { return living_actor(g, n); });
  if (actor != found.actors.end()) return *actor;
  const auto hit = std::find_if(found.others.begin(), found.others.end(),
                                [&g](ItemNumber n) { return has_hit_event(g, n); });
  return hit == found.others.end() ? std::nullopt : std::optional<ItemNumber>(*hit);
}

bool has_hit_event(const Game& g, ItemNumber item) {
  // Without scripts no item has such an event, so blows can land on living actors alone.
  if (!g.scripts) return false;
  const Item* it = world::find(g.world, item);
  if (it == nullptr) return false;
  const UsecodeFile& file = g.scripts->archive;
  const std::uint64_t flags = host::type_flag_word(*g.data, it->stored.shape);
  const std::uint32_t klass = procs::event_class(file, item, it->stored, flags, kGotHitEvent);
  return usecode::event_offset(file, klass, kGotHitEvent).has_value();
}

bool melee(Game& g, ItemNumber attacker, std::uint64_t direction, std::uint32_t reach) {
  const auto target = find_melee_target(g, attacker, direction, reach);
  if (!target) return false;
  // Zero amount and type leave both to be worked out from the attacker.
  damage(g, *target, attacker, direction, 0, 0);
  const auto record = world::stored_record(g.world, attacker);
  // The attacker may be gone after the damage; the blow has still landed.
  if (!record) return true;
  if (record->shape == kAvatarShape) {
    avatar_weapon_effect(g, attacker, *target, direction);
  } else if (record->shape == kFireskull) {
    // A fireskull's blow is its own end.
    if (attacker < g.npc_stats.size()) g.npc_stats[attacker].dead = true;
    // The fireskull is marked dead directly, not through die, so no death animation, drops or
    // revival are started here. The blast is told to leave it in the World, because actor_down
    // does nothing for an actor that is no longer there.
    explode(g, attacker, false);
    actor_down(g, attacker);
  }
  return true;
}

}  // namespace combat
