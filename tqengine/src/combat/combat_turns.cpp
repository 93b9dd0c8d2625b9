/*
 * Gives each fighter but the Avatar its turn, working on a combat record that is taken out of the
 * Game for the time of the turn. take_turn sorts out who may act, and turn_with_record then runs
 * the countdowns, lands the blow of a running attack, or passes on to the fighting or changeling
 * decision. A decision is reached only with no spell process, stun, animation or wait in the way.
 */
#include "tqengine/src/combat/combat_turns.hpp"

#include <algorithm>
#include <vector>

#include "tqengine/src/combat/changeling.hpp"
#include "tqengine/src/combat/fighting.hpp"
#include "tqengine/src/combat/melee.hpp"
#include "tqengine/src/combat/turns.hpp"
#include "tqengine/src/path/followers.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/game_lists.hpp"
#include "tqengine/src/world/npc_stats.hpp"

namespace combat {

namespace {

constexpr std::uint8_t kHidingKind = 4;
constexpr std::uint8_t kStillHidingKind = 5;

bool hiding(const Game& g, ItemNumber n) {
  const auto found = g.combat_records.find(n);
  if (found == g.combat_records.end()) return false;
  const std::uint8_t kind = found->second.changeling_kind;
  return kind == kHidingKind || kind == kStillHidingKind;
}

// Stops at 0, so that the unsigned count does not wrap.
std::uint32_t count_down(std::uint32_t t) { return t > 1 ? t - 1 : 0; }

const ActorAnimation* running(const World& w, ItemNumber n) { return w.animations.find(n); }

// The reach of the attack's current step. Attacks whose entries carry no
// reach strike once, with reach 1, at the middle entry.
std::uint32_t blow_reach(const Game& g, ItemNumber n, const ActorAnimation& a) {
  const Item* it = world::find(g.world, n);
  if (it == nullptr) return 0;
  const auto* entries = anim::frames(g.data->anim, it->stored.shape, a.action, a.direction);
  if (entries == nullptr) return 0;
  // Past the last step s is set to the entry count, one beyond the valid entries, which gives
  // reach 0 below.
  const bool has_step = a.position < a.steps.size();
  const std::uint64_t s = has_step ? a.steps[a.position] : entries->size();
  const bool any = std::any_of(entries->begin(), entries->end(),
                               [](const AnimFrame& e) { return reach_of(e) != 0; });
  if (any) return s < entries->size() ? reach_of((*entries)[s]) : 0;
  // With 7 entries and no reach in them the blow falls at step 3.
  return has_step && s == entries->size() / 2 ? 1 : 0;
}

// Counts down the wait; true when a wait was running at the turn's start.
bool count_wait(const Game& g, ItemNumber n, CombatRecord& r) {
  const std::uint32_t w = r.wait;
  if (w == 0) {
    r.wait_through = 0;
    return false;
  }
  // A wait normally stands still during an animation; wait_through lets it run on, and is cleared
  // when the wait reaches 0. The turn that takes the wait from 1 to 0 still counts as waiting, so
  // the decision comes one turn later.
  if (r.wait_through != 0 || running(g.world, n) == nullptr) {
    r.wait = w - 1;
    r.wait_through = r.wait_through != 0 && r.wait != 0 ? 1 : 0;
  }
  return true;
}

void turn_with_record(Game& g, ItemNumber n, CombatRecord& r, path::SearchWork* searches) {
  if (r.cast_flag == 1) {
    // While the cast's process lives the whole turn is skipped, countdowns included.
    if (g.scripts && path::process_alive(g.scripts->machine, r.cast_pid)) return;
    r.cast_flag = 0;
  }
  r.disguise = count_down(r.disguise);
  r.hiding = count_down(r.hiding);
  const bool waiting = count_wait(g, n, r);
  const NpcStats* stats = world::stats_of(g.npc_stats, n);
  if (stats != nullptr && stats->further_word != 0) return;  // stunned
  if (const ActorAnimation* a = running(g.world, n)) {
    // One attack lands at most one blow: struck stays 0 until melee succeeds, so a later step with
    // reach may try again.
    if (a->action != kAttackAction || r.strike == 0 || r.struck != 0) return;
    // The blow may change the animations; keep what it needs.
    const std::uint64_t direction = a->direction;
    const std::uint32_t k = blow_reach(g, n, *a);
    r.struck = k != 0 && melee(g, n, direction, k) ? 1 : 0;
    return;
  }
  // No animation runs here, so a strike still set belongs to an attack that has ended.
  if (r.strike != 0 && r.facing) stand_ready(g, n, *r.facing);
  r.strike = 0;
  if (waiting) return;
  if (r.changeling != 0) {
    changeling_turn(g, n, r, searches);
  } else {
    fighting_turn(g, n, r, searches);
  }
}

void take_turn(Game& g, ItemNumber n, path::SearchWork* searches) {
  const NpcStats* stats = world::stats_of(g.npc_stats, n);
  if (stats != nullptr && stats->dead && !hiding(g, n)) return;
  const Item* it = world::find(g.world, n);
  if (it != nullptr && it->off_map != 0) return;
  if (!g.combat_records.contains(n)) begin_turns(g, n);
  it = world::find(g.world, n);
  if (it == nullptr || it->fast_area != 1) return;
  CombatRecord r;
  // The record is held locally, so changes to the map during the turn cannot invalidate it. Until
  // it is put back, a lookup such as hiding does not find it, and whatever was stored meanwhile is
  // overwritten.
  if (auto node = g.combat_records.extract(n)) r = std::move(node.mapped());
  turn_with_record(g, n, r, searches);
  g.combat_records.insert_or_assign(n, std::move(r));
}

}  // namespace

void take_turns(Game& g, path::SearchWork* searches) {
  // A copy, so that turns which change the combat map do not disturb the loop.
  const std::vector<ItemNumber> fighters = actors_in_combat(g.world);
  game::retain_in_list(g.combat_records, fighters);
  if (world::find(g.world, kAvatar) == nullptr) return;
  for (const ItemNumber n : fighters) {
    if (n != kAvatar) take_turn(g, n, searches);
  }
}

bool step_turns(Game& g, game::TickScratch& scratch) {
  path::SearchWork searches{scratch.search_work};
  take_turns(g, &searches);
  return true;
}

}  // namespace combat
