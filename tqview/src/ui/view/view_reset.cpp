/*
 * Brings the interface back to a fresh state around the present game and holds the projection that
 * gives the camera point. reset_view refreshes the painter's rectangles before it reads the
 * painter's bounds for the camera. Without a game it still empties the interface and stops the
 * sounds, but the camera and its follow flag stay as they were.
 */
#include "tqview/src/ui/view/view_reset.hpp"

#include "tqengine/src/game/camera.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace ui {

std::array<float, 2> recentred_camera(const std::optional<WorldPoint>& focus,
                                      const ScreenBounds& bounds) {
  if (focus) {
    const std::int64_t x = focus->x;
    const std::int64_t y = focus->y;
    // Dividing before adding matters: x = 7 and y = 7 give 0 + 0, where (x + y) / 8 would give 1.
    return {static_cast<float>(x / 4 - y / 4), static_cast<float>(x / 8 + y / 8 - focus->z)};
  }
  // Widened before the sum, so two large corners cannot overflow.
  const std::int64_t mx = (std::int64_t{bounds.min_x} + bounds.max_x) / 2;
  const std::int64_t my = (std::int64_t{bounds.min_y} + bounds.max_y) / 2;
  return {static_cast<float>(mx), static_cast<float>(my)};
}

bool avatar_control_present(const Game& g) { return g.avatar.has_value(); }

void push_game_switches(App& a) {
  if (!a.services.game) return;
  Game& g = *a.services.game;
  // Only the cheats switch needs the scripts; the other two are set either way.
  if (g.scripts) g.scripts->machine.cheat_allowed = a.options.cheats;
  g.restored.flag = a.options.restored ? 1 : 0;
  g.world.classic_climbing = a.options.climbing_classic ? 1 : 0;
}

namespace {

// A single click that waits for its look, or for a second click, names an
// item of the world being left.
void drop_pointer_state(App& a) {
  a.pointer.pending_look.reset();
  a.pointer.clicks.last_world_click.reset();
  a.pointer.clicks.last_window_click.reset();
  a.pointer.left_press.reset();
  a.pointer.holding = false;
  a.pointer.panning = false;
  a.screens.drag_candidate.reset();
  a.screens.drag.reset();
  a.screens.drop_preview.reset();
  a.pointer.cursor_override.reset();
}

}  // namespace

void reset_view(App& a) {
  a.view.camera_history = CameraSmoother{};
  a.view.camera_height.reset();
  push_game_switches(a);
  if (a.services.text) ui::clear(*a.services.text);
  a.screens.gumps.windows.clear();
  drop_pointer_state(a);
  if (a.services.game) {
    Game& g = *a.services.game;
    painter::update_rects(a.services.painter, *g.world_data, g.world, ScreenRect{});
    a.view.camera_follows = avatar_control_present(g);
    a.view.camera = recentred_camera(game::camera_focus(g), a.services.painter.bounds);
  }
  a.frame.dirty = true;
  if (a.services.audio) audio::stop_all(*a.services.audio);
}

}  // namespace ui
