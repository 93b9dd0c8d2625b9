#pragma once
// What a painter that never painted before draws of a world on a canvas
// it never drew into: the picture, and the order, that a paint keeping what
// it can from the frames before must come out with; and the colours, frames
// and steps of the walks that check it.

#include <cstdint>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqrender/src/paint.hpp"

// Grey levels, index v as (v, v, v); the shimmer turns v into 255 - v.
inline void grey_colours(Palette& palette, ColourTransforms& transforms) {
  for (std::size_t v = 0; v < 256; ++v) {
    for (std::size_t k = 0; k < 3; ++k) palette.rgba[4 * v + k] = static_cast<std::uint8_t>(v);
    palette.rgba[4 * v + 3] = 255;
    transforms.table[v] = static_cast<std::uint8_t>(255 - v);
  }
}

// A frame with its hotspot at the middle of its bottom row.
inline support::FramePicture standing(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  support::FramePicture f = support::FramePicture::solid(w, h, value);
  f.x_offset = static_cast<std::int16_t>(w / 2);
  f.y_offset = static_cast<std::int16_t>(h - 1);
  return f;
}

// A sprite cache at the scale the walks paint at: xBRZ's blended edges
// above 1.
inline SpriteCache cache_at(std::uint32_t scale) {
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, scale, scale == 1 ? Scaler::nearest() : Scaler::xbrz());
  return cache;
}

struct FreshPaint {
  Bytes pixels;
  std::vector<std::uint32_t> order;
};

inline FreshPaint fresh_paint(support::WorldBuilder& b, const SpriteSource& source,
                              SpriteCache& cache, std::int32_t cx, std::int32_t cy,
                              std::uint32_t width, std::uint32_t height) {
  FreshPaint fresh{Bytes(std::size_t{width} * height * 4, 9), {}};
  Canvas plain = *canvas::make(fresh.pixels, width, height);
  Painter other = painter::make();
  painter::paint(other, b.data(), source, b.world(), cache, cx, cy, plain, {});
  fresh.order = other.memo.order;
  return fresh;
}

// Moves the Avatar `dx` along x, shown only as a shimmer when `invisible`.
inline void step_avatar(support::WorldBuilder& b, std::int32_t dx, bool invisible) {
  StoredItem avatar = *world::stored_record(b.world(), kAvatar);
  avatar.x += dx;
  avatar.flags = invisible ? itemflag::kNoVolume : 0;
  world::set_record_of(b.world(), b.data(), kAvatar, avatar);
}
