#include "tqengine/src/avatar/acts/reactions.hpp"

#include <array>
#include <limits>

#include "tqengine/src/avatar/acts/poses.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/steps.hpp"

namespace acts {

namespace {

void queue(AvatarState& s, std::uint64_t a) { s.queue.push_back({a, std::nullopt}); }

// The jump whose end a hanging Avatar must reach: the climb onto the ledge.
constexpr std::uint64_t kLedgeJump = 22;
// How far ahead a falling Avatar reaches for a ledge, nearest last.
constexpr std::array<std::int32_t, 4> kReaches{64, 32, 16, 0};
// A ledge caught lies no lower than this under the hands.
constexpr std::int32_t kHangDrop = 8;

// The classic rule hangs only from an edge: the feet at the jump's end rest
// on one side of the footprint at most.
bool rests_on_one_side(std::uint8_t mask) {
  using namespace collision::quarter;
  constexpr std::array<std::uint8_t, 4> kSides{kSouthEast | kSouthWest, kNorthEast | kNorthWest,
                                               kNorthEast | kSouthEast, kSouthWest | kNorthWest};
  if (mask == 0) return false;
  for (const std::uint8_t side : kSides) {
    if ((mask & ~side) == 0) return true;
  }
  return false;
}

// Classic rules: the climb can be played from here and ends on an edge.
bool classic_hold(const AvatarState& s, const ActsData& d, const World& w) {
  const auto end =
      collision::anim_end(w, d.world, d.game.anim, kAvatar, kLedgeJump, s.facing, true);
  return end && rests_on_one_side(collision::support_quarters(w, d.world, kAvatar, *end, false));
}

// Enhanced rules: free here, nothing to stand on within reach of the hands,
// and the climb ends on a surface.
bool enhanced_hold(const AvatarState& s, const ActsData& d, const World& w, std::uint32_t index,
                   WorldPoint at) {
  const std::uint32_t shape = w.item(index).stored.shape;
  if (collision::blocked_at(w, d.world, shape, at, index).blocked) return false;
  const auto ground = collision::ground_height(w, kAvatar);
  if (ground && *ground >= std::int64_t{at.z} - kHangDrop) return false;
  const auto end =
      collision::anim_end(w, d.world, d.game.anim, kAvatar, kLedgeJump, s.facing, true);
  return end && collision::blocked_at(w, d.world, shape, *end, index).supported;
}

// The place k units ahead at the height rounded down to a multiple of 8;
// none off the coordinate range.
std::optional<WorldPoint> reach_place(const StoredItem& avatar, collision::DirectionStep unit,
                                      std::int32_t k) {
  const std::int64_t x = std::int64_t{avatar.x} + std::int64_t{k} * unit.dx;
  const std::int64_t y = std::int64_t{avatar.y} + std::int64_t{k} * unit.dy;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  if (x < lo || x > hi || y < lo || y > hi) return std::nullopt;
  return WorldPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), avatar.z & ~7};
}

}  // namespace

void knock_down(AvatarState& s, bool dazed) {
  reset_motion(s);
  s.blocking = 0;
  s.hanging = 0;
  s.down = 1;
  queue(s, action::kFallDown);
  queue(s, action::kGetUp);
  queue(s, stance(s));
  if (!dazed || s.combat_mode) return;
  for (int i = 0; i < 2; ++i) {
    queue(s, action::kTurnLeft);
    queue(s, stance(s));
    queue(s, action::kTurnRight);
    queue(s, stance(s));
  }
}

void recoil(AvatarState& s, bool quiet) {
  if (s.blocking || s.hanging || s.down) return;
  reset_motion(s);
  s.support_check = 1;
  if (quiet) return;
  queue(s, action::kRecoil);
  queue(s, stance(s));
}

void keep_blocking(AvatarState& s) {
  if (s.blocking && is_idle(s)) queue(s, action::kBlock);
}

void interrupt(AvatarState& s) {
  reset_motion(s);
  queue(s, action::kInterrupted);
  if (s.combat_mode) queue(s, action::kCombatStand);
}

bool catch_ledge(AvatarState& s, const ActsData& d, World& w) {
  if (!s.walk_last_frame || s.hanging) return false;
  const auto index = world::index_of(w, kAvatar);
  const auto unit = collision::direction_step(s.facing);
  if (!index || !unit) return false;
  const StoredItem before = w.item(*index).stored;
  for (const std::int32_t k : kReaches) {
    const auto at = reach_place(before, *unit, k);
    if (!at) continue;
    StoredItem moved = before;
    moved.x = at->x;
    moved.y = at->y;
    moved.z = at->z;
    world::replace_record(w, d.world, *index, moved);
    const bool holds =
        w.classic_climbing ? classic_hold(s, d, w) : enhanced_hold(s, d, w, *index, *at);
    if (!holds) continue;
    reset_motion(s);
    s.hanging = 1;
    s.current_action = action::kHang;
    s.current_direction = s.facing;
    hang_pose(s, d, w);
    return true;
  }
  world::replace_record(w, d.world, *index, before);
  return false;
}

}  // namespace acts
