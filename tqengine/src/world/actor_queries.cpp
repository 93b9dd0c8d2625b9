#include "tqengine/src/world/actor_queries.hpp"

#include "tqengine/src/world/world.hpp"

namespace actors {

ActorOverlay overlay(const World& w, ItemNumber actor) {
  const auto found = w.overlays.find(actor);
  return found == w.overlays.end() ? ActorOverlay{} : found->second;
}

DrawOffset draw_offset(const World& w, ItemNumber item) {
  const SmoothMove& m = w.smooth_move;
  if (m.present == 0 || m.item != item) return {};
  return {m.dx, m.dy, m.dz};
}

}  // namespace actors
