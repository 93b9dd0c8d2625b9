/*
 * Moves each running animation on by one tick and tries out whole animations without moving
 * anyone. For the pass the list is taken out of the World, so an animation started meanwhile lands
 * in a fresh list and is not stepped in the same tick. Follow-ups wait until every record has had
 * its turn, and the surviving records then go back ahead of the newcomers.
 */
#include "tqengine/src/world/actor_steps.hpp"

#include <algorithm>
#include <utility>

#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/steps.hpp"

namespace actors {

namespace {

struct FollowUp {
  std::uint64_t action = 0;
  ItemNumber actor = 0;
  std::uint64_t direction = 0;
};

void flip_half_toggle(World& w, ItemNumber actor) {
  world::change_actor(w, actor, [](ActorState& s) { s.half_toggle = !s.half_toggle; });
}

// An animation that only changes the frame shows entry k.
void show_in_place(World& w, const AnimData& d, const ActorAnimation& r, std::uint64_t k) {
  const auto stored = world::stored_record(w, r.actor);
  const auto entry = world::anim_entry(d.table, stored->shape, r.action, r.direction, k);
  if (entry) show_entry(w, d, r.actor, entry->frame);
}

// The animation has played its last step.
void finish(World& w, const AnimData& d, const ActorAnimation& r,
            std::vector<FollowUp>& follow_ups) {
  // Reached only by playing to the end: a record dropped because its step was blocked or its actor
  // is gone flips no toggle here and files no follow-up.
  if (r.half_toggle) flip_half_toggle(w, r.actor);
  if (r.follow_up) follow_ups.push_back({r.follow_up->first, r.actor, r.follow_up->second});
  queue_if_death_action(w, d.table, r.actor, r.action);
}

// One tick of one record; false when the record ends. `frozen` is
// ascending.
bool step_record(World& w, const AnimData& d, ActorAnimation& r, std::span<const ItemNumber> frozen,
                 std::vector<FollowUp>& follow_ups) {
  // Cleared ahead of the frozen test, so a frozen actor's record loses the mark too, while its
  // countdown and position stand still.
  r.fresh = 0;
  if (std::binary_search(frozen.begin(), frozen.end(), r.actor)) return true;
  // A countdown of 3 waits through two ticks and steps on the third.
  if (--r.countdown > 0) return true;
  ++r.position;
  r.countdown = r.period;
  // The last step stays up for a full period before the end: with 4 steps, position 3 is the last
  // applied and the record finishes when it reaches 4.
  if (r.position >= r.steps.size()) {
    finish(w, d, r, follow_ups);
    return false;
  }
  const Item* it = world::find(w, r.actor);
  if (!it) return false;
  const AnimStep step{r.action, r.direction, r.steps[r.position]};
  if (r.in_place) {
    show_in_place(w, d, r, step.k);
    return true;
  }
  const WorldPoint before{it->stored.x, it->stored.y, it->stored.z};
  StepMotion motion = r.blocked ? StepMotion{} : step_motion(w, d, r.actor, step);
  const AnimAction* act = anim::action(d.table, world::find(w, r.actor)->stored.shape, r.action);
  if (motion.kind == StepMotion::Kind::kBlocked) {
    // Without the flag the record ends here, and on_blocked is handed the follow-up. With it the
    // animation plays on, and `blocked` keeps later steps from asking for a motion again.
    if (!act || !(act->flags & actflag::kGoesOnBlocked)) {
      on_blocked(w, d, r.actor, step, r.follow_up, r.waiting_pid);
      return false;
    }
    r.blocked = 1;
    motion = {};
  }
  apply_step(w, d, r.actor, step, motion);
  check_support(w, d, r.actor, step, before);
  return true;
}

}  // namespace

std::vector<Unsupported> step_all(World& w, const AnimData& d, std::span<const ItemNumber> frozen) {
  // As many actors may fly as animate: each record looks itself up.
  std::vector<ItemNumber> flying(frozen.begin(), frozen.end());
  // step_record looks actors up by binary search, which needs ascending order; the caller's list
  // may come in any order.
  std::sort(flying.begin(), flying.end());
  AnimationList running = std::exchange(w.animations, {});
  std::vector<FollowUp> follow_ups;
  running.keep_if([&](ActorAnimation& r) { return step_record(w, d, r, flying, follow_ups); });
  for (const FollowUp& f : follow_ups) start_animation(w, d, f.actor, f.action, f.direction);
  AnimationList started = std::exchange(w.animations, std::move(running));
  // Appending drops an actor's earlier record, so a newly started animation replaces a surviving
  // one of the same actor.
  w.animations.append(std::move(started));
  return std::exchange(w.unsupported, {});
}

std::vector<SpecialStep> take_special_steps(World& w) { return std::exchange(w.special_steps, {}); }

std::vector<ItemNumber> take_death_queue(World& w) { return std::exchange(w.death_queue, {}); }

std::optional<WorldPoint> try_steps(const World& w, const AnimTable& table, ItemNumber actor,
                                    std::uint64_t action, std::uint64_t direction,
                                    std::uint64_t limit) {
  const Item* it = world::find(w, actor);
  if (!it) return std::nullopt;
  const AnimAction* act = anim::action(table, it->stored.shape, action);
  const auto* entries = anim::frames(table, it->stored.shape, action, direction);
  if (!act || !entries) return std::nullopt;
  const std::vector<std::uint64_t> steps = step_list(w, actor, action, act->flags, entries->size());
  WorldPoint at{it->stored.x, it->stored.y, it->stored.z};
  // Each step is tried from where the previous one ended; an empty step list answers the actor's
  // present position.
  for (std::size_t i = 0; i < steps.size() && (limit == 0 || i < limit); ++i) {
    if (steps[i] >= entries->size()) return std::nullopt;
    const auto next = collision::try_step(w, actor, at, (*entries)[steps[i]], direction, true);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

}  // namespace actors
