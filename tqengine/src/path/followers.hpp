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

// The work a tick's searches for a path may do, in the World's walk units
// (a quarter of a plain script instruction's time), each search counted
// with kSearchStartWork for its own handling. A search walks the cells
// under every step it tries: in a heap of the item cap one costs about a
// full tick of scripts, and a crowd of walkers there planned all at once.
// A search starts only while the tick's searches have cost less than this
// (about a quarter of that tick); a follower that would plan past it waits,
// untouched, for a tick with work to spare, and the followers keep their
// order. The longest searches of the largest ordinary map cost some 60,000
// units: 600 of them fit.
inline constexpr std::uint64_t kSearchWorkPerTick = 40'000'000;
// A search's own handling, however little it walks: its nodes, its queue,
// the places it has been (about 60 microseconds at most).
inline constexpr std::uint64_t kSearchStartWork = 32'768;

// What the tick's searches have cost so far, and how much they may.
struct SearchWork {
  std::uint64_t& spent;
  std::uint64_t limit = kSearchWorkPerTick;

  bool spent_all() const { return spent >= limit; }
};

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
// With `searches`, a tick that would search once they are spent leaves the
// follower as it was (kGoing), and a search adds what it cost.
Progress step_follower(PathFollower& f, const actors::AnimData& d, World& w,
                       SearchWork* searches = nullptr);
// Whether the follower's next step would search for a path.
bool would_search(const PathFollower& f, const World& w);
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
void step_followers(PathFollowers& list, const actors::AnimData& d, World& w, UsecodeVm& m,
                    SearchWork* searches = nullptr);
// Every follower of the actor leaves the list; with scripts their processes
// end with 0.
void cancel_for(Game& g, ItemNumber actor);

// A map change drops every follower; their processes go with the map's.
void forget_all(PathFollowers& list);

// Tick step: while scripts run, the combat cancellations, then the steps,
// whose searches count toward the tick's (the scratch's search_work).
bool step_all(Game& g, game::TickScratch& scratch);

}  // namespace path
