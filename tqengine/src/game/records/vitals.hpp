#pragma once
// The Avatar's vitals that live beside its stats: the regeneration cycle,
// hunger and the practice that grows its stats. Changed through
// game/vitals.hpp.

#include <array>
#include <cstdint>

namespace game {

// The regeneration counter's cycle in ticks, and the most hunger there is.
inline constexpr std::uint32_t kRegenerationCycle = 1800;
inline constexpr std::uint16_t kMaxHunger = 200;

}  // namespace game

struct Vitals {
  std::uint32_t regeneration = 0;  // ticks into the cycle
  std::uint16_t hunger = 0;
  std::array<std::uint32_t, 3> practice{};  // strength, dexterity, intelligence
};
