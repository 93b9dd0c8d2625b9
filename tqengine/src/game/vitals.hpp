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

}  // namespace game::vitals
