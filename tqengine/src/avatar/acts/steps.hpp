#pragma once
// One frame entry of the Avatar's running action played against the World
// (its motion under the free, climbing or jump rule, a blocked step, a step
// off an edge), and what the end of an action settles before the next one
// starts (the landing, getting up, the support under classic climbing).

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

enum class StepOutcome : std::uint8_t {
  kPlayed,     // the step played; the next one may follow in this frame
  kFrameEnds,  // blocked or stepped off an edge: nothing more plays this frame
};

// Plays entry steps[position] of the running action; the Avatar exists and
// the entry does.
StepOutcome play_step(AvatarState& s, const ActsData& d, World& w);

// Takes out the running action, which has no further step, and settles the
// Avatar where it ended. False when the Avatar is set falling instead: then
// nothing more plays this frame.
bool finish_action(AvatarState& s, const ActsData& d, World& w);

// Whether nothing holds the Avatar up where it stands; false without it.
bool unsupported(const ActsData& d, const World& w);

}  // namespace acts
