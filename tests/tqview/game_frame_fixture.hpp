#pragma once
// An App over the shell harness (fake loop, 1280 x 800 window, fake clock)
// playing the Avatar's small world of the engine's tests: the Avatar on a
// raised floor, steered, with the camera following it. Frames run the
// frame's game step directly, at zoom 2.

#include <algorithm>
#include <chrono>
#include <utility>

#include "tests/tqengine/avatar/avatar_fixture.hpp"
#include "tests/tqview/shell_harness.hpp"
#include "tqview/src/app/game_frame.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace frame_test {

struct FrameRig : support::ShellRig {
  explicit FrameRig(Game game) {
    a.services.game.emplace(std::move(game));
    ui::reset_view(a);
  }
  // The Avatar's world with its action state facing south.
  FrameRig() : FrameRig(avatar_game()) {}

  static Game avatar_game() {
    avatar_test::AvatarGame w;
    w.g.avatar = avatar_test::standing(avatar_test::kSouth);
    return std::move(w.g);
  }

  Game& game() { return *a.services.game; }
  // One frame `ms` after the last, its interval capped as the frame loop
  // caps it.
  void frame(int ms = 33) {
    clock->advance_ms(ms);
    const float dt = std::min(static_cast<float>(ms) / 1000.0f, 0.1f);
    draw::step_game(a, game(), view, dt, clock->now());
  }
  void frames(int n, int ms = 33) {
    for (int i = 0; i < n; ++i) frame(ms);
  }
  // The Avatar's record moved to p, as a teleport leaves it.
  void place_avatar(WorldPoint p) {
    StoredItem s = *world::stored_record(game().world, 1);
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    world::set_record_of(game().world, *game().world_data, 1, s);
  }
  WorldPoint avatar_at() {
    const StoredItem s = *world::stored_record(game().world, 1);
    return {s.x, s.y, s.z};
  }
  // The window pixel over the view point (x, y) of unscaled screen pixels,
  // the view being 640 x 400 at zoom 2.
  void point_at_view(double x, double y) { a.pointer.pointer = {x * view.zoom, y * view.zoom}; }

  draw::FrameView view{1280, 800, 2};
};

}  // namespace frame_test
