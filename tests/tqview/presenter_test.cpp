// The presenter's frame: texel mapping, grading, blending, inversion, and
// what uploads it keeps or refuses.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tqview/presenter_fixture.hpp"

namespace {

constexpr LayerView kPlain{1.0f, {0, 0}, gpu::kLookPlain};
constexpr LayerView kPresenterHidden{1.0f, {0, 0}, gpu::kLookHidden};

// Colours are given premultiplied: a grey of 0.5 at half cover is {64, 64, 64, 128}.
reference::Picture flat(std::uint32_t width, std::uint32_t height, Rgba colour) {
  return make_picture(width, height, [&](std::uint32_t, std::uint32_t) { return colour; });
}

// Opens its own harness instead of using the fixture, whose SetUp empties the log and with it the
// line tested here.
TEST(Presenter, NamesTheRendererAndTheSurfaceFormatWhenMade) {
  std::ostringstream log;
  auto harness = GlHarness::open(16, 16, log);
  ASSERT_TRUE(harness) << harness.error().to_string();
  const std::string line = log.str();
  EXPECT_EQ(line.rfind("gpu: ", 0), 0u) << line;
  EXPECT_NE(line.find(" (OpenGL "), std::string::npos) << line;
  EXPECT_NE(line.find("), surface Rgba8Unorm (offered Rgba8Unorm"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '\n');
  EXPECT_GE((*harness)->presenter().max_texture_size, 2048u);
}

TEST_F(PresenterTest, KeepsTheSurfaceSizeWhenASideIsZero) {
  gpu::resize(harness_->presenter(), 300, 200);
  // A zero side cancels the whole resize: the valid 500 beside it must not be taken over either.
  gpu::resize(harness_->presenter(), 0, 500);
  gpu::resize(harness_->presenter(), 500, 0);
  EXPECT_EQ(harness_->presenter().width, 300u);
  EXPECT_EQ(harness_->presenter().height, 200u);
}

TEST_F(PresenterTest, DrawsEachTexelOnItsScreenPixelAtScaleOne) {
  upload(0, patchwork(32, 24, 1));
  const auto frame = render(32, 24, {kPlain, kPresenterHidden});
  for (std::uint32_t y = 0; y < 24; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      const std::size_t at = (std::size_t{y} * 32 + x) * 4;
      const Rgba want{pictures_[0].rgba[at], pictures_[0].rgba[at + 1], pictures_[0].rgba[at + 2],
                      255};
      // At scale one each pixel's centre falls on a texel's centre, so no neighbour blends in and
      // the bytes must match exactly.
      ASSERT_EQ(pixel_at(frame, 32, x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(PresenterTest, ScalesAndOffsetsTheLayerLikeTheReference) {
  upload(0, patchwork(20, 14, 2));
  // A pixel's centre times k plus the offset gives the texel position. Pixel (0, 0) lands at x =
  // 0.5 × 0.5 + 0.25 = 0.5 and y = 0.25 - 0.5 = -0.25, so the top row also tests reading above the
  // picture.
  expect_reference(40, 28, {LayerView{0.5f, {0.25f, -0.5f}, gpu::kLookPlain}, kPresenterHidden}, {},
                   1);
  // Here every sample stays inside the picture: x runs from 1.375 to 18.625 of 20, y from 0.875 to
  // 12.125 of 14.
  expect_reference(24, 16, {LayerView{0.75f, {1.0f, 0.5f}, gpu::kLookPlain}, kPresenterHidden}, {},
                   1);
}

// One colour sent through a grade, with the result worked out by hand; name becomes the suffix of
// the test's name.
struct GradeCase {
  const char* name;
  gpu::Grade grade;
  Rgba in;
  Rgba out;
};

class PresenterGrade : public PresenterTest, public testing::WithParamInterface<GradeCase> {};

TEST_P(PresenterGrade, GradesAMidGrey) {
  const GradeCase& c = GetParam();
  upload(0, flat(4, 4, c.in));
  const auto frame = render(4, 4, {kPlain, kPresenterHidden}, c.grade);
  const Rgba got = pixel_at(frame, 4, 1, 2);
  for (std::size_t ch = 0; ch < 4; ++ch) {
    EXPECT_NEAR(got[ch], c.out[ch], 1) << "channel " << ch;
  }
  // The same pixel is also checked against the reference, so a mistake shared by shader and
  // reference still shows against the fixed numbers above.
  expect_reference(4, 4, {kPlain, kPresenterHidden}, c.grade, 1, {{1, 2}});
}

// Each group of four makes one output channel: weights for red, green and blue, then a constant
// where 1 is full brightness. A quarter is 63.75 of 255, so 128 becomes 192, 230 is clamped to 255
// and 40 to 0.
constexpr gpu::ColourMatrix kPlusQuarter{1, 0, 0, 0.25f, 0, 1, 0, 0.25f, 0, 0, 1, -0.25f};
// Red takes the input's blue, green its red and blue its green, so {10, 100, 200} becomes {200,
// 10, 100}. Reading the matrix by columns would give another order.
constexpr gpu::ColourMatrix kRotate{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0};

// Gamma is an exponent: (128/255)² × 255 is 64. The colour fix turns 128 into 55, and raising
// 55/255 to 2.2 then gives about 9. GoogleTest needs the names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresenterGrade,
    testing::Values(GradeCase{"Identity", {}, {128, 60, 200, 255}, {128, 60, 200, 255}},
                    GradeCase{"GammaTwo",
                              {2.0f, false, gpu::kIdentityMatrix, 0},
                              {128, 128, 128, 255},
                              {64, 64, 64, 255}},
                    GradeCase{"ColourFix",
                              {1.0f, true, gpu::kIdentityMatrix, 0},
                              {128, 128, 128, 255},
                              {55, 55, 55, 255}},
                    GradeCase{"ColourFixBeforeGamma",
                              {2.2f, true, gpu::kIdentityMatrix, 0},
                              {128, 128, 128, 255},
                              {9, 9, 9, 255}},
                    GradeCase{"ConstantsAddThenClamp",
                              {1.0f, false, kPlusQuarter, 0},
                              {128, 230, 40, 255},
                              {192, 255, 0, 255}},
                    GradeCase{"MatrixMixesChannels",
                              {1.0f, false, kRotate, 0},
                              {10, 100, 200, 255},
                              {200, 10, 100, 255}}),
    [](const testing::TestParamInfo<GradeCase>& param) { return std::string(param.param.name); });

TEST_F(PresenterTest, UnpremultipliesBeforeGradingAndBlendsTheOverlayOnTop) {
  upload(0, flat(4, 4, {0, 200, 0, 255}));
  upload(1, flat(4, 4, {64, 64, 64, 128}));  // grey 0.5 at half cover, premultiplied
  const gpu::Grade gamma_two{2.0f, false, gpu::kIdentityMatrix, 0};
  // Order matters: dividing by alpha first makes the overlay's 64 a grey of 0.5, which ends as 32.
  // Squaring the premultiplied 64 directly would give about 16.
  const auto frame = render(4, 4, {kPlain, kPlain}, gamma_two);
  // Overlay: 0.5² × 0.5 = 32; under it the world's green squared, then 1 − 128/255 of it.
  const Rgba got = pixel_at(frame, 4, 2, 2);
  EXPECT_NEAR(got[0], 32, 1);
  // The world's green is (200/255)² × 255 = 157, of which 78 shows through the overlay, so the sum
  // is about 110.
  EXPECT_NEAR(got[1], 32 + 157 * (1 - 128.0 / 255), 1);
  EXPECT_NEAR(got[2], 32, 1);
  EXPECT_EQ(got[3], 255);
  expect_reference(4, 4, {kPlain, kPlain}, gamma_two, 1);
}

TEST_F(PresenterTest, ClearsToOpaqueBlackUnderATransparentLayer) {
  upload(0, flat(4, 4, {0, 0, 0, 0}));
  const auto frame = render(4, 4, {kPlain, kPresenterHidden});
  // The layer's own alpha is 0, so the opaque 255 can only come from the clear.
  EXPECT_EQ(pixel_at(frame, 4, 0, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(PresenterTest, SkipsALayerWhoseLookIs255) {
  upload(0, flat(4, 4, {10, 20, 30, 255}));
  upload(1, flat(4, 4, {200, 200, 200, 255}));
  EXPECT_EQ(pixel_at(render(4, 4, {kPlain, kPresenterHidden}), 4, 1, 1), (Rgba{10, 20, 30, 255}));
  // Both slots hold a picture here, so black shows that it is the look that keeps them from being
  // drawn.
  EXPECT_EQ(pixel_at(render(4, 4, {kPresenterHidden, kPresenterHidden}), 4, 1, 1),
            (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel_at(render(4, 4, {kPresenterHidden, kPlain}), 4, 1, 1),
            (Rgba{200, 200, 200, 255}));
}

TEST_F(PresenterTest, NeverDrawsASlotThatHasNoPicture) {
  upload(0, flat(4, 4, {10, 20, 30, 255}));
  // Slot 1 asks for the plain look but never had an upload, so the picture of slot 0 has to stay
  // as it was.
  EXPECT_EQ(pixel_at(render(4, 4, {kPlain, kPlain}), 4, 3, 3), (Rgba{10, 20, 30, 255}));
}

TEST_F(PresenterTest, InversionHalfWayTurnsThePictureUpsideDown) {
  upload(0, patchwork(16, 12, 3));
  // The inversion is a 16-bit number in which 65536 would be a full turn, so 32768 is half of one.
  const gpu::Grade upside_down{1.0f, false, gpu::kIdentityMatrix, 32768};
  const auto turned = render(16, 12, {kPlain, kPresenterHidden}, upside_down);
  const auto upright = render(16, 12, {kPlain, kPresenterHidden});
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // Only rows change places, row 0 with row 11; columns stay. This is a mirror image from top
      // to bottom, not a rotation by 180 degrees.
      ASSERT_EQ(pixel_at(turned, 16, x, y), pixel_at(upright, 16, x, 11 - y)) << x << ", " << y;
    }
  }
}

TEST_F(PresenterTest, InversionInterleavesRowsWhileTurning) {
  upload(0, patchwork(16, 12, 4));
  // An even and an odd number of rows, as the odd one has a middle row with no partner.
  for (std::uint32_t rows : {12u, 11u}) {
    // Shortly after the start, a quarter, past the half, and the last step before the number wraps
    // to upright.
    for (std::uint16_t inversion : {1000, 16384, 40000, 65535}) {
      SCOPED_TRACE(testing::Message() << rows << " rows, inversion " << inversion);
      expect_reference(16, rows, {kPlain, kPresenterHidden},
                       {1.0f, false, gpu::kIdentityMatrix, inversion}, 1);
    }
  }
}

TEST_F(PresenterTest, InversionTurnsOverTheSurfaceNotTheLayer) {
  upload(0, patchwork(10, 6, 5));  // 6 rows shown on 12 screen rows
  const LayerView half{0.5f, {0, 0}, gpu::kLookPlain};
  const gpu::Grade upside_down{1.0f, false, gpu::kIdentityMatrix, 32768};
  const auto frame = render(20, 12, {half, kPresenterHidden}, upside_down);
  // Screen row 0 shows surface row 11, which is texel row 5 at k = 0.5.
  const std::size_t last_row = std::size_t{5} * 10 * 4;
  // Surface row 11 has its centre at 11.5 × 0.5 = 5.75, inside texel row 5, the picture's last.
  // Turning by the layer's 6 rows instead of the surface's 12 would land elsewhere.
  EXPECT_EQ(pixel_at(frame, 20, 0, 0)[0], pictures_[0].rgba[last_row]);
  expect_reference(20, 12, {half, kPresenterHidden}, upside_down, 1);
}

TEST_F(PresenterTest, RefusesAWrongByteCountAndKeepsTheOldPicture) {
  upload(0, flat(4, 4, {90, 80, 70, 255}));
  // One byte less than the 64 that 4 × 4 pixels need. It goes to the presenter directly, so the
  // fixture's kept picture stays the old one.
  const std::vector<std::uint8_t> short_picture(4 * 4 * 4 - 1, 255);
  gpu::upload_layer(harness_->presenter(), 0, short_picture, 4, 4);
  EXPECT_EQ(log_.str(), fmt::format("skipping upload: 4x4 (max {}, 63 bytes)\n",
                                    harness_->presenter().max_texture_size));
  EXPECT_EQ(pixel_at(render(4, 4, {kPlain, kPresenterHidden}), 4, 2, 2), (Rgba{90, 80, 70, 255}));
}

TEST_F(PresenterTest, LeavesASlotUndrawnWhenItsFirstUploadIsRefused) {
  // Zero bytes is the right count for 0 × 0, so it is the empty size that gets refused.
  gpu::upload_layer(harness_->presenter(), 1, {}, 0, 0);
  const std::uint32_t too_wide = harness_->presenter().max_texture_size + 1;
  // The byte count is right for this width, which leaves the texture limit as the only ground for
  // refusal.
  const std::vector<std::uint8_t> wide(std::size_t{too_wide} * 4, 255);
  gpu::upload_layer(harness_->presenter(), 1, wide, too_wide, 1);
  EXPECT_EQ(log_.str(), fmt::format("skipping upload: 0x0 (max {0}, 0 bytes)\n"
                                    "skipping upload: {1}x1 (max {0}, {2} bytes)\n",
                                    too_wide - 1, too_wide, wide.size()));
  // Slot 0 never had an upload and slot 1 had only refused ones, so nothing covers the black
  // clear.
  EXPECT_EQ(pixel_at(render(4, 4, {kPlain, kPlain}), 4, 1, 1), (Rgba{0, 0, 0, 255}));
}

TEST_F(PresenterTest, TakesANewPictureSizeOnTheNextUpload) {
  upload(0, flat(4, 4, {1, 2, 3, 255}));
  // Wider and lower than the first picture, so a texture kept at 4 × 4 could not hold it. The
  // pixel checked next, (7, 1), lies outside the old width.
  upload(0, patchwork(8, 2, 6));
  const auto frame = render(8, 2, {kPlain, kPresenterHidden});
  EXPECT_EQ(pixel_at(frame, 8, 7, 1)[0], pictures_[0].rgba[(8 + 7) * 4]);
  expect_reference(8, 2, {kPlain, kPresenterHidden}, {}, 0);
}

}  // namespace
