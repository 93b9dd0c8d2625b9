#pragma once
// What the game, the renderer and the camera ask of an actor's animation
// state: whether it animates, its last action, the way it faces, how often it
// was blocked, the sprite drawn over it and the offset of the one item moved
// smoothly. The animation code writes the records these read.

#include <cstdint>
#include <optional>

#include "tqdata/src/anim.hpp"

#include "tqengine/src/world/actors.hpp"
#include "tqengine/src/world/item.hpp"

struct World;

// An offset in world units.
struct DrawOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;

  bool operator==(const DrawOffset&) const = default;
};

namespace actors {

bool is_animating(const World& w, ItemNumber actor);
// The last action started (61 after a blocked stop); 2 when none.
std::uint64_t last_action(const World& w, ItemNumber actor);
std::uint32_t blocked_count(const World& w, ItemNumber actor);
// The direction whose entries show the actor's frame with its mirror flag
// (standing, walking and fighting actions first), else the last direction
// started, else one showing the frame at all.
std::optional<std::uint64_t> facing(const World& w, const AnimTable& table, ItemNumber actor);

// Stores the overlay (mirrored byte 2 clears it); a change redraws the actor.
void set_overlay(World& w, ItemNumber actor, const ActorOverlay& o);
// The overlay stored for the actor; one with mirrored byte 2 (none) when it
// has none.
ActorOverlay overlay(const World& w, ItemNumber actor);
// Whether an overlay as returned above draws anything.
inline bool has_overlay(const ActorOverlay& o) { return o.mirrored != 2; }
// The smooth move's offset when it is present and names the item, else zero.
DrawOffset draw_offset(const World& w, ItemNumber item);

}  // namespace actors
