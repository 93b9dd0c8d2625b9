/*
 * Answers questions about an actor's animation and drawing state from the records in the world,
 * with a fixed answer where there is no record. set_overlay is the one function here that writes.
 */
#include "tqengine/src/world/actor_queries.hpp"

#include "tqengine/src/world/scenery.hpp"
#include "tqengine/src/world/world.hpp"

namespace actors {

namespace {

// The direction whose frames show the item's current frame.
std::optional<std::uint64_t> direction_showing(const AnimTable& table, const StoredItem& s,
                                               bool with_mirror) {
  if (const auto d = world::anim_for_item(table, s, with_mirror)) return *d;
  return std::nullopt;
}

}  // namespace

bool is_animating(const World& w, ItemNumber actor) { return w.animations.contains(actor); }

std::uint64_t last_action(const World& w, ItemNumber actor) {
  const ActorState* s = world::find_actor(w, actor);
  // A missing actor, or one that has not acted yet, counts as having last done action 2, the
  // standing one.
  return s && s->last_action ? *s->last_action : 2;
}

std::uint32_t blocked_count(const World& w, ItemNumber actor) {
  const ActorState* s = world::find_actor(w, actor);
  return s ? s->blocked_count : 0;
}

std::optional<std::uint64_t> facing(const World& w, const AnimTable& table, ItemNumber actor) {
  const Item* it = world::find(w, actor);
  if (!it) return std::nullopt;
  // The frame on show, mirror flag included, decides first. Failing that comes the last recorded
  // direction, and then a frame match that ignores mirroring.
  if (auto d = direction_showing(table, it->stored, true)) return d;
  const ActorState* s = world::find_actor(w, actor);
  if (s && s->last_direction) return *s->last_direction;
  return direction_showing(table, it->stored, false);
}

void set_overlay(World& w, ItemNumber actor, const ActorOverlay& o) {
  const std::optional<ActorOverlay> wanted =
      has_overlay(o) ? std::optional<ActorOverlay>(o) : std::nullopt;
  const ActorState* s = world::find_actor(w, actor);
  // "Draws nothing" was turned into an empty value above, so clearing an overlay that is not there
  // ends here and the item is not marked changed.
  if ((s ? s->overlay : std::nullopt) == wanted) return;
  world::change_actor(w, actor, [&wanted](ActorState& state) { state.overlay = wanted; });
  if (const auto index = world::index_of(w, actor)) world::mark_changed(w, *index);
}

ActorOverlay overlay(const World& w, ItemNumber actor) {
  const ActorState* s = world::find_actor(w, actor);
  return s && s->overlay ? *s->overlay : ActorOverlay{};
}

DrawOffset draw_offset(const World& w, ItemNumber item) {
  const SmoothMove& m = w.smooth_move;
  if (m.present == 0 || m.item != item) return {};
  return {m.dx, m.dy, m.dz};
}

}  // namespace actors
