#pragma once
// Path followers: each replays a found path one walking animation at a time,
// plans again (with actors blocking) when a step was cut short or can no
// longer be played, and ends as arrived or failed, handing the result to the
// process that waits for it.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/game/records/path_followers.hpp"
#include "tqengine/src/game/tick_step.hpp"
#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/actor_anim.hpp"

namespace path {

// What a follower's step reports.
enum Progress : std::uint8_t { kFailed = 0, kArrived = 1, kGoing = 2 };

// A follower gives up once it has been stepped this many ticks.
constexpr std::uint32_t kMaxTicks = 1800;
// How close counts as arrived beyond the follower's own radius.
constexpr std::int32_t kArrivalSlack = 48;
// The walk's waiting process.
constexpr std::uint16_t kFollowerProcessType = 516;
// Plans after the first; the next need gives up.
constexpr std::uint32_t kMaxReplans = 3;

// A new follower of the actor toward the target, facing `direction` until
// its first step.
PathFollower new_follower(ItemNumber actor, WorldPoint target, std::int32_t radius,
                          std::uint64_t direction, std::uint16_t pid);
// max(radius, 0) + 48.
std::int64_t tolerance(const PathFollower& f);
// Action 8 for an actor in combat whose shape has it, else 0.
std::uint64_t walking_action(const World& w, const AnimTable& table, ItemNumber actor);

// One tick of the follower: kGoing while it walks or waits for its actor's
// animation, kArrived within the tolerance, kFailed when no path is left.
Progress step_follower(PathFollower& f, const actors::AnimData& d, World& w);
// Puts the actor into the first frame of its standing action in the last
// direction; nothing when the actor or those frames are missing.
void follower_anim(const PathFollower& f, const actors::AnimData& d, World& w);
// Drops the path so that the next step plans again; gives up (kFailed, in
// the standing pose) past the last re-plan.
Progress replan(PathFollower& f, const actors::AnimData& d, World& w);

// Whether some process with the pid has not ended.
bool process_alive(const UsecodeVm& m, std::uint16_t pid);

// Followers of NPCs in combat end with 0; the Avatar's never.
void cancel_in_combat(PathFollowers& list, const World& w, UsecodeVm& m);
// Steps every follower in order: one whose process has ended is dropped
// without a result, one that ends finishes its process with the result.
void step_followers(PathFollowers& list, const actors::AnimData& d, World& w, UsecodeVm& m);
// Every follower of the actor leaves the list; with scripts their processes
// end with 0.
void cancel_for(Game& g, ItemNumber actor);

// A map change drops every follower; their processes go with the map's.
void forget_all(PathFollowers& list);

// Tick step: while scripts run, the combat cancellations, then the steps.
bool step_all(Game& g, game::TickScratch&);

}  // namespace path
