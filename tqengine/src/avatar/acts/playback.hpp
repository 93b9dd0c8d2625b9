#pragma once
// Playing the Avatar's queued actions in real time: starting the first one
// that can start, playing a frame entry whenever its time has come, ending
// it, and the glide that draws each step smoothly.

#include <cstdint>

#include "tqengine/src/avatar/state.hpp"
#include "tqengine/src/world/world.hpp"

namespace acts {

// Starts the first queued action that can start; nothing while one runs.
void start_next(AvatarState& s, const ActsData& d, World& w);
// Plays the running action for dt seconds; whether anything changed.
bool play_frame(AvatarState& s, const ActsData& d, World& w, float dt);
// Moves the glide of the last step on by t seconds; whether the Avatar's
// drawing offset changed.
bool smooth_step(AvatarState& s, World& w, float t);

}  // namespace acts
