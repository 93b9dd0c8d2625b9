/*
 * Combat mode is nothing more than an actor record whose optional pair of targets holds a value.
 * Writers change that record through world::change_actor, while readers go through entry_of or
 * walk w.actors and pick out the records with a value.
 */
#include "tqengine/src/world/combat_state.hpp"

#include "tqengine/src/world/creatures.hpp"

namespace combat {

namespace {

// The actor's targets while it is in combat mode.
const CombatTargets* entry_of(const World& w, ItemNumber actor) {
  const ActorState* s = world::find_actor(w, actor);
  return s && s->combat ? &*s->combat : nullptr;
}

}  // namespace

void set_in_combat(World& w, ItemNumber actor, bool on) {
  world::change_actor(w, actor, [on](ActorState& s) { set_combat_mode(s, on); });
}

void set_target(World& w, ItemNumber actor, ItemNumber target) {
  world::change_actor(w, actor, [target](ActorState& s) {
    set_combat_mode(s, true);
    // Follows the switch into combat mode because dereferencing s.combat needs a value there.
    s.combat->current = target;
    // 0 means no first target yet. Setting 5 and then 9 leaves first at 5 and current at 9.
    if (s.combat->first == 0) s.combat->first = target;
  });
}

void change_target(World& w, ItemNumber actor, ItemNumber target) {
  // This test is what makes the dereference in the lambda below valid.
  if (!entry_of(w, actor)) return;
  world::change_actor(w, actor, [target](ActorState& s) { s.combat->current = target; });
}

void restore_targets(World& w, ItemNumber actor, CombatTargets targets) {
  world::change_actor(w, actor, [targets](ActorState& s) { s.combat = targets; });
}

CombatTargets targets(const World& w, ItemNumber actor) {
  const CombatTargets* t = entry_of(w, actor);
  return t ? *t : CombatTargets{};
}

bool in_combat(const World& w, ItemNumber actor) { return entry_of(w, actor) != nullptr; }

std::vector<ItemNumber> actors_in_combat(const World& w) {
  std::vector<ItemNumber> out;
  for (const auto& [actor, s] : w.actors) {
    if (s.combat) out.push_back(actor);
  }
  return out;
}

CombatMap fighters(const World& w) {
  CombatMap out;
  for (const auto& [actor, s] : w.actors) {
    // The actors come in key order, so the hint at the end spares a search for each insert.
    if (s.combat) out.emplace_hint(out.end(), actor, *s.combat);
  }
  return out;
}

std::uint16_t creature_flags(const World& w, ItemNumber item) {
  const Item* it = world::find(w, item);
  if (!it) return 0;
  const CreatureType* row = creature_type(it->stored.shape);
  return row ? row->defence_flags : 0;
}

}  // namespace combat
