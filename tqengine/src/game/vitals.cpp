#include "tqengine/src/game/vitals.hpp"

#include <algorithm>

namespace game::vitals {

bool regenerate(Game& g, TickScratch&) {
  if (g.flags.avatar_dead != 0) return true;
  Vitals& v = g.vitals;
  ++v.regeneration;
  if (g.npc_stats.size() < 2) return true;
  NpcStats& a = g.npc_stats[kAvatar];
  if (v.regeneration == kRegenerationCycle / 2 && a.mana < 2 * a.intelligence) ++a.mana;
  if (v.regeneration >= kRegenerationCycle) {
    v.regeneration = 0;
    if (a.hit_points < 2 * a.strength) ++a.hit_points;
    if (v.hunger < kMaxHunger) ++v.hunger;
  }
  return true;
}

void set_recovery(Vitals& v, std::uint32_t regeneration, std::uint16_t hunger) {
  v.regeneration = std::min(regeneration, kRegenerationCycle);
  v.hunger = std::min(hunger, kMaxHunger);
}

void set_practice(Vitals& v, const std::array<std::uint32_t, 3>& practice) {
  v.practice = practice;
}

}  // namespace game::vitals
