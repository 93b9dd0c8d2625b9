#pragma once
// Actor animations: the steps an animation plays, its start, one step's
// motion with its collision tests, what a shown step writes and makes heard,
// the support check after a step, being blocked, and the stop. The running
// records live in World::animations, one per actor; the tick's pass over them
// is in actor_steps.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tqdata/src/anim.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/world.hpp"

namespace actors {

// Action flags.
namespace actflag {
constexpr std::uint16_t kTwoHalves = 0x0001;
constexpr std::uint16_t kLeadIn = 0x0004;
constexpr std::uint16_t kGoesOnBlocked = 0x0008;
constexpr std::uint16_t kFlying = 0x0080;
constexpr std::uint16_t kDeath = 0x8000;
}  // namespace actflag

// Frame-entry flag of a step that makes a footstep sound.
constexpr std::uint16_t kFootstepFlag = 0x0800;
// The last action an actor gets when it is stopped by being blocked.
constexpr std::uint64_t kBlockedAction = 61;
constexpr std::uint64_t kStandAction = 2;
constexpr std::uint64_t kCombatStandAction = 15;

// What the animation code reads of the game's data.
struct AnimData {
  const WorldData& world;
  const AnimTable& table;
};

// One frame entry of an animation: entry k of (action, direction).
struct AnimStep {
  std::uint64_t action = 0;
  std::uint64_t direction = 0;
  std::uint64_t k = 0;
};

struct AnimStart {
  bool started = false;
  std::uint32_t ticks = 0;  // how long it plays

  bool operator==(const AnimStart&) const = default;
};

// What one step does to the actor.
struct StepMotion {
  enum class Kind { kBlocked, kNone, kMove };
  Kind kind = Kind::kNone;
  WorldPoint to;

  bool operator==(const StepMotion&) const = default;
};

// Entry k of the step, none when missing.
const AnimFrame* entry_of(const AnimTable& table, std::uint32_t shape, const AnimStep& s);

// The entries an animation of `action` (with these flags, n entries in the
// chosen direction) plays for the actor, from its half toggle and its last
// action.
std::vector<std::uint64_t> step_list(const World& w, ItemNumber actor, std::uint64_t action,
                                     std::uint16_t flags, std::uint64_t n);

// Starts the animation, replacing any the actor runs; a nonzero limit cuts
// the steps to at most that many.
AnimStart start_animation(World& w, const AnimData& d, ItemNumber actor, std::uint64_t action,
                          std::uint64_t direction, std::uint64_t limit = 0);
// An animation that only changes the frame: the last entry at once, then
// entries 1 to n - 1. The last action becomes `last_action`.
AnimStart start_in_place(World& w, const AnimData& d, ItemNumber actor, std::uint64_t action,
                         std::uint64_t direction, std::uint64_t last_action);
// Shows the entry's frame and mirror flag on the actor, moving nothing: the
// steps of an animation that only changes the frame.
void show_entry(World& w, const AnimData& d, ItemNumber actor, const AnimFrame& entry);
// The script process waiting on the actor's animation (0: none); nothing
// when the actor runs none.
void set_waiting_pid(World& w, ItemNumber actor, std::uint16_t pid);
// Ends the actor's animation without its follow-up. Stopped before any step
// pass, the actor gets back the record it had before the start.
void stop_animation(World& w, const AnimData& d, ItemNumber actor);

// Where the step takes the actor. Writes the actor's mirror flag when the
// entry's differs.
StepMotion step_motion(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s);
// Shows the step: frame, mirror flag and the motion's position, and the
// step's sounds and triggers.
void apply_step(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                const StepMotion& motion);
// After a climbing step: files the actor as unsupported when no diagonal
// pair of its footprint's quarters rests on something.
void check_support(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                   WorldPoint before);
// The actor's step was blocked: counts it, finishes the waiting process and
// starts the follow-up or the standing action.
void on_blocked(World& w, const AnimData& d, ItemNumber actor, const AnimStep& s,
                std::optional<std::pair<std::uint64_t, std::uint64_t>> follow_up,
                std::uint16_t pid);
// Files the actor for the death queue when the action is its shape's death
// action (never the Avatar).
bool queue_if_death_action(World& w, const AnimTable& table, ItemNumber actor,
                           std::uint64_t action);
// The footstep the entry makes, from what the actor stands on.
std::optional<std::uint16_t> footstep_sound(const World& w, ItemNumber actor, std::uint64_t action,
                                            const AnimFrame& entry);

}  // namespace actors
