/*
 * Walks actors to their targets over many ticks and finishes the script process waiting on each
 * walk. A tick first drops followers that are fighting, then steps the others: a follower waits
 * out its animation, checks for arrival and the tick limit, and then plays the next step or
 * searches for a path. A change in the actor's blocked count since the last step means the step
 * was cut short and forces a new plan. Replans and ticks are both limited, so a walk ends in
 * arrival or failure.
 */
#include "tqengine/src/path/followers.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "tqengine/src/path/find.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/actor_steps.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/game_lists.hpp"
#include "tqengine/src/world/scenery.hpp"

namespace path {

namespace {

constexpr std::uint64_t kWalkAction = 0;
constexpr std::uint64_t kCombatWalkAction = 8;
constexpr std::uint64_t kStandAction = 2;
constexpr ItemNumber kAvatar = 1;

// Plays step i of the path, or plans again when it can no longer be played
// from where the actor stands.
Progress play(PathFollower& f, const actors::AnimData& d, World& w, std::uint64_t action,
              std::uint64_t i) {
  const PathStep step = (*f.path)[i];
  if (!actors::try_steps(w, d.table, f.actor, action, step.direction, step.frames))
    return replan(f, d, w);
  f.last_direction = step.direction;
  // Read before the animation starts, so that a block during it shows up as a difference from the
  // snapshot.
  f.blocked_snapshot = actors::blocked_count(w, f.actor);
  actors::start_animation(w, d, f.actor, action, step.direction, step.frames);
  f.next = i + 1;
  return kGoing;
}

Progress plan_and_play(PathFollower& f, const actors::AnimData& d, World& w, std::uint64_t action,
                       SearchWork* searches) {
  // A radius near the 32-bit limit asks for no more than the whole map.
  const auto within = static_cast<std::int32_t>(
      std::min<std::int64_t>(tolerance(f), std::numeric_limits<std::int32_t>::max()));
  const std::uint64_t walked = w.walked;
  // The first search lets other actors be walked through; once a replan has happened they block,
  // so that the new path leads round them.
  const auto found = find(w, d, f.actor, action, f.target_x, f.target_y, within, f.replans != 0);
  // Charged before the result is looked at, because a failed search costs work as well.
  if (searches) searches->spent += w.walked - walked + kSearchStartWork;
  if (!found) {
    follower_anim(f, d, w);
    return kFailed;
  }
  f.path = found->steps;
  f.next = 0;
  return play(f, d, w, action, 0);
}

// Height is ignored: an actor directly above or below the target has arrived.
bool arrived(const PathFollower& f, const Item& actor) {
  const std::int64_t dx = std::abs(std::int64_t{actor.stored.x} - f.target_x);
  const std::int64_t dy = std::abs(std::int64_t{actor.stored.y} - f.target_y);
  return std::max(dx, dy) <= tolerance(f);
}

// Visits the followers in order, keeping those the visit keeps in their
// order; the visits may finish processes, so they run strictly in order.
template <class Visit>
void keep_if(PathFollowers& list, Visit&& visit) {
  // Compacts in place: if the second of three is dropped, the third moves to index 1 and the list
  // shrinks to 2. The caller's visit works on the element before it is moved.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!visit(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

}  // namespace

// A finished process may still be found in the machine, so presence alone is not enough.
bool process_alive(const UsecodeVm& m, std::uint16_t pid) {
  const Process* p = vm::find(m, pid);
  return p != nullptr && !p->finished;
}

PathFollower new_follower(ItemNumber actor, WorldPoint target, std::int32_t radius,
                          std::uint64_t direction, std::uint16_t pid) {
  PathFollower f;
  f.last_direction = direction;
  f.target_x = target.x;
  f.target_y = target.y;
  f.target_z = target.z;
  f.radius = radius;
  f.pid = pid;
  f.actor = actor;
  return f;
}

// Widened before the slack is added, so a radius near the 32-bit limit cannot overflow. A negative
// radius counts as 0.
std::int64_t tolerance(const PathFollower& f) {
  return std::int64_t{std::max(f.radius, 0)} + kArrivalSlack;
}

std::uint64_t walking_action(const World& w, const AnimTable& table, ItemNumber actor) {
  const Item* it = world::find(w, actor);
  if (it && combat::in_combat(w, actor) && anim::action(table, it->stored.shape, kCombatWalkAction))
    return kCombatWalkAction;
  return kWalkAction;
}

// Foretells, without changing anything, whether step_follower would reach a search now, so its
// conditions must be kept in step with that method. The tick test is >= here because step_follower
// counts the tick first and then tests with >.
bool would_search(const PathFollower& f, const World& w) {
  if (actors::is_animating(w, f.actor)) return false;
  const Item* it = world::find(w, f.actor);
  if (!it || arrived(f, *it) || f.ticks >= kMaxTicks) return false;
  if (!f.path) return true;
  const bool cut_short = actors::blocked_count(w, f.actor) != f.blocked_snapshot;
  return cut_short && f.replans < kMaxReplans;
}

Progress step_follower(PathFollower& f, const actors::AnimData& d, World& w, SearchWork* searches) {
  // Returns before the tick is counted, so waiting for search work does not use up the walk's time
  // limit.
  if (searches && searches->spent_all() && would_search(f, w)) return kGoing;
  ++f.ticks;
  if (actors::is_animating(w, f.actor)) return kGoing;
  const Item* it = world::find(w, f.actor);
  // An actor gone from this World may never come back: the walk still ends
  // at the tick limit, so its waiting script does not wait for ever.
  if (!it) return f.ticks > kMaxTicks ? kFailed : kGoing;
  // Tested ahead of the tick limit, so an actor that arrives on its last tick still succeeds.
  if (arrived(f, *it)) {
    follower_anim(f, d, w);
    return kArrived;
  }
  if (f.ticks > kMaxTicks) {
    follower_anim(f, d, w);
    return kFailed;
  }
  const std::uint64_t action = walking_action(w, d.table, f.actor);
  if (f.path) {
    // An undisturbed walk plays on, and one whose steps have run out drops its path and searches
    // on a later call. A walk that was cut short replans and searches in this same call.
    if (actors::blocked_count(w, f.actor) == f.blocked_snapshot) {
      if (f.next < f.path->size()) return play(f, d, w, action, f.next);
      return replan(f, d, w);
    }
    if (replan(f, d, w) == kFailed) return kFailed;
  }
  return plan_and_play(f, d, w, action, searches);
}

// Leaves the actor in the first frame of standing, facing its last direction, so it does not
// freeze in mid-step. The mirrored flag is cleared before it is set again, since the walking frame
// may have left it on.
void follower_anim(const PathFollower& f, const actors::AnimData& d, World& w) {
  const auto stored = world::stored_record(w, f.actor);
  if (!stored) return;
  const auto first = world::anim_step(d.table, stored->shape, kStandAction, f.last_direction, 0);
  if (!first) return;
  StoredItem s = *stored;
  s.frame = first->frame;
  s.flags = static_cast<std::uint16_t>((s.flags & ~anim::kMirroredFlag) |
                                       (first->mirrored ? anim::kMirroredFlag : 0));
  world::set_record_of(w, d.world, f.actor, s);
}

// Only drops the path and counts the attempt; the search itself is left to plan_and_play. The
// count must rise here, as it also switches on blocking by other actors.
Progress replan(PathFollower& f, const actors::AnimData& d, World& w) {
  if (f.replans >= kMaxReplans) {
    follower_anim(f, d, w);
    return kFailed;
  }
  ++f.replans;
  f.path.reset();
  return kGoing;
}

// The Avatar keeps its walk while fighting. For others the process finishes with 0 and the
// follower goes.
void cancel_in_combat(PathFollowers& list, const World& w, UsecodeVm& m) {
  if (combat::actors_in_combat(w).empty()) return;
  keep_if(list, [&](PathFollower& f) {
    if (f.actor == kAvatar || !combat::in_combat(w, f.actor)) return true;
    procs::finish(m, f.pid, 0);
    return false;
  });
}

void step_followers(PathFollowers& list, const actors::AnimData& d, World& w, UsecodeVm& m,
                    SearchWork* searches) {
  keep_if(list, [&](PathFollower& f) {
    // With its process gone nobody waits for the walk, so the actor is put to standing and there
    // is nothing to finish.
    if (!process_alive(m, f.pid)) {
      follower_anim(f, d, w);
      return false;
    }
    const Progress r = step_follower(f, d, w, searches);
    if (r == kGoing) return true;
    procs::finish(m, f.pid, r);
    return false;
  });
}

void cancel_for(Game& g, ItemNumber actor) {
  // The pids are gathered before the followers holding them are removed, and the processes finish
  // last, when the list no longer names this actor.
  const std::vector<std::uint16_t> ended = waiting_pids(g.path_followers, actor);
  keep_if(g.path_followers, [&](const PathFollower& f) { return f.actor != actor; });
  if (!g.scripts) return;
  for (const std::uint16_t pid : ended) procs::finish(g.scripts->machine, pid, 0);
}

// Unlike cancel_for, this finishes no processes.
void forget_all(PathFollowers& list) { list.clear(); }

bool step_all(Game& g, game::TickScratch& scratch) {
  if (!g.scripts) return true;
  const actors::AnimData d{*g.world_data, g.data->anim};
  // Runs before the stepping, so an actor that has begun to fight takes no further step of its
  // walk.
  cancel_in_combat(g.path_followers, g.world, g.scripts->machine);
  SearchWork searches{scratch.search_work};
  step_followers(g.path_followers, d, g.world, g.scripts->machine, &searches);
  return true;
}

}  // namespace path
