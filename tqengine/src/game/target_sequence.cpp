/*
 * Runs the aimed action as stages kept in g.target_sequence.running, with a script process
 * standing for it throughout. start fills that slot at stage 0, and each call of step then counts
 * down one tick, moves to the next stage or asks for the pick. The sequence depends on its
 * process, so finishing that from elsewhere stops it at the next step.
 */
#include "tqengine/src/game/target_sequence.hpp"

#include <algorithm>
#include <utility>

#include "tqengine/src/game/avatar_moves.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/usecode/procs.hpp"

namespace game::target_sequence {

namespace {

constexpr std::uint16_t kProcessType = 541;
constexpr std::uint64_t kWindUpAction = 27;
constexpr std::uint64_t kRaiseAction = 29;
constexpr std::uint64_t kSwingAction = 28;
constexpr std::uint16_t kTargetPick = 0x000;

bool process_alive(const UsecodeVm& m, std::uint16_t pid) {
  const Process* p = vm::find(m, pid);
  return p != nullptr && !p->finished;
}

// The pick: the player's target gump, whose process the sequence's process
// waits on.
void put_up_pick(Game& g, AimedAction& a) {
  avatar_animate(g, kSwingAction);
  const auto awaited = static_cast<std::uint16_t>(game::call_intrinsic(g, kTargetPick, {}));
  if (g.scripts) procs::wait_on(g.scripts->machine, a.pid, awaited, false);
  a.stage = 2;
  // With no countdown at stage 2, each later step goes straight to asking for the result.
  a.countdown = 0;
}

}  // namespace

void start(Game& g) {
  if (!g.scripts) return;
  // Nothing steps the replaced sequence again: its process ends here, or it
  // would hold its slot in the process table for good.
  if (const auto old = std::exchange(g.target_sequence.running, std::nullopt);
      old && process_alive(g.scripts->machine, old->pid))
    procs::finish(g.scripts->machine, old->pid, 0);
  const std::uint16_t pid =
      procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, kAvatar, kProcessType);
  const std::uint32_t countdown = avatar_animate(g, kWindUpAction);
  g.target_sequence.running = AimedAction{countdown, pid, 0};
}

std::optional<Picked> step(Game& g) {
  // The slot is emptied first, so that an early return drops the sequence; one that goes on is put
  // back at the end.
  auto taken = std::exchange(g.target_sequence.running, std::nullopt);
  if (!taken || !g.scripts || !process_alive(g.scripts->machine, taken->pid)) return std::nullopt;
  AimedAction a = *taken;
  // A countdown of 3 takes three steps to reach 0, and the fourth starts the next stage.
  if (a.countdown != 0) {
    --a.countdown;
  } else if (a.stage == 0) {
    a.countdown = avatar_animate(g, kRaiseAction);
    a.stage = 1;
  } else if (a.stage == 1) {
    put_up_pick(g, a);
  } else if (const auto picked = procs::result_of(g.scripts->machine, a.pid)) {
    return Picked{static_cast<ItemNumber>(*picked), a.pid};
  }
  g.target_sequence.running = a;
  return std::nullopt;
}

}  // namespace game::target_sequence
