// The four looks: plain and sharp bilinear, xBR and CRT, each against the
// C++ reference of the shader.

#include <gtest/gtest.h>

#include "tests/tqview/presenter_fixture.hpp"

namespace {

constexpr LayerView kHidden{1.0f, {0, 0}, gpu::kLookHidden};

LayerView look(std::uint8_t number, float k, float off_x = 0, float off_y = 0) {
  return LayerView{k, {off_x, off_y}, number};
}

// A dark picture crossed by a one-texel-thick diagonal and a light block:
// edges that the xBR and CRT looks treat differently from flat areas.
reference::Picture diagonal(std::uint32_t width, std::uint32_t height) {
  return make_picture(width, height, [](std::uint32_t x, std::uint32_t y) -> Rgba {
    if (x == y || x == y + 1) return {240, 220, 60, 255};
    if (x >= 7 && y <= 2) return {60, 130, 230, 255};
    return {25, 25, 40, 255};
  });
}

TEST_F(PresenterTest, SharpBilinearAtScaleOneSamplesWherePlainDoes) {
  upload(0, patchwork(24, 16, 7));
  const auto plain = render(24, 16, {look(gpu::kLookPlain, 1, 0.3f, 0.6f), kHidden});
  const auto sharp = render(24, 16, {look(gpu::kLookSharp, 1, 0.3f, 0.6f), kHidden});
  EXPECT_EQ(plain, sharp);
}

TEST_F(PresenterTest, SharpBilinearShowsTexelsAsBlocksWithAOnePixelBlend) {
  upload(0, make_picture(2, 1, [](std::uint32_t x, std::uint32_t) -> Rgba {
           return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
         }));
  // Four screen pixels a texel, the texel edge half a screen pixel in.
  const auto frame = render(8, 2, {look(gpu::kLookSharp, 0.25f, 0.125f), kHidden});
  const std::array<int, 8> row{0, 0, 0, 128, 255, 255, 255, 255};
  for (std::uint32_t x = 0; x < 8; ++x) EXPECT_NEAR(pixel_at(frame, 8, x, 1)[0], row[x], 1) << x;
  expect_reference(8, 2, {look(gpu::kLookSharp, 0.25f, 0.125f), kHidden}, {}, 1);
}

TEST_F(PresenterTest, SharpBilinearMatchesTheReferenceAtOddScales) {
  upload(0, patchwork(12, 10, 8));
  expect_reference(40, 30, {look(gpu::kLookSharp, 0.3f, 0.5f, 0.25f), kHidden}, {}, 1);
}

TEST_F(PresenterTest, XbrMatchesTheReferenceAlongEdges) {
  upload(0, diagonal(12, 10));
  expect_reference(48, 40, {look(gpu::kLookXbr, 0.25f), kHidden}, {}, 2);
}

TEST_F(PresenterTest, XbrMatchesTheReferenceOnAPatchwork) {
  upload(0, patchwork(10, 8, 9));
  expect_reference(30, 24, {look(gpu::kLookXbr, 1.0f / 3), kHidden}, {}, 2);
}

TEST_F(PresenterTest, XbrSmoothsADiagonalThatPlainSamplingLeavesStepped) {
  upload(0, diagonal(12, 10));
  const auto frame = render(48, 40, {look(gpu::kLookXbr, 0.25f), kHidden});
  // Texel (3, 1) is dark with the line on its left and below it: xBR gives
  // its lower-left corner the line's colour, where nearest sampling keeps
  // the whole texel dark.
  int blended = 0;
  for (std::uint32_t x = 12; x < 16; ++x) {
    for (std::uint32_t y = 4; y < 8; ++y) blended += pixel_at(frame, 48, x, y)[0] > 40 ? 1 : 0;
  }
  EXPECT_GT(blended, 0);
  EXPECT_LT(blended, 16);
}

TEST_F(PresenterTest, XbrKeepsAFlatPictureFlat) {
  upload(0, make_picture(6, 6, [](std::uint32_t, std::uint32_t) {
           return Rgba{90, 150, 30, 200};
         }));
  const auto frame = render(24, 24, {look(gpu::kLookXbr, 0.25f), kHidden});
  // The xBR look is opaque: the texel's premultiplied colour is shown as is.
  for (std::uint32_t y = 0; y < 24; y += 5) {
    for (std::uint32_t x = 0; x < 24; x += 5) {
      ASSERT_EQ(pixel_at(frame, 24, x, y), (Rgba{90, 150, 30, 255})) << x << ", " << y;
    }
  }
}

TEST_F(PresenterTest, CrtMatchesTheReferenceWithScanlinesAndMask) {
  upload(0, diagonal(12, 10));
  expect_reference(48, 40, {look(gpu::kLookCrt, 0.25f), kHidden}, {}, 2);
  upload(0, patchwork(16, 12, 10));
  expect_reference(40, 30, {look(gpu::kLookCrt, 0.4f, 0.3f, 0.2f), kHidden}, {}, 2);
}

TEST_F(PresenterTest, CrtDrawsNoScanlinesWhileATexelCoversUnderOneAndAHalfPixels) {
  upload(0, patchwork(16, 12, 11));
  const auto crt = render(16, 12, {look(gpu::kLookCrt, 1), kHidden});
  const auto plain = render(16, 12, {look(gpu::kLookPlain, 1), kHidden});
  EXPECT_EQ(crt, plain);
}

TEST_F(PresenterTest, CrtDarkensTheGapBetweenRows) {
  upload(0, make_picture(4, 4, [](std::uint32_t, std::uint32_t) {
           return Rgba{200, 200, 200, 255};
         }));
  const auto frame = render(16, 16, {look(gpu::kLookCrt, 0.25f), kHidden});
  // Column 3 is a blue lane of the mask; rows 1 and 2 sit near a texel
  // row's centre, row 0 and row 3 near its edges.
  const int centre = pixel_at(frame, 16, 3, 2)[0];
  const int edge = pixel_at(frame, 16, 3, 0)[0];
  EXPECT_LT(edge, centre);
  expect_reference(16, 16, {look(gpu::kLookCrt, 0.25f), kHidden}, {}, 2);
}

}  // namespace
