#pragma once
// The frame's game step, taken when nothing modal is up: the game's update
// once, the shake it leaves, and the painter's view of the world.

#include "tqengine/src/game/game.hpp"
#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// dt is the frame interval, already capped.
void game_frame(App& a, Game& g, const FrameView& f, float dt);

}  // namespace draw
