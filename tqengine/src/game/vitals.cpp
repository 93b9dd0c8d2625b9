/*
 * Moves the Avatar's hit points, mana, hunger and practised stats, partly by the tick and partly
 * on request. Hunger, the cycle count and the practice counters live in g.vitals, the rest in the
 * Avatar's stats record. A table of fewer than two records has no entry for the Avatar, and what
 * needs the record is then skipped.
 */
#include "tqengine/src/game/vitals.hpp"

#include <algorithm>
#include <limits>

namespace game::vitals {

namespace {

constexpr std::uint32_t kPracticeFull = 649;
constexpr std::uint8_t kMostPractisedStat = 24;

std::uint8_t* practised_stat(NpcStats& a, std::uint32_t stat) {
  switch (stat) {
    case kStrength: return &a.strength;
    case kDexterity: return &a.dexterity;
    case kIntelligence: return &a.intelligence;
    default: return nullptr;
  }
}

}  // namespace

bool regenerate(Game& g, TickScratch&) {
  if (g.flags.avatar_dead != 0) return true;
  Vitals& v = g.vitals;
  ++v.regeneration;
  if (g.npc_stats.size() < 2) return true;
  NpcStats& a = g.npc_stats[kAvatar];
  // Tested for equality, so mana rises at most once a cycle, and not at all in a cycle loaded at
  // or past its half.
  if (v.regeneration == kRegenerationCycle / 2 && a.mana < 2 * a.intelligence) ++a.mana;
  // Not an equality, since the count runs on without a stats record, and a count loaded at the
  // full cycle is past it after the increment.
  if (v.regeneration >= kRegenerationCycle) {
    v.regeneration = 0;
    if (a.hit_points < 2 * a.strength) ++a.hit_points;
    if (v.hunger < kMaxHunger) ++v.hunger;
  }
  return true;
}

void practice(Game& g, std::uint32_t stat, std::int32_t amount) {
  if (g.npc_stats.size() < 2 || amount <= 0) return;
  std::uint8_t* value = practised_stat(g.npc_stats[kAvatar], stat);
  if (value == nullptr || *value > kMostPractisedStat) return;
  std::uint32_t& counter = g.vitals.practice[stat];
  // A loaded counter may hold anything; it stops at the top instead of
  // wrapping round to a low count.
  const std::uint64_t sum = std::uint64_t{counter} + static_cast<std::uint32_t>(amount);
  counter = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
  // With the counter at 600 the chance is 1 in 50, and at 649 growth is certain. The first test
  // keeps the divisor from reaching 0 at 650.
  if (counter > kPracticeFull || g.world.rng.next() % (kPracticeFull + 1 - counter) == 0) {
    ++*value;
    counter = 0;
  }
}

void feed(Game& g, std::int32_t food) {
  const std::int32_t before = g.vitals.hunger;
  const std::int32_t after = std::clamp(before - food, 0, std::int32_t{kMaxHunger});
  g.vitals.hunger = static_cast<std::uint16_t>(after);
  if (g.npc_stats.size() < 2) return;
  NpcStats& a = g.npc_stats[kAvatar];
  if (a.dead) return;
  const std::int32_t hp = a.hit_points;
  // Hit points already above twice the strength become the cap themselves, so that the cap does
  // not lower them.
  const std::int32_t cap = std::max(2 * std::int32_t{a.strength}, hp);
  // Each quarter is rounded down by itself: hunger falling from 30 to 17 heals 7 - 4 = 3.
  const std::int32_t healed = std::min(cap, hp + before / 4 - after / 4);
  a.hit_points = static_cast<std::int16_t>(std::clamp<std::int32_t>(
      healed, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

void set_recovery(Vitals& v, std::uint32_t regeneration, std::uint16_t hunger) {
  v.regeneration = std::min(regeneration, kRegenerationCycle);
  v.hunger = std::min(hunger, kMaxHunger);
}

void set_practice(Vitals& v, const std::array<std::uint32_t, 3>& practice) {
  v.practice = practice;
}

}  // namespace game::vitals
