#include "tqengine/src/world/actor_queries.hpp"

#include <algorithm>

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

bool same_overlay(const ActorOverlay& a, const ActorOverlay& b) {
  return a.mirrored == b.mirrored && a.shape == b.shape && a.frame == b.frame && a.dx == b.dx &&
         a.dy == b.dy;
}

}  // namespace

bool is_animating(const World& w, ItemNumber actor) {
  return std::any_of(w.animations.begin(), w.animations.end(),
                     [actor](const ActorAnimation& a) { return a.actor == actor; });
}

std::uint64_t last_action(const World& w, ItemNumber actor) {
  const auto found = w.last_anim.find(actor);
  return found == w.last_anim.end() ? 2 : found->second;
}

std::uint32_t blocked_count(const World& w, ItemNumber actor) {
  const auto found = w.blocked_counts.find(actor);
  return found == w.blocked_counts.end() ? 0 : found->second;
}

std::optional<std::uint64_t> facing(const World& w, const AnimTable& table, ItemNumber actor) {
  const Item* it = world::find(w, actor);
  if (!it) return std::nullopt;
  if (auto d = direction_showing(table, it->stored, true)) return d;
  if (const auto last = w.last_dir.find(actor); last != w.last_dir.end()) return last->second;
  return direction_showing(table, it->stored, false);
}

void set_overlay(World& w, ItemNumber actor, const ActorOverlay& o) {
  const auto found = w.overlays.find(actor);
  if (found != w.overlays.end() && same_overlay(found->second, o)) return;
  if (!has_overlay(o)) {
    if (found == w.overlays.end()) return;
    w.overlays.erase(found);
  } else {
    w.overlays[actor] = o;
  }
  if (const auto index = world::index_of(w, actor)) world::mark_changed(w, *index);
}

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
