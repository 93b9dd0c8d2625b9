#pragma once
// The Avatar's vitals: regeneration with its cycle and hunger, and the
// practice counters.

#include <array>
#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/tick_step.hpp"

namespace game::vitals {

// Tick step: unless the Avatar is dead, the cycle counts on; halfway
// through it the Avatar regains a point of mana, at its end a hit point,
// and grows hungrier. Neither goes past twice its stat.
bool regenerate(Game& g, TickScratch&);

// The cycle and hunger as a load gives them, each clamped to its range.
void set_recovery(Vitals& v, std::uint32_t regeneration, std::uint16_t hunger);
void set_practice(Vitals& v, const std::array<std::uint32_t, 3>& practice);

// Stat indices of the practice counters.
inline constexpr std::uint32_t kStrength = 0;
inline constexpr std::uint32_t kDexterity = 1;
inline constexpr std::uint32_t kIntelligence = 2;

// The Avatar practises a stat: its counter gains the amount, and the stat
// grows by one, the counter starting over, once the counter passes 649 or
// by chance before, the likelier the fuller the counter. A stat above 24
// learns nothing more. Nothing without the Avatar's record, for another
// stat index or for an amount that is not above 0.
void practice(Game& g, std::uint32_t stat, std::int32_t amount);

// The Avatar eats: hunger falls by the food (not below 0, and never above
// its most for food below 0); a living Avatar heals a point for every
// whole four points of hunger gone, up to twice its strength, unless it
// already had more.
void feed(Game& g, std::int32_t food);

}  // namespace game::vitals
