#pragma once
// Dragging an item with the primary button: the press finds the item it may
// drag, the first move past the click distance lifts it when the game lets
// it be taken, and while it is dragged the pointer and a ghost of its
// picture show where it would go. The drop itself is ui/pointer/drop.hpp's.

#include <cstdint>

#include "tqrender/src/canvas.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqview/src/ui/app.hpp"

namespace controls {

// The pointer's frames while dragging: the item would be thrown there, or
// the game refuses it.
inline constexpr std::uint32_t kThrowCursor = 34;
inline constexpr std::uint32_t kRefusedCursor = 40;

// A press recorded on the world: the item of a window under it, else, while
// the camera follows the steered Avatar, the topmost item of the map that
// is no actor, becomes the drag candidate with its grab offset. Armed unless
// a script holds the Avatar. Nothing without the menu art.
void look_for_drag(App& a);

// The press moved past the click distance: an armed candidate is disarmed
// and its drag starts, unless the game refuses to let it be taken; then its
// sentence is a toast.
void start_drag(App& a);

// Once a frame while dragging and after each drop: the cursor override and
// the drop preview for where the dragged item would go, cleared when
// nothing is dragged. `dirty` when either changed.
void drag_preview(App& a);

// The dragged item's picture as a shimmer over a layer: the canvas pixels
// under it remapped, its own point at canvas pixel (x, y), rounded.
void draw_dragged(Canvas& canvas, SpriteCache& cache, const Game& g, ItemNumber item, double x,
                  double y);

}  // namespace controls
