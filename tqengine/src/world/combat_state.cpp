#include "tqengine/src/world/combat_state.hpp"

#include "tqengine/src/world/creatures.hpp"

namespace combat {

void set_in_combat(World& w, ItemNumber actor, bool on) {
  if (on) {
    w.combat.try_emplace(actor);
  } else {
    w.combat.erase(actor);
  }
}

void set_target(World& w, ItemNumber actor, ItemNumber target) {
  CombatTargets& t = w.combat[actor];
  t.current = target;
  if (t.first == 0) t.first = target;
}

void change_target(World& w, ItemNumber actor, ItemNumber target) {
  const auto found = w.combat.find(actor);
  if (found != w.combat.end()) found->second.current = target;
}

CombatTargets targets(const World& w, ItemNumber actor) {
  const auto found = w.combat.find(actor);
  return found == w.combat.end() ? CombatTargets{} : found->second;
}

bool in_combat(const World& w, ItemNumber actor) { return w.combat.contains(actor); }

std::vector<ItemNumber> actors_in_combat(const World& w) {
  std::vector<ItemNumber> out;
  out.reserve(w.combat.size());
  for (const auto& [actor, t] : w.combat) out.push_back(actor);
  return out;
}

std::uint16_t creature_flags(const World& w, ItemNumber item) {
  const Item* it = world::find(w, item);
  if (!it) return 0;
  const CreatureType* row = creature_type(it->stored.shape);
  return row ? row->defence_flags : 0;
}

}  // namespace combat
