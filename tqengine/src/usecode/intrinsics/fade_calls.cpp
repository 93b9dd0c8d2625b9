/*
 * Starts screen fades by filling the machine's single fade state with two colour matrices, a step
 * count and a priority, and adds a timer process that scripts can wait on. Each fade first checks
 * whether a running one outranks it, then overwrites the state. The screen inversion is separate:
 * it sets a target for the level ramp and keeps one process for as long as the ramp is moving.
 */
#include "tqengine/src/usecode/intrinsics/fade_calls.hpp"

#include <algorithm>

#include "tqengine/src/usecode/fade.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"
#include "tqengine/src/usecode/intrinsics/intrinsic_call.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace intrinsics::fades {

namespace {

// The largest signed word, so no priority a script can pass to a transform fade outranks a black
// or white fade.
constexpr std::int32_t kScreenPriority = 32767;  // black and white fades
// Any running fade of priority 0 or more refuses lightning, but a running lightning does not,
// since only a higher priority refuses.
constexpr std::int32_t kLightningPriority = -1;
constexpr std::int32_t kDefaultSteps = 30;
constexpr std::int32_t kTransformSteps = 45;
constexpr std::int32_t kLightningSteps = 16;
constexpr std::uint16_t kUpsideDown = 32768;

struct Fade {
  ColourMatrix start;
  ColourMatrix target;
  std::int32_t steps = 0;
  std::int32_t priority = 0;
};

// Refused while a fade of a priority above `limit` runs.
bool refused(const FadeState& f, std::int32_t limit) { return f.active && f.priority > limit; }

// Replaces whatever fade was running; callers must have checked the priority first.
std::int32_t begin(IntrinsicCall& call, const Fade& fade) {
  FadeState& f = call.machine.fade;
  f.active = true;
  f.start = fade.start;
  f.target = fade.target;
  f.steps_left = fade.steps;
  // Kept at 1 or more even when a script asks for 0 steps.
  f.total_steps = std::max(fade.steps, 1);
  f.priority = fade.priority;
  // The timer ends on the scheduler step that shows the target.
  const auto ticks = static_cast<std::uint32_t>(fade.steps) + 1;
  return procs::insert(call.machine, std::nullopt, TimerBody{ticks}, 0, kFadeTimerType);
}

// The first argument word, or the default when the call has none.
std::int32_t steps_argument(const IntrinsicCall& call) {
  // Only a missing argument selects the default; an explicit 0 is kept.
  return call.arguments.size() >= 2 ? arg_word(call, 0) : kDefaultSteps;
}

// The matrix of the last accepted transform, so fades from black or white and lightning end in the
// colours the script chose earlier.
ColourMatrix chosen_transform(const IntrinsicCall& call) {
  return fade::start(call.machine.fade.transform_kind);
}

}  // namespace

std::int32_t to_black(IntrinsicCall& call) {
  if (refused(call.machine.fade, kScreenPriority)) return 0;
  // Starting from the matrix in use now lets a fade that interrupts another continue without a
  // jump in colour.
  const ColourMatrix now = call.machine.fade.current;
  return begin(call, {now, fade::kBlack, steps_argument(call), kScreenPriority});
}

std::int32_t from_black(IntrinsicCall& call) {
  if (refused(call.machine.fade, kScreenPriority)) return 0;
  return begin(call, {fade::kBlack, chosen_transform(call), steps_argument(call), kScreenPriority});
}

std::int32_t to_transform(IntrinsicCall& call) {
  const std::int32_t priority = arg_sword(call, 2);
  if (refused(call.machine.fade, priority)) return 0;
  const std::uint16_t kind = arg_word(call, 0);
  const ColourMatrix now = call.machine.fade.current;
  const std::int32_t pid = begin(call, {now, fade::start(kind), kTransformSteps, priority});
  // Recorded only once the fade is accepted, so a refused one leaves the earlier choice for later
  // fades to return to.
  call.machine.fade.transform_kind = kind;
  return pid;
}

std::int32_t lightning(IntrinsicCall& call) {
  if (refused(call.machine.fade, kLightningPriority)) return 0;
  return begin(call, {fade::kWhite, chosen_transform(call), kLightningSteps, kLightningPriority});
}

std::int32_t to_white(IntrinsicCall& call) {
  if (refused(call.machine.fade, kScreenPriority)) return 0;
  const ColourMatrix now = call.machine.fade.current;
  return begin(call, {now, fade::kWhite, kDefaultSteps, kScreenPriority});
}

std::int32_t from_white(IntrinsicCall& call) {
  if (refused(call.machine.fade, kScreenPriority)) return 0;
  return begin(call, {fade::kWhite, chosen_transform(call), kDefaultSteps, kScreenPriority});
}

std::int32_t invert(IntrinsicCall& call) {
  UsecodeVm& m = call.machine;
  LevelRamp& ramp = m.level_ramp;
  // While the earlier process still runs, a new call only turns the ramp around and answers the
  // same pid, so scripts waiting on it stay valid.
  if (ramp.inverter_pid) {
    const Process* p = vm::find(m, *ramp.inverter_pid);
    if (p != nullptr && !p->finished) {
      ramp.target = ramp.target == 0 ? kUpsideDown : 0;
      return *ramp.inverter_pid;
    }
  }
  // With no ramp running the direction comes from the level itself: 0 heads for 32768, and any
  // other level heads back to 0.
  ramp.target = ramp.level == 0 ? kUpsideDown : 0;
  const std::uint16_t pid = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  // A refused process is not recorded: nothing could wait on it.
  ramp.inverter_pid = pid != 0 ? std::optional<std::uint16_t>(pid) : std::nullopt;
  return pid;
}

}  // namespace intrinsics::fades
