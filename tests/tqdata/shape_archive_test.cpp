/*
 * Checks the shape archive, which decodes a shape when it is first asked for and then hands out
 * shared references to it, and frame_to_rgba, which colours a decoded frame. Failures are not
 * errors here: an unreadable or missing shape is one without frames. Rows pointing at the same
 * bytes share one decoded shape, and decoding draws on a budget of plane bytes for the whole
 * archive, so the order in which shapes are first requested decides which frames still fit.
 */
#include <gtest/gtest.h>

#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"

namespace {

using support::Compression;
using support::FramePicture;

ShapeArchive archive_of(const support::FlexWriter& flex) {
  auto parsed = flex::parse(flex.build());
  EXPECT_TRUE(parsed);
  return shape::new_archive(std::move(parsed).value());
}

Bytes one_frame_shape(const FramePicture& p) {
  support::ShapeWriter s;
  s.add(p, Compression::Runs);
  return s.build();
}

TEST(ShapeArchive, DecodesOnFirstUseAndSharesTheShape) {
  support::FlexWriter flex;
  flex.add(one_frame_shape(FramePicture::solid(3, 2, 42)));
  const ShapeArchive archive = archive_of(flex);
  // Creating the archive decodes nothing. get_shape fills the cache even through a const archive,
  // so what looks like a read changes state.
  EXPECT_TRUE(archive.cache.empty());
  const ShapeRef first = shape::get_shape(archive, 0);
  const ShapeRef second = shape::get_shape(archive, 0);
  // Comparing pointers shows that the second call returned the same object and not an equal copy.
  EXPECT_EQ(first.get(), second.get());
  ASSERT_EQ(first->frames.size(), 1u);
  EXPECT_EQ(first->frames[0].pixels, Bytes(6, 42));
}

TEST(ShapeArchive, UnreadableShapesAreEmptyAndCachedOnce) {
  support::FlexWriter flex;
  flex.add(Bytes(5, 1));                      // too short
  flex.add_absent();                          // absent
  flex.add(support::raw_frame(0, 4, 1, {}));  // frame table garbage
  const ShapeArchive archive = archive_of(flex);
  // The archive has entries 0 to 2, so 3 and 99999 lie past its end. They get empty shapes and
  // cache slots of their own too, which makes five.
  for (const std::uint32_t n : {0u, 1u, 2u, 3u, 99999u}) {
    const ShapeRef once = shape::get_shape(archive, n);
    EXPECT_TRUE(once->frames.empty()) << n;
    EXPECT_EQ(shape::get_shape(archive, n).get(), once.get()) << n;
  }
  EXPECT_EQ(archive.cache.size(), 5u);
}

TEST(ShapeArchive, ShapesOutliveTheArchive) {
  support::FlexWriter flex;
  flex.add(one_frame_shape(FramePicture::solid(1, 1, 7)));
  // Declared outside the block so that it outlives the archive. The reference shares ownership of
  // the shape, and the pixels stay valid after the cache is gone.
  ShapeRef kept;
  {
    const ShapeArchive archive = archive_of(flex);
    kept = shape::get_shape(archive, 0);
  }
  EXPECT_EQ(kept->frames[0].pixels, Bytes{7});
}

TEST(ShapeArchive, FramePlanesCopiesOnlyDrawableFrames) {
  support::ShapeWriter s;
  s.add(FramePicture::solid(2, 2, 5));
  s.add_empty();
  support::FlexWriter flex;
  flex.add(s.build());
  const ShapeArchive archive = archive_of(flex);
  auto planes = shape::frame_planes(archive, 0, 0);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->pixels, Bytes(4, 5));
  // An empty frame, a frame number past the end and a shape number past the end give the same
  // answer: none.
  EXPECT_FALSE(shape::frame_planes(archive, 0, 1));
  EXPECT_FALSE(shape::frame_planes(archive, 0, 2));
  EXPECT_FALSE(shape::frame_planes(archive, 7, 0));
}

TEST(ShapeArchive, FixtureShapesAllDecodeExceptTheBrokenOnes) {
  auto parsed = flex::parse(support::fixture_shape_archive());
  ASSERT_TRUE(parsed);
  const ShapeArchive archive = shape::new_archive(std::move(parsed).value());
  for (std::uint32_t n = 0; n < support::fixture_shape::kCount; ++n) {
    const bool broken =
        n == support::fixture_shape::kBroken || n == support::fixture_shape::kAbsent;
    EXPECT_EQ(shape::get_shape(archive, n)->frames.empty(), broken) << n;
  }
  EXPECT_EQ(shape::get_shape(archive, support::fixture_shape::kAvatar)->frames.size(), 16u);
  const auto& wall = shape::get_shape(archive, support::fixture_shape::kWall)->frames;
  ASSERT_EQ(wall.size(), 2u);
  // Frame 1 is frame 0 mirrored, so its offset is counted from the other edge: a width of 10 and
  // an offset of 3 would give 10 - 1 - 3 = 6.
  EXPECT_EQ(wall[1].x_offset, static_cast<std::int32_t>(wall[0].width) - 1 - wall[0].x_offset);
}

