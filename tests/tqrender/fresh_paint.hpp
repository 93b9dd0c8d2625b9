#pragma once
// What a painter that never painted before draws of a world on a canvas
// it never drew into: the picture, and the order, that a paint keeping what
// it can from the frames before must come out with; and a step of the
// walks that check it.

#include <cstdint>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqrender/src/paint.hpp"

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
