#pragma once
// What every part of the Avatar's action handling shares: the actions of the
// Avatar's shape by name, the data the handling reads, and the small rules
// on the state itself (the stance, idleness, resetting the motion).

#include <cstdint>

#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/game/records/avatar.hpp"
#include "tqengine/src/world/actor_anim.hpp"
#include "tqengine/src/world/data.hpp"

namespace acts {

// Actions of the Avatar's shape in the animation table.
namespace action {
constexpr std::uint64_t kWalk = 0;
constexpr std::uint64_t kRun = 1;
constexpr std::uint64_t kStand = 2;
constexpr std::uint64_t kJumpInPlace = 3;
constexpr std::uint64_t kGetUp = 4;
constexpr std::uint64_t kDrawWeapon = 5;
constexpr std::uint64_t kPutAway = 6;
constexpr std::uint64_t kSwing = 7;
constexpr std::uint64_t kStepForward = 8;  // in combat
constexpr std::uint64_t kStepBack = 9;     // in combat
constexpr std::uint64_t kRunningJump = 10;
constexpr std::uint64_t kCarefulStep = 12;
constexpr std::uint64_t kRecoil = 13;
constexpr std::uint64_t kCombatStand = 15;
constexpr std::uint64_t kInterrupted = 16;
constexpr std::uint64_t kJumpToPoint = 17;
constexpr std::uint64_t kFirstJump = 19;  // jumps of increasing length up to 26
constexpr std::uint64_t kLastJump = 26;
constexpr std::uint64_t kTurnLeft = 32;
constexpr std::uint64_t kTurnRight = 33;
constexpr std::uint64_t kLookDown = 42;
constexpr std::uint64_t kFallDown = 44;
constexpr std::uint64_t kHang = 45;
constexpr std::uint64_t kClimbUp = 46;
constexpr std::uint64_t kKick = 58;
constexpr std::uint64_t kBlock = 59;
constexpr std::uint64_t kLowerBlock = 60;
constexpr std::uint64_t kBlockedStep = 61;  // recorded after a blocked step
}  // namespace action

// The Avatar's item number.
constexpr ItemNumber kAvatar = 1;

// What the Avatar's actions read of the game's data.
struct ActsData {
  const GameData& game;
  const WorldData& world;

  actors::AnimData anim() const { return {world, game.anim}; }
};

// 15 in combat mode, else 2.
std::uint64_t stance(const AvatarState& s);
// No running action, an empty queue and no step motion.
bool is_idle(const AvatarState& s);
// Drops the running action, the step motion, the jump target and the
// permission to step down, and empties the queue.
void reset_motion(AvatarState& s);
// Swings and kicks under way: the running action and the queued ones.
int attacks_under_way(const AvatarState& s);

}  // namespace acts
