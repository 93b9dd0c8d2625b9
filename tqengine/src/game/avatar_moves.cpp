#include "tqengine/src/game/avatar_moves.hpp"

#include <cstdlib>

#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace game {

namespace {

using namespace collision::quarter;

// The mask holds something, and only quarters of the set.
std::int32_t only(std::uint8_t mask, std::uint8_t set) {
  return mask != 0 && (mask & ~set) == 0 ? 1 : 0;
}

// A slow axis speeds up by 4 away from 0; from 0 a draw picks the side.
std::int32_t away_from_zero(std::int32_t v, XorShift32& rng) {
  if (std::abs(std::int64_t{v}) >= 16) return v;
  if (v == 0) return (rng.next() & 1) == 0 ? 4 : -4;
  return v > 0 ? v + 4 : v - 4;
}

}  // namespace

std::uint32_t avatar_animate(Game& g, std::uint64_t action) {
  const Item* it = world::find(g.world, kAvatar);
  const std::uint64_t direction =
      it != nullptr ? world::frame_direction(g.data->anim, it->stored).value_or(0) : 0;
  const actors::AnimStart s =
      actors::start_animation(g.world, {*g.world_data, g.data->anim}, kAvatar, action, direction);
  return s.started ? s.ticks : 1;
}

bool avatar_support(Game& g, MovingItem& r, WorldPoint p) {
  const std::uint8_t mask = collision::support_quarters(g.world, *g.world_data, kAvatar, p, true);
  const bool rising = (mask & (kNorthEast | kSouthWest)) == (kNorthEast | kSouthWest);
  const bool falling = (mask & (kSouthEast | kNorthWest)) == (kSouthEast | kNorthWest);
  if (rising || falling) {
    r.slide = 0;
    return true;
  }
  r.slide = 1;
  // Away from the side that held: north quarters push south, east ones west.
  r.vy = world::wrapping_add(
      r.vy, 4 * only(mask, kNorthEast | kNorthWest) - 4 * only(mask, kSouthEast | kSouthWest));
  r.vx = world::wrapping_add(
      r.vx, 4 * only(mask, kSouthWest | kNorthWest) - 4 * only(mask, kNorthEast | kSouthEast));
  r.vx = away_from_zero(r.vx, g.world.rng);
  r.vy = away_from_zero(r.vy, g.world.rng);
  r.vz = 0;
  return false;
}

}  // namespace game
