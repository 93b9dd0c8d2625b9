#pragma once
// The Avatar's aimed action: a wind-up of animations, then the player's
// pick of a target, then the effect on it, driven by a native process that
// scripts wait on. Changed through game/target_sequence.hpp.

#include <cstdint>
#include <optional>

struct AimedAction {
  std::uint32_t countdown = 0;  // ticks before the next stage
  std::uint16_t pid = 0;
  std::uint8_t stage = 0;

  bool operator==(const AimedAction&) const = default;
};

struct TargetSequence {
  std::optional<AimedAction> running;
};
