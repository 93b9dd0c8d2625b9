/*
 * Turns changes of the fast area into script events, and tests whether one actor may attack
 * another. A pass updates the area from the camera's view, handles what entered, then what left.
 * The attack test relies on the area too, since its target must lie inside.
 */
#include "tqengine/src/game/fast_area.hpp"

#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/fastarea.hpp"
#include "tqengine/src/world/npc_stats.hpp"

namespace world {

namespace {

constexpr std::uint16_t kEventEnter = 15;
constexpr std::uint16_t kEventLeave = 16;
constexpr std::uint16_t kTemporary = 0x0080;
constexpr std::uint32_t kNoUndeadShape = 96;

// A leaving temporary ends without a leave event: creatures are struck down,
// other items are removed.
bool ends_as_temporary(Game& g, ItemNumber n, StrikeDown strike_down) {
  const Item* it = find(g.world, n);
  if (it == nullptr || (it->stored.flags & kTemporary) == 0) return false;
  if (it->stored.npc != 0) {
    strike_down(g, n);
    return true;
  }
  // Low numbers and items from a glob are not removed here; they get the leave event instead.
  if (n < kFirstItemNumber || it->from_glob != 0) return false;
  remove_item(g.world, n);
  return true;
}

}  // namespace

bool fast_area_events(Game& g, StrikeDown strike_down) {
  const FastAreaChange change = update_fast_area(g.world, g.camera.view);
  for (const ItemNumber n : change.entered) {
    const Item* it = find(g.world, n);
    const NpcStats* s = it != nullptr && it->stored.npc != 0 ? stats_of(g.npc_stats, n) : nullptr;
    // The dead get no enter event.
    if (s != nullptr && s->dead) continue;
    game::call_event(g, n, kEventEnter);
  }
  for (const ItemNumber n : change.left) {
    // Ended before the leave event starts, or that event's own process would be ended with the
    // rest.
    if (n < kFirstItemNumber && g.scripts) {
      procs::terminate_matching(g.scripts->machine, n, procs::kAnyType, 0);
    }
    if (n != kAvatar && ends_as_temporary(g, n, strike_down)) continue;
    game::call_event(g, n, kEventLeave);
  }
  return !change.entered.empty() || !change.left.empty();
}

bool item_event_check(const Game& g, ItemNumber a, ItemNumber b) {
  const Item* target = find(g.world, b);
  const NpcStats* s = stats_of(g.npc_stats, b);
  if (target == nullptr || s == nullptr || a == b || target->stored.npc == 0 || s->dead) {
    return false;
  }
  // Feigning death stops only undead attackers other than the Avatar, and any attacker of shape
  // 96.
  if (s->feign_death != 0) {
    const Item* attacker = find(g.world, a);
    if (attacker != nullptr &&
        ((a != kAvatar && (combat::creature_flags(g.world, a) & combat::defence::kUndead) != 0) ||
         attacker->stored.shape == kNoUndeadShape)) {
      return false;
    }
  }
  return target->fast_area == 1;
}

}  // namespace world

namespace game {

void fast_area_events_due(Game& g, world::StrikeDown strike_down) {
  // Due at ticks 1, 11, 21 and so on; the refresh flag is read here but not cleared.
  if (g.clock.ticks % 10 == 1 || g.flags.fast_area_refresh != 0) {
    world::fast_area_events(g, strike_down);
  }
}

}  // namespace game
