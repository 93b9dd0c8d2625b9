/*
 * Runs the per-tick countdowns of the NPC table and starts the rising animation of a living NPC at
 * the set point of its feigned death.
 */
#include "tqengine/src/game/npc_stats.hpp"

#include <algorithm>

#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace game::npc_stats {

namespace {

constexpr std::int16_t kFeignDeathRise = 900;
constexpr std::uint64_t kRiseAction = 4;

}  // namespace

bool count_down(Game& g, TickScratch&) {
  const std::size_t end = std::min<std::size_t>(g.npc_stats.size(), 256);
  for (std::size_t n = 1; n < end; ++n) {
    NpcStats& s = g.npc_stats[n];
    if (s.further_word != 0) --s.further_word;
    if (s.feign_death == 0) continue;
    // Equality after the decrement fires once, on the step from 901 to 900; a counter that starts
    // at 900 or less runs out without the animation.
    if (--s.feign_death != kFeignDeathRise || s.dead) continue;
    const auto npc = static_cast<ItemNumber>(n);
    const auto dir = actors::facing(g.world, g.data->anim, npc);
    if (dir)
      actors::start_animation(g.world, {*g.world_data, g.data->anim}, npc, kRiseAction, *dir);
  }
  return true;
}

void set_dead(Game& g, ItemNumber npc, bool dead) {
  if (npc < g.npc_stats.size()) g.npc_stats[npc].dead = dead;
}

}  // namespace game::npc_stats
