/*
 * Runs the quake's two tick steps: one counts down to the intrinsic call that stops it, the other
 * moves the view offset while the script machine's strength is nonzero.
 */
#include "tqengine/src/game/quake.hpp"

#include <algorithm>

#include "tqengine/src/game/doors.hpp"

namespace game::quake {

namespace {

constexpr std::uint16_t kStopQuake = 0xC7;

// Signed 8-bit arithmetic that wraps: the value's low byte, read as signed.
std::int8_t wrap8(std::int32_t v) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
}

void jitter_axis(XorShift32& rng, std::int32_t s, std::int8_t& offset, std::int8_t& velocity) {
  const std::int32_t d = (rng.next() & 1) != 0 ? 1 : -1;
  // With offset 10, velocity 3 and d = 1 the pull is 1 + 3 - 5 = -1, so the offset becomes 9.
  const std::int8_t pull = wrap8(d + velocity - offset / 2);
  velocity = static_cast<std::int8_t>(std::clamp<std::int32_t>(pull, -s, s));
  offset = wrap8(offset + velocity);
}

}  // namespace

bool count_down(Game& g, TickScratch&) {
  if (g.quake.countdown == 0) return true;
  if (--g.quake.countdown == 0) call_intrinsic(g, kStopQuake, {});
  return true;
}

bool jitter(Game& g, TickScratch&) {
  Quake& q = g.quake;
  const std::uint16_t strength = g.scripts ? g.scripts->machine.quake : 0;
  if (strength == 0) {
    q.offset_x = q.offset_y = q.velocity_x = q.velocity_y = 0;
    return true;
  }
  // Capped at 127 so that both clamp bounds fit a signed byte.
  const std::int32_t s = std::min<std::int32_t>(strength, 127);
  jitter_axis(q.rng, s, q.offset_x, q.velocity_x);
  jitter_axis(q.rng, s, q.offset_y, q.velocity_y);
  return true;
}

}  // namespace game::quake
