/*
 * Checks how sprite::make sorts pixels by alpha: 255 joins a run within its row, given as row,
 * start and one past the end; 1 to 254 become single partial pixels; 0 is left out.
 */
#include "tqrender/src/sprite.hpp"

#include <gtest/gtest.h>

namespace {

Sprite from_alphas(const std::vector<std::uint8_t>& alphas, std::uint32_t width) {
  Bytes pixels;
  for (std::uint8_t a : alphas) pixels.insert(pixels.end(), {1, 2, 3, a});
  return sprite::make(std::move(pixels), width, static_cast<std::uint32_t>(alphas.size() / width),
                      4, 5);
}

TEST(Sprite, SplitsRowsIntoOpaqueRunsAndPartialPixels) {
  const Sprite s = from_alphas({255, 255, 100, 255, 0, 255}, 6);
  EXPECT_EQ(s.runs, (std::vector<OpaqueRun>{{0, 0, 2}, {0, 3, 4}, {0, 5, 6}}));
  EXPECT_EQ(s.partials, (std::vector<PartialPixel>{{0, 2}}));
  EXPECT_EQ(s.hotspot_x, 4);
  EXPECT_EQ(s.hotspot_y, 5);
}

TEST(Sprite, ListsRowByRowAndNeverLetsRunsCrossRows) {
  const Sprite s = from_alphas({0, 255, 255, 255, 1, 254, 0, 0, 0}, 3);
  // Row 0 ends opaque and row 1 begins opaque, yet the run stops at 3 and a new one starts.
  EXPECT_EQ(s.runs, (std::vector<OpaqueRun>{{0, 1, 3}, {1, 0, 1}}));
  EXPECT_EQ(s.partials, (std::vector<PartialPixel>{{1, 1}, {1, 2}}));
}

TEST(Sprite, EmptyPictureHasNoLists) {
  const Sprite s = sprite::make({}, 0, 0, 0, 0);
  EXPECT_TRUE(s.runs.empty());
  EXPECT_TRUE(s.partials.empty());
}

}  // namespace
