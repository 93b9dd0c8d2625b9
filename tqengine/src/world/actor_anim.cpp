/*
 * Starts, shows, blocks and stops the animations of actors. A start works out the step list, tests
 * the first step with step_motion, writes it with apply_step and checks the footing, then files a
 * record in World::animations for the later steps. A blocked first step goes to on_blocked
 * instead, which may start a standing animation through the same start function. Sounds,
 * unsupported actors and deaths are not handled here but filed in the world for others to take up.
 */
#include "tqengine/src/world/actor_anim.hpp"

#include <algorithm>
#include <numeric>

#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/ground.hpp"
#include "tqengine/src/world/step_lists.hpp"
#include "tqengine/src/world/step_output.hpp"
#include "tqengine/src/world/steps.hpp"
#include "tqengine/src/world/touching.hpp"

namespace actors {

namespace {

constexpr std::int32_t kStepLimit = 8;  // climbing and dropping of a climbing step
constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kGhostShape = 411;
constexpr std::uint32_t kFireskullShape = 413;
// What a start costs a script, in quarters of a plain instruction: the first
// step tested against the map and the actor's record and cells changed cost
// as much as a hundred instructions whatever the map holds.
constexpr std::uint64_t kAnimStartWork = 128;

bool triggers_specials(std::uint32_t shape) {
  return shape == kGhostShape || shape == kFireskullShape;
}

// Subtracts as unsigned, where overflow wraps; the same overflow on signed values would be
// undefined.
std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

WorldPoint position_of(const StoredItem& s) { return {s.x, s.y, s.z}; }

bool is_mirrored(const AnimFrame& e) { return (e.frame_flags & anim::kMirroredFlag) != 0; }

// Clears the mirror bit before setting it, so the other flags stay as they were.
std::uint16_t with_mirror(std::uint16_t flags, bool mirrored) {
  return static_cast<std::uint16_t>((flags & ~itemflag::kMirrored) |
                                    (mirrored ? itemflag::kMirrored : 0));
}

std::uint32_t shape_of(const World& w, ItemNumber actor) {
  const Item* it = world::find(w, actor);
  return it ? it->stored.shape : 0;
}

// A diagonal pair of the footprint's quarters rests on something.
bool supported_at(const World& w, const WorldData& data, ItemNumber actor, WorldPoint p) {
  const std::uint8_t mask = collision::support_quarters(w, data, actor, p, true);
  // Two opposite corners are enough to hold the actor, while two neighbouring ones are not:
  // south-east with north-west passes, south-east with north-east alone fails both tests.
  constexpr std::uint8_t kFalling = collision::quarter::kSouthEast | collision::quarter::kNorthWest;
  constexpr std::uint8_t kRising = collision::quarter::kNorthEast | collision::quarter::kSouthWest;
  return (mask & kFalling) == kFalling || (mask & kRising) == kRising;
}

// The sign of b - a.
std::int32_t sign_toward(std::int32_t a, std::int32_t b) { return b > a ? 1 : (b < a ? -1 : 0); }

std::uint16_t footstep_on(std::uint32_t ground, bool walking) {
  switch (ground) {
    case 3:
    case 4:
    case 9:
    case 11:
    case 92:
    case 94: return 43;
    case 126:
    case 128: return 205;
    default: break;
  }
  // The grounds in the switch sound the same at any pace; from here on walking picks the first
  // number and other actions the second, so ground 162 gives 145 or 153.
  if (ground >= 161 && ground <= 164) return walking ? 145 : 153;
  return walking ? 144 : 151;
}

// The running record of an animation that starts now from `saved`; each
// step lasts the action's frame delay + 1 ticks.
ActorAnimation new_record(ItemNumber actor, const StoredItem& saved, const AnimAction& act,
                          std::uint64_t action, std::uint64_t direction,
                          std::vector<std::uint64_t> steps) {
  const std::int32_t period = std::int32_t{act.frame_delay} + 1;
  ActorAnimation record;
  record.steps = std::move(steps);
  record.action = action;
  record.direction = direction;
  record.saved = saved;
  record.countdown = period;
  record.period = period;
  record.actor = actor;
  return record;
}

// Files the record among the running ones; how many ticks it plays.
std::uint32_t run(World& w, ActorAnimation record) {
  // Counted before the record is moved away, which would leave its steps empty. A frame delay of 2
  // makes a period of 3, so five steps play 15 ticks.
  const auto ticks = static_cast<std::uint32_t>(record.period * record.steps.size());
  w.animations.push_back(std::move(record));
  return ticks;
}

void set_last(World& w, ItemNumber actor, std::uint64_t action, std::uint64_t direction) {
  world::change_actor(w, actor, [action, direction](ActorState& s) {
    s.last_action = static_cast<std::uint16_t>(action);
    s.last_direction = static_cast<std::uint16_t>(direction);
  });
}

void set_last_action(World& w, ItemNumber actor, std::uint64_t action) {
  world::change_actor(
      w, actor, [action](ActorState& s) { s.last_action = static_cast<std::uint16_t>(action); });
}

}  // namespace

const AnimFrame* entry_of(const AnimTable& table, std::uint32_t shape, const AnimStep& s) {
  const auto* entries = anim::frames(table, shape, s.action, s.direction);
  // A table may hold fewer entries than the step number asks for; callers take null as "no such
  // step".
  if (!entries || s.k >= entries->size()) return nullptr;
  return &(*entries)[s.k];
}

std::vector<std::uint64_t> step_list(const World& w, ItemNumber actor, std::uint64_t action,
                                     std::uint16_t flags, std::uint64_t n) {
  const ActorState* s = world::find_actor(w, actor);
  const bool toggled = s && s->half_toggle;
  // The list depends on the actor's last action, so it must be made before a start writes the new
  // one.
  return anim::step_sequence(flags, n, toggled ? 1 : 0, last_action(w, actor) == action);
}

AnimStart start_animation(World& w, const AnimData& d, ItemNumber actor, std::uint64_t action,
                          std::uint64_t direction, std::uint64_t limit) {
  const auto saved = world::stored_record(w, actor);
  if (!saved) return {};
  const AnimAction* act = anim::action(d.table, saved->shape, action);
  const auto* entries = anim::frames(d.table, saved->shape, action, direction);
  if (!act || !entries) return {};
  std::vector<std::uint64_t> steps = step_list(w, actor, action, act->flags, entries->size());
  const bool limited = limit != 0 && limit < steps.size();
  if (limited) steps.resize(limit);
  // The checks up to here change nothing: a start that fails leaves the actor's running animation
  // in place. From the erase on, the old one is gone even if the new one is blocked at once.
  if (steps.empty() || steps[0] >= entries->size()) return {};
  w.animations.erase(actor);
  w.walked += kAnimStartWork;

  const AnimStep first{action, direction, steps[0]};
  // The result must be known before apply_step, since a blocked step without kGoesOnBlocked may
  // not show its frame or file a record.
  StepMotion motion = step_motion(w, d, actor, first);
  const bool blocked = motion.kind == StepMotion::Kind::kBlocked;
  if (blocked && !(act->flags & actflag::kGoesOnBlocked)) {
    // Only the direction is kept from the failed start; on_blocked sets the last action to
    // kBlockedAction. The start still counts as started, with 0 ticks, even when on_blocked has
    // put a standing animation in its place.
    world::change_actor(w, actor, [direction](ActorState& s) {
      s.last_direction = static_cast<std::uint16_t>(direction);
    });
    on_blocked(w, d, actor, first, std::nullopt, 0);
    return {true, 0};
  }
  // An action that goes on when blocked gets an empty motion: its frame and sounds come through,
  // but the actor stays where it is.
  if (blocked) motion = {};
  apply_step(w, d, actor, first, motion);
  check_support(w, d, actor, first, position_of(*saved));

  ActorAnimation record = new_record(actor, *saved, *act, action, direction, std::move(steps));
  // A list cut short by the limit does not count as one half of a two-part action, so its flag
  // stays 0.
  record.half_toggle = (act->flags & actflag::kTwoHalves) && !limited ? 1 : 0;
  record.blocked = blocked ? 1 : 0;
  const std::uint32_t ticks = run(w, std::move(record));
  // Written last, because step_list above compares the new action with the previous one.
  set_last(w, actor, action, direction);
  return {true, ticks};
}

AnimStart start_in_place(World& w, const AnimData& d, ItemNumber actor, std::uint64_t action,
                         std::uint64_t direction, std::uint64_t last_action) {
  const auto saved = world::stored_record(w, actor);
  if (!saved) return {};
  const AnimAction* act = anim::action(d.table, saved->shape, action);
  const auto* entries = anim::frames(d.table, saved->shape, action, direction);
  if (!act || !entries || entries->empty()) return {};
  // `saved` was copied before this, so the record keeps the frame the actor had earlier and
  // stop_animation can bring it back. No motion is tested here and no step sound is filed.
  show_entry(w, d, actor, entries->back());
  w.animations.erase(actor);
  w.walked += kAnimStartWork;

  std::vector<std::uint64_t> steps(entries->size());
  std::iota(steps.begin(), steps.end(), std::uint64_t{0});
  ActorAnimation record = new_record(actor, *saved, *act, action, direction, std::move(steps));
  record.in_place = 1;
  const std::uint32_t ticks = run(w, std::move(record));
  // The last direction is left alone, unlike in start_animation.
  set_last_action(w, actor, last_action);
  return {true, ticks};
}

void show_entry(World& w, const AnimData& d, ItemNumber actor, const AnimFrame& entry) {
  auto shown = world::stored_record(w, actor);
  if (!shown) return;
  shown->frame = entry.frame;
  shown->flags = with_mirror(shown->flags, is_mirrored(entry));
  world::set_record_of(w, d.world, actor, *shown);
}

void set_waiting_pid(World& w, ItemNumber actor, std::uint16_t pid) {
  if (ActorAnimation* found = w.animations.find(actor)) found->waiting_pid = pid;
}

void stop_animation(World& w, const AnimData& d, ItemNumber actor) {
  ActorAnimation* found = w.animations.find(actor);
  if (!found) return;
  // Moved out before the erase, which ends the life of the entry `found` points to; the action and
  // the saved record are still needed below.
  const ActorAnimation record = std::move(*found);
  w.animations.erase(actor);
  queue_if_death_action(w, d.table, actor, record.action);
  // The saved record holds position, frame and flags together, so this undoes the first step that
  // the start had already shown. The actor is looked up again, as there must still be an item to
  // write to.
  if (record.fresh == 1 && world::index_of(w, actor)) {
    world::set_record_of(w, d.world, actor, record.saved);
  }
}

StepMotion step_motion(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s) {
  const auto index = world::index_of(w, actor);
  // An actor without an item is blocked, whereas a missing frame entry below is merely a step
  // without motion.
  if (!index) return {StepMotion::Kind::kBlocked, {}};
  StoredItem stored = w.item(*index).stored;
  const AnimFrame* e = entry_of(d.table, stored.shape, s);
  if (!e) return {};
  // The flag is written before the collision tests and stays changed even when the step then turns
  // out blocked.
  if (is_mirrored(*e) != ((stored.flags & itemflag::kMirrored) != 0)) {
    stored.flags ^= itemflag::kMirrored;
    world::replace_record(w, d.world, *index, stored);
  }
  const collision::DirectionStep offset = *collision::frame_offset(*e, s.direction);
  const std::int32_t dx = offset.dx;
  const std::int32_t dy = offset.dy;
  std::int32_t dz = e->z_offset;
  const AnimAction* act = anim::action(d.table, stored.shape, s.action);
  if (act && (act->flags & actflag::kFlying) && combat::in_combat(w, actor)) {
    if (const Item* target = world::find(w, combat::targets(w, actor).current)) {
      // A flying actor in combat drifts one unit per step toward its target's height: from z 30
      // with the target at 40, a z offset of 0 becomes 1, and at equal heights nothing is added.
      dz += sign_toward(stored.z, target->stored.z);
    }
  }
  if (dx == 0 && dy == 0 && dz == 0) return {};
  const WorldPoint from = position_of(stored);
  // A climbing step first looks for a place up to 8 units higher or lower. If there is none it is
  // not blocked yet, but falls through to the plain test with its own z offset.
  if (e->frame_flags & anim::kClimbingFlag) {
    const auto to = collision::step_target(w, actor, from, dx, dy, true, kStepLimit, kStepLimit);
    if (to) return {StepMotion::Kind::kMove, *to};
  }
  const auto to = collision::step_block(w, actor, dx, dy, dz);
  if (!to) return {StepMotion::Kind::kBlocked, {}};
  return {StepMotion::Kind::kMove, *to};
}

void apply_step(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                const StepMotion& motion) {
  const auto index = world::index_of(w, actor);
  if (!index) return;
  // Read afresh, because step_motion may have rewritten the mirror flag since the caller last saw
  // the record.
  StoredItem stored = w.item(*index).stored;
  const AnimFrame* e = entry_of(d.table, stored.shape, s);
  if (!e) return;
  stored.frame = e->frame;
  stored.flags = with_mirror(stored.flags, is_mirrored(*e));
  if (motion.kind == StepMotion::Kind::kMove) {
    stored.x = motion.to.x;
    stored.y = motion.to.y;
    stored.z = motion.to.z;
  }
  // The new position has to be stored before the footstep is chosen, since footstep_sound asks
  // what the actor touches there.
  world::replace_record(w, d.world, *index, stored);
  // The entry's own sound and the footstep are separate, so one step can file both.
  if (e->sound != 0) file_step_sound(w, {e->sound, actor, 2});
  if (const auto sound = footstep_sound(w, actor, s.action, *e)) {
    file_step_sound(w, {*sound, actor, static_cast<std::uint8_t>(s.action == 1 ? 1 : 0)});
  }
  // These shapes get no footstep sound from footstep_sound; the same frame flag files a special
  // step for them instead.
  if ((e->frame_flags & kFootstepFlag) && triggers_specials(stored.shape)) {
    file_special_step(w, {actor, s.action});
  }
}

std::optional<std::uint16_t> footstep_sound(const World& w, ItemNumber actor, std::uint64_t action,
                                            const AnimFrame& entry) {
  const std::uint32_t shape = shape_of(w, actor);
  if (triggers_specials(shape) || !(entry.frame_flags & kFootstepFlag)) return std::nullopt;
  if (shape == kAvatarShape && (action == 5 || action == 6)) return std::nullopt;
  std::vector<ItemNumber> below;
  touching(w, actor, false, true, false, below);
  // Nothing underneath means no sound; with several items below, the first in the list decides.
  if (below.empty()) return std::nullopt;
  return footstep_on(shape_of(w, below.front()), action == 1);
}

void check_support(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                   WorldPoint before) {
  const Item* it = world::find(w, actor);
  if (!it) return;
  const AnimFrame* e = entry_of(d.table, it->stored.shape, s);
  if (!e || !(e->frame_flags & anim::kClimbingFlag)) return;
  const WorldPoint now = position_of(it->stored);
  if (supported_at(w, d.world, actor, now)) return;
  // Files how far the step has just moved the actor, now minus before: going from z 40 to 48 gives
  // 8.
  file_unsupported(w, {actor, wrapping_sub(now.x, before.x), wrapping_sub(now.y, before.y),
                       wrapping_sub(now.z, before.z)});
}

bool queue_if_death_action(World& w, const AnimTable& table, ItemNumber actor,
                           std::uint64_t action) {
  // The Avatar is refused first, whatever flags the action has.
  if (actor == kAvatar) return false;
  const Item* it = world::find(w, actor);
  if (!it) return false;
  const AnimAction* act = anim::action(table, it->stored.shape, action);
  if (!act || !(act->flags & actflag::kDeath)) return false;
  file_death(w, actor);
  return true;
}

void on_blocked(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                std::optional<std::pair<std::uint64_t, std::uint64_t>> follow_up,
                std::uint16_t pid) {
  const Item* it = world::find(w, actor);
  if (!it) return;
  world::change_actor(w, actor, [](ActorState& state) {
    // With this as last action, starting the interrupted action again does not count as repeating
    // it in step_list.
    state.last_action = static_cast<std::uint16_t>(kBlockedAction);
    ++state.blocked_count;
  });
  // Done before the death check returns, so that a script waiting on the animation is finished in
  // either case.
  if (pid != 0) w.finished_pids.push_back(pid);
  if (queue_if_death_action(w, d.table, actor, s.action)) return;

  const std::uint32_t shape = it->stored.shape;
  const AnimAction* act = anim::action(d.table, shape, s.action);
  // Flying actions need no footing. For the others the offset filed is that of the step that
  // failed, or zero when its entry is missing.
  if (!(act && (act->flags & actflag::kFlying)) &&
      !supported_at(w, d.world, actor, position_of(it->stored))) {
    Unsupported u{actor, 0, 0, 0};
    if (const AnimFrame* e = entry_of(d.table, shape, s)) {
      const collision::DirectionStep offset = *collision::frame_offset(*e, s.direction);
      u = {actor, offset.dx, offset.dy, e->z_offset};
    }
    file_unsupported(w, u);
  }
  std::uint64_t stand = kStandAction;
  // The combat stance is used only if the shape has that action; otherwise the plain one serves in
  // combat too.
  if (combat::in_combat(w, actor) && anim::action(d.table, shape, kCombatStandAction)) {
    stand = kCombatStandAction;
  }
  if (follow_up) {
    start_animation(w, d, actor, follow_up->first, follow_up->second);
  } else if (s.action != stand) {
    start_animation(w, d, actor, stand, s.direction);
  }
}

}  // namespace actors
