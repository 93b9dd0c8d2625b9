#pragma once
// The frame's game step, taken when nothing modal is up: the Avatar's
// input from what the player holds, the game's update once, then what
// follows it (the shake, the combat music, the death sequence, the camera,
// the game's events for the interface, item windows out of reach, the
// cut-away, the Avatar's statistics and the painter's view). While
// something modal is up the modal step runs instead and the game stands
// still.

#include "tqengine/src/game/game.hpp"
#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// A frame while a menu, the options panel, credits, a film or the slider
// is up: no update, no input for the Avatar, no events taken.
void modal_frame(App& a, shell::Instant now);

// dt is the frame interval, already capped; now the frame's instant.
void game_frame(App& a, Game& g, const FrameView& f, float dt, shell::Instant now);

// The modal step when something modal is up, else the game step.
void step_game(App& a, Game& g, const FrameView& f, float dt, shell::Instant now);

}  // namespace draw
