#pragma once
// The shapes the draw-order tests stack, by number.

#include <cstdint>

namespace order_shapes {

inline constexpr std::uint32_t kBox = 10;    // 2 x 2 cells, 8 units high
inline constexpr std::uint32_t kFlat = 11;   // 2 x 2 cells, flat
inline constexpr std::uint32_t kPost = 12;   // 1 x 1 cells, 32 units high
inline constexpr std::uint32_t kSheet = 13;  // flat, in the roof map: height 0 in quarter units

}  // namespace order_shapes