// Colour i is (i, 255 - i, 3, 255), so the output shows which pixel value it came from.
Palette ramp_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    p.rgba[4 * i] = static_cast<std::uint8_t>(i);
    p.rgba[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p.rgba[4 * i + 2] = 3;
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

TEST(FrameToRgba, MaskDecidesAndTransformsColourOnlyValues8To14) {
  Frame frame;
  frame.width = 6;
  frame.height = 1;
  // The values 7 and 15 sit just outside the range 8 to 14 and must keep their palette colours.
  // The two zeros differ only in their mask, which shows that 0 is not a transparent value by
  // itself.
  frame.pixels = {0, 0, 7, 8, 14, 15};
  frame.mask = {1, 0, 1, 1, 1, 1};
  const Palette palette = ramp_palette();
  const ColourTransforms transforms = palette::builtin_transforms();
  const Bytes plain = shape::frame_to_rgba(frame, palette, nullptr).pixels;
  const Bytes lit = shape::frame_to_rgba(frame, palette, &transforms).pixels;
  const auto at = [](const Bytes& b, std::size_t i) {
    return Bytes(b.begin() + 4 * i, b.begin() + 4 * i + 4);
  };
  EXPECT_EQ(at(plain, 0), (Bytes{0, 255, 3, 255}));  // value 0 drawn
  EXPECT_EQ(at(plain, 1), (Bytes{0, 0, 0, 0}));      // masked out
  EXPECT_EQ(at(plain, 3), (Bytes{8, 247, 3, 255}));
  EXPECT_EQ(at(lit, 2), (Bytes{7, 248, 3, 255}));
  // A value from 8 to 14 picks transform colour value - 8: 8 takes colour 0 and 14 takes colour 6.
  // The alpha comes from that colour as well, so the pixel is translucent.
  EXPECT_EQ(at(lit, 3), (Bytes{109, 109, 109, 101}));
  EXPECT_EQ(at(lit, 4), (Bytes{0, 0, 121, 134}));
  EXPECT_EQ(at(lit, 5), (Bytes{15, 240, 3, 255}));
}

TEST(FrameToRgba, ReadsOnlyAsFarAsTheShorterPlane) {
  Frame frame;
  frame.pixels = {1, 2, 3};
  // The mask covers the first of three pixels. The output still has 3 * 4 = 12 bytes, and the
  // pixels without a mask value stay transparent.
  frame.mask = {1};
  const Bytes out = shape::frame_to_rgba(frame, ramp_palette(), nullptr).pixels;
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[7], 0);
}

TEST(ShapeArchive, RowsPointingAtTheSameBytesShareOneShape) {
  const Bytes shape = one_frame_shape(FramePicture::solid(3, 2, 42));
  // Unlike FlexWriter, which stores a copy for each add, this makes 50 rows that refer to one
  // stretch of bytes, and the sharing depends on that.
  auto parsed = flex::parse(support::flex_of_rows(shape, 50));
  ASSERT_TRUE(parsed);
  const ShapeArchive archive = shape::new_archive(std::move(parsed).value());
  const ShapeRef first = shape::get_shape(archive, 0);
  ASSERT_EQ(first->frames.size(), 1u);
  for (std::uint32_t n = 1; n < 50; ++n) EXPECT_EQ(shape::get_shape(archive, n).get(), first.get());
}

TEST(ShapeArchive, AThousandRowsOfOneShapeAtTheCapDecodeItOnce) {
  const Bytes capped = support::capped_shape();
  const Bytes bytes = support::flex_of_rows(capped, 1000);
  // A file this small must not be able to demand a thousand full-size decodes.
  EXPECT_LT(bytes.size(), 17'000u);
  auto parsed = flex::parse(bytes);
  ASSERT_TRUE(parsed);
  const ShapeArchive archive = shape::new_archive(std::move(parsed).value());
  std::size_t frames = 0;
  for (std::uint32_t n = 0; n < 1000; ++n) frames += shape::get_shape(archive, n)->frames.size();
  // The capped shape has two frames, counted once per row: 1000 * 2 = 2000.
  EXPECT_EQ(frames, 2000u);
  // The budget counts down from the archive's maximum. One shape's worth is gone after a thousand
  // requests, so sharing saves budget as well as work.
  EXPECT_EQ(archive.shared.budget.plane_bytes, shape::kMaxArchiveBytes - shape::kMaxShapeBytes);
}

TEST(ShapeArchive, FramesPastTheArchivesBudgetAreEmptyAndListed) {
  // The test rests on this ratio: four shapes at the cap use up the budget exactly, and the fifth
  // finds nothing left. Changing either constant means changing the number of shapes below.
  static_assert(shape::kMaxArchiveBytes == 4 * shape::kMaxShapeBytes);
  support::FlexWriter flex;
  const Bytes capped = support::capped_shape();
  for (int k = 0; k < 5; ++k) flex.add(capped);  // five copies: different bytes
  const ShapeArchive archive = archive_of(flex);
  for (std::uint32_t n = 0; n < 4; ++n) {
    // Asking for the same shape again comes from the cache and is not charged a second time.
    EXPECT_EQ(shape::get_shape(archive, n)->frames.size(), 2u);
    EXPECT_EQ(shape::get_shape(archive, n)->frames[1].width, 4096u);
    EXPECT_TRUE(shape::get_shape(archive, n)->refused.empty());
  }
  // The last keeps its two frames, empty, each refused by the archive's total.
  const ShapeRef last = shape::get_shape(archive, 4);
  ASSERT_EQ(last->frames.size(), 2u);
  EXPECT_TRUE(last->frames[0].empty());
  EXPECT_TRUE(last->frames[1].empty());
  // Each refusal names the frame, the limit it ran into and the size it would have had.
  EXPECT_EQ(last->refused, (std::vector<shape::Refusal>{
                               {0, shape::Limit::ArchivePlanes, 4096, 4096},
                               {1, shape::Limit::ArchivePlanes, 4096, 4096},
                           }));
  EXPECT_EQ(archive.shared.budget.plane_bytes, 0u);
  // The world still sees the frames at their size.
  const auto sizes = shape::frame_sizes(archive, 4);
  // The sizes are available although the planes were refused, so layout does not depend on how
  // much budget was left.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].width, 4096u);
}

}  // namespace
