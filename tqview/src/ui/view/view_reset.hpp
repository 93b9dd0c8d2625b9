#pragma once
// The view reset that start-up, every new game and every load share: the
// interface's lists emptied, the painter's rectangles fresh and the camera
// centred on what it follows.

#include <array>
#include <optional>

#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/point.hpp"
#include "tqrender/src/painter.hpp"
#include "tqview/src/ui/app.hpp"

namespace ui {

// The camera's screen point: the focus projected (x/4 - y/4, x/8 + y/8 - z,
// each division truncating on its own), else the middle of the painter's
// bounds (the corners added and halved, truncating).
std::array<float, 2> recentred_camera(const std::optional<WorldPoint>& focus,
                                      const ScreenBounds& bounds);

// Whether the player steers the Avatar and the camera follows it.
bool avatar_control_present(const Game& g);

// The live cheats switch into the script state (when there is one), and the
// restored-content and climbing switches into the Game.
void push_game_switches(App& a);

// Smoothing history, texts, item windows, the pointer's pending click and
// drag dropped; rectangles refreshed; the camera re-centred; the frame
// marked dirty; every playing sound stopped.
void reset_view(App& a);

}  // namespace ui
