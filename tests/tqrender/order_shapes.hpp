#pragma once
// The shapes the draw-order tests stack, by number.

#include <cstdint>
#include <random>

#include "tests/support/world_builder.hpp"

namespace order_shapes {

inline constexpr std::uint32_t kBox = 10;    // 2 x 2 cells, 8 units high
inline constexpr std::uint32_t kFlat = 11;   // 2 x 2 cells, flat
inline constexpr std::uint32_t kPost = 12;   // 1 x 1 cells, 32 units high
inline constexpr std::uint32_t kSheet = 13;  // flat, in the roof map: height 0 in quarter units

// A solid frame with its hotspot in the middle of its bottom edge.
inline support::FramePicture frame(std::uint32_t w, std::uint32_t h) {
  auto p = support::FramePicture::solid(w, h, 5);
  p.x_offset = static_cast<std::int16_t>(w / 2);
  p.y_offset = static_cast<std::int16_t>(h - 4);
  return p;
}

// A World of the four shapes above, kFlat with two frames of two sizes.
inline support::WorldBuilder crowd_builder() {
  support::WorldBuilder b;
  b.shape_frames(kBox, {.x_size = 2, .y_size = 2, .z_size = 1}, {frame(40, 44)});
  b.shape_frames(kFlat, {.x_size = 2, .y_size = 2}, {frame(36, 20), frame(30, 18)});
  b.shape_frames(kPost, {.x_size = 1, .y_size = 1, .z_size = 4}, {frame(14, 60)});
  b.shape_frames(kSheet, {.flags = shapeflag::kRoofMap, .x_size = 2, .y_size = 2}, {frame(36, 20)});
  return b;
}

// An item of the shape somewhere in a square of `spread` units, at one of
// six heights, with one of `frames` frames.
inline StoredItem scattered(std::mt19937& rng, std::uint32_t shape, std::int32_t spread,
                            std::uint32_t frames) {
  const auto x = static_cast<std::int32_t>(1024 + rng() % spread);
  const auto y = static_cast<std::int32_t>(1024 + rng() % spread);
  const auto z = static_cast<std::int32_t>(8 * (rng() % 6));
  return support::stored_at(shape, x, y, z, 0, frames > 1 ? rng() % frames : 0);
}

}  // namespace order_shapes
