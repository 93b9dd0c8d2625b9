#include "tqview/src/app/game_frame.hpp"

#include <array>
#include <cstdint>

#include "tqengine/src/game/run/tick.hpp"
#include "tqview/src/ui/view_reset.hpp"

namespace draw {

namespace {

constexpr std::uint32_t kRestartedOrLoaded = 1u << 24;

}  // namespace

void game_frame(App& a, Game& g, const FrameView& f, float dt) {
  g.camera.view = ViewSize{static_cast<float>(f.w / f.zoom), static_cast<float>(f.h / f.zoom)};
  const std::uint32_t flags = game::update(g, dt, {});
  const std::array<std::int32_t, 2> shake{-g.quake.offset_x, g.quake.offset_y};
  if (shake != a.view.shake) a.frame.dirty = true;
  a.view.shake = shake;
  if ((flags & kRestartedOrLoaded) != 0) ui::reset_view(a);
  if (painter::update_rects(a.services.painter, *g.world_data, g.world, view_rect(a, f))) {
    a.frame.dirty = true;
  }
}

}  // namespace draw
