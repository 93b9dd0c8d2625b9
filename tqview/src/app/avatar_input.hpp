#pragma once
// The Avatar's input of one game frame, from what the player holds: the
// walking keys, the pointer's walk while the right button holds it (or a
// long touch), the controller's stick and D-pad, and the one-shot requests
// the keys, buttons and controller left in the App.

#include "tqengine/src/game/game.hpp"
#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// The direction of the walking keys' (kx, ky) in the game's numbering;
// -1 for (0, 0).
int key_direction(int kx, int ky);

// Whether the Avatar may walk and jump: the camera follows the steered
// Avatar and no question or readable holds it.
bool walking_allowed(const App& a);

// Builds the input and takes the requests it uses. With walking not allowed
// the walking keys pan the free camera instead (they still walk the
// Avatar); `dt` is the frame interval, capped. The idle Avatar turns to
// the pointer before a blow.
AvatarInput avatar_input(App& a, Game& g, const FrameView& f, float dt, shell::Instant now);

}  // namespace draw
