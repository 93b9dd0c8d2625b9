#pragma once
// The two screen animations that scripts start: a fade of the 3 x 4 colour
// matrix from a start to a target over a number of ticks, and the inversion
// level that turns the picture over along an eased table, one move every
// second tick. The scheduler steps both once per tick; the player's
// presenter reads the current matrix and level.
//
// A matrix is three rows (red, green, blue out) of four fixed-point values
// with 2048 = 1.0: R, G and B in, and a constant.

#include <array>
#include <cstdint>
#include <optional>

using ColourMatrix = std::array<std::int16_t, 12>;

struct FadeState {
  bool active = false;
  ColourMatrix start{};
  ColourMatrix target{};
  std::int32_t steps_left = 0;
  std::int32_t total_steps = 1;
  std::int32_t priority = 0;
  ColourMatrix current{2048, 0, 0, 0, 0, 2048, 0, 0, 0, 0, 2048, 0};
  std::uint16_t transform_kind = 0;  // the last palette transform chosen
};

struct LevelRamp {
  std::uint32_t counter = 0;
  std::uint16_t level = 0;
  std::uint16_t target = 0;
  // The process that waits for the level to arrive, finished on arrival.
  std::optional<std::uint16_t> inverter_pid;
};

namespace fade {

inline constexpr ColourMatrix kBlack{};
inline constexpr ColourMatrix kWhite{0, 0, 0, 2048, 0, 0, 0, 2048, 0, 0, 0, 2048};

// The palette transform of a kind; kinds 0 and above 7 are the identity.
ColourMatrix start(std::uint16_t kind);
// One tick of a running fade; nothing when none runs.
void step(FadeState& fade);
// The current matrix as floats, 1.0 = 2048, in row order.
std::array<float, 12> matrix(const FadeState& fade);
// One tick of the ramp; true when the level has just reached the target.
bool level_ramp(LevelRamp& ramp);

}  // namespace fade
