#pragma once
// What the animation steps leave in the World for the game: sounds, frame
// triggers, deaths and actors off their support, each filed once until the
// game drains its list. A script may start an actor's animation millions
// of times in one tick; each start shows a step, and the game would only
// carry out the same entry again at the same moment.

#include "tqengine/src/world/world.hpp"

namespace actors {

// A sound already waiting at the same actor, of the same kind, is not
// filed again: both would start together, as one sound.
void file_step_sound(World& w, const StepSound& sound);
// The actor's frame trigger for that action fires once per drain.
void file_special_step(World& w, const SpecialStep& step);
// The actor collapses once per drain.
void file_death(World& w, ItemNumber actor);
// The steps an actor took off its support add up into its one entry, as
// the game adds up the pushes it makes of them.
void file_unsupported(World& w, const Unsupported& u);
// Empties the step lists and the processes to finish, where no game carries
// them out.
void drop_step_output(World& w);

}  // namespace actors
