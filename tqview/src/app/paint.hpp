#pragma once
// The paint of a frame in which something changed: the world layer in
// software at the sprite scale, the overlay layer over it, both handed to
// the presenter, then the paint time and the title.

#include <cstdint>

#include "tqengine/src/game/game.hpp"
#include "tqview/src/app/frame_view.hpp"
#include "tqview/src/ui/app.hpp"

namespace draw {

// The largest side of a layer that the presenter is sure to take: what
// OpenGL 3.3 devices commonly offer, and what the presenter refuses beyond.
inline constexpr std::uint32_t kMaxLayerSide = 16384;
inline constexpr std::uint32_t kMaxSpriteScale = 6;

// What decides the world layer's scale.
struct ScaleInputs {
  std::uint8_t upscaler = 0;  // 0 nearest, 1 smooth, 2 xBRZ sprites, 3 xBR, 4 CRT
  bool zoom_moving = false;
  std::uint32_t cache_scale = 1;  // the world cache's scale now
  float target_zoom = 1;
  float shown_zoom = 1;
};

// Sprites are scaled in software only for nearest and xBRZ sprites: to the
// target zoom rounded, or, while the zoom moves, the cache's scale so that
// it is not rebuilt every frame. Never more than the shown zoom needs, so
// that zooming out from 6 does not paint a layer six times the window.
std::uint32_t sprite_scale(const ScaleInputs& in);

// The scale lowered until the layer of view × scale fits the presenter's
// side limit; at least 1.
std::uint32_t fit_scale(std::uint32_t scale, const ScreenRect& view, std::uint32_t max_side);

// Steps 1 to 11 of a dirty frame: scales, caches, the world layer, the
// overlay layer, the uploads, the paint time and the title.
void paint(App& a, Game& g, const FrameView& f);

}  // namespace draw
