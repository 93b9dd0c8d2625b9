#include "tqengine/src/combat/reactions.hpp"

#include <algorithm>
#include <vector>

#include "tqengine/src/avatar/acts/reactions.hpp"
#include "tqengine/src/combat/blow.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/npc_queries.hpp"

namespace combat {

namespace {

constexpr std::uint64_t kBlockAction = 59;
constexpr std::uint64_t kRecoilAction = 13;
constexpr std::int32_t kHardBlow = 6;
constexpr std::uint8_t kFeetSlot = 5;
constexpr std::uint32_t kKickBoots = 845;

void avatar_reacts(Game& g, const Blow& b) {
  AvatarState* state = g.avatar ? &*g.avatar : nullptr;
  if ((b.type & blow::kNoRetaliation) && b.done > 0) {
    if (state) acts::knock_down(*state, b.done < kHardBlow);
    return;
  }
  if (actors::last_action(g.world, kAvatar) == kBlockAction) {
    if (state) acts::keep_blocking(*state);
    const std::uint32_t r = g.world.rng.next();
    const auto sound = static_cast<std::uint16_t>(b.done > 0 ? 50 + (r & 1) : 20 + r % 3);
    if (g.scripts) game::post_event(g, GameEvent{GameEvent::Sound{0, sound, kAvatar}});
    return;
  }
  if (b.done > 0 && state) acts::recoil(*state, b.done >= kHardBlow);
}

// The target turns on whoever struck it, unless it is busy with another
// foe it may still attack. A blow from nowhere is blamed on the Avatar.
void retaliate(Game& g, const Blow& b) {
  ItemNumber blamed = 0;
  if (b.attacker == 0) {
    blamed = kAvatar;
  } else if (const auto r = world::stored_record(g.world, b.attacker); r && r->npc != 0) {
    blamed = b.attacker;
  }
  const ItemNumber t = b.target;
  const ItemNumber current = targets(g.world, t).current;
  if (in_combat(g.world, t) && current != 0 && current != blamed &&
      world::item_event_check(g, t, current))
    return;
  if (blamed != 0) {
    set_target(g.world, t, blamed);
  } else {
    set_in_combat(g.world, t, true);
  }
  if (!g.combat_records.contains(t)) begin_turns(g, t);
}

// Those near the Avatar who side with the target and share its enemies join
// the fight against the Avatar.
void call_allies(Game& g, const Blow& b) {
  const ItemNumber t = b.target;
  const auto avatar = world::stored_record(g.world, kAvatar);
  if (!b.avatar_attacked || !avatar) return;
  const std::vector<ItemNumber> allies =
      allies_near(g.world, g.npc_stats, t, {avatar->x, avatar->y, avatar->z});
  for (const ItemNumber n : allies) {
    set_target(g.world, n, kAvatar);
    begin_turns(g, n);
  }
}

// The target recoils facing the attacker, then stands as it stood, ready
// when it fights.
void recoil(Game& g, const Blow& b) {
  const ItemNumber t = b.target;
  const std::uint64_t back = (b.direction & 7) ^ 4;
  const std::uint64_t facing = actors::facing(g.world, g.data->anim, t).value_or(back);
  const actors::AnimData d{*g.world_data, g.data->anim};
  const actors::AnimStart start = actors::start_animation(g.world, d, t, kRecoilAction, back);
  const std::uint64_t stand =
      in_combat(g.world, t) ? actors::kCombatStandAction : actors::kStandAction;
  if (start.ticks == 0) {
    actors::start_animation(g.world, d, t, stand, facing);
    return;
  }
  if (ActorAnimation* running = g.world.animations.find(t)) running->follow_up = {stand, facing};
}

// A kick stuns for a while; boots make it longer, and large creatures shake
// off two kicks in three and half of the rest.
void stun(Game& g, const Blow& b) {
  const ItemNumber t = b.target;
  const std::uint16_t flags = creature_flags(g.world, t);
  const bool large = flags & defence::kLarge;
  if (large && g.world.rng.next() % 3 != 0) return;
  // Counted in 16 bits, as the stun counter holds it.
  auto v = static_cast<std::uint16_t>(8u * static_cast<std::uint32_t>(b.done) + 22u);
  if (wears_kick_boots(g, t)) {
    if (!large) v = static_cast<std::uint16_t>(v + v / 2);
  } else if (large) {
    v = static_cast<std::uint16_t>(v / 2);
  }
  if (t < g.npc_stats.size()) g.npc_stats[t].further_word = static_cast<std::int16_t>(v);
}

}  // namespace

bool wears_kick_boots(const Game& g, ItemNumber holder) {
  const auto worn = contents::equipped_in_slot(*g.world_data, g.world, holder, kFeetSlot);
  const Item* it = worn ? world::find(g.world, *worn) : nullptr;
  return it != nullptr && it->stored.shape == kKickBoots;
}

void react(Game& g, const Blow& b) {
  if (b.target == kAvatar) {
    avatar_reacts(g, b);
    return;
  }
  if (!(b.type & blow::kNoRetaliation)) {
    retaliate(g, b);
    call_allies(g, b);
  }
  if (b.busy || b.done <= 0) return;
  recoil(g, b);
  if (b.kick) stun(g, b);
}

}  // namespace combat
