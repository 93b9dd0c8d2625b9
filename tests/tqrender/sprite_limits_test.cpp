// The sprite cache at the picture limit: sprites too large at the scale are
// refused and listed, and the exports' corner sprites match the cache's.
#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace {

using support::FramePicture;

// Places in the archive, in the order sprite_limits_fixture() adds the shapes.
constexpr std::uint32_t kBusy = 0;  // 60 x 50, many colours and holes
constexpr std::uint32_t kHuge = 1;  // 1300 x 1300: past the limit at scale 16
constexpr std::uint32_t kTiny = 2;  // 3 x 2; frame 1 empty

struct SpriteLimitsFixture {
  ShapeArchive shapes;
  Palette palette;
  ColourTransforms transforms;
  std::vector<ShapeInfo> infos;

  SpriteSource source() const { return {shapes, palette, transforms, infos}; }
};

// The empty frame, when asked for, becomes frame 1.
Bytes one_frame(const FramePicture& p, bool with_empty = false) {
  support::ShapeWriter w;
  w.add(p);
  if (with_empty) w.add_empty();
  return w.build();
}

FramePicture busy_picture() {
  FramePicture p = FramePicture::blank(60, 50);
  p.x_offset = 7;
  p.y_offset = 40;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      if ((x * 7 + y * 3) % 13 < 2) continue;  // holes
      // The value changes every 3 columns and 2 rows, which gives the scaler many edges. Pixel
      // (59, 49) gets 19 x 31 + 24 x 17 = 997, which wraps to 229.
      p.set(x, y, static_cast<std::uint8_t>(((x / 3) * 31 + (y / 2) * 17) % 256));
    }
  }
  return p;
}

Palette varied_palette() {
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.rgba[4 * i] = static_cast<std::uint8_t>(i);
    // Green and blue wrap at 256, so neighbouring indices differ in every channel: index 100
    // becomes 100, 188, 20.
    palette.rgba[4 * i + 1] = static_cast<std::uint8_t>(i * 7);
    palette.rgba[4 * i + 2] = static_cast<std::uint8_t>(i * 13);
    palette.rgba[4 * i + 3] = 255;
  }
  return palette;
}

// The infos are left empty, so no shape here carries the translucent flag.
const SpriteLimitsFixture& sprite_limits_fixture() {
  static const SpriteLimitsFixture f = [] {
    support::FlexWriter flex;
    flex.add(one_frame(busy_picture()));
    flex.add(one_frame(FramePicture::solid(1300, 1300, 5)));
    flex.add(one_frame(FramePicture::solid(3, 2, 9), true));
    return SpriteLimitsFixture{
        shape::new_archive(*flex::parse(flex.build())), varied_palette(), {}, {}};
  }();
  return f;
}

SpriteCache limits_cache_at(std::uint32_t scale, Scaler scaler = Scaler::nearest()) {
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, scale, std::move(scaler));
  return cache;
}

TEST(SpriteLimits, SpritesPastThePictureLimitAreRefusedAndListedOncePerKey) {
  SpriteCache cache = limits_cache_at(16);
  EXPECT_EQ(sprite::cache_get(cache, sprite_limits_fixture().source(), kHuge, 0, false), nullptr);
  EXPECT_EQ(sprite::cache_get(cache, sprite_limits_fixture().source(), kHuge, 0, false), nullptr);
  // The mirror flag is part of the key, so this is a second refusal, while the repeated request
  // above adds none.
  EXPECT_EQ(sprite::cache_get(cache, sprite_limits_fixture().source(), kHuge, 0, true), nullptr);
  EXPECT_EQ(cache.total_bytes, 0u);
  const SpriteRefusals taken = sprite::take_refusals(cache);
  EXPECT_EQ(taken.count, 2u);
  // A refusal gives the frame's own size and the scale, not the scaled size: 1300 x 16 would be
  // 20,800 a side.
  EXPECT_EQ(taken.listed, (std::vector<SpriteRefusal>{{{kHuge, 0, false}, 1300, 1300, 16},
                                                      {{kHuge, 0, true}, 1300, 1300, 16}}));
  // Taking the refusals also clears them, so the checks below start from zero.
  EXPECT_EQ(sprite::take_refusals(cache).count, 0u);
  // Missing and empty frames are no refusals.
  EXPECT_EQ(sprite::cache_get(cache, sprite_limits_fixture().source(), kTiny, 1, false), nullptr);
  EXPECT_EQ(sprite::cache_get(cache, sprite_limits_fixture().source(), kTiny, 5, false), nullptr);
  EXPECT_EQ(sprite::take_refusals(cache).count, 0u);
}

TEST(SpriteLimits, ACacheListsAThousandRefusalsAndCountsTheRest) {
  // 1,100 shape numbers over one decoded shape: 1,100 keys refused.
  auto parsed =
      flex::parse(support::flex_of_rows(one_frame(FramePicture::solid(1300, 1300, 5)), 1100));
  ASSERT_TRUE(parsed);
  const ShapeArchive shapes = shape::new_archive(std::move(parsed).value());
  const SpriteSource source{shapes, sprite_limits_fixture().palette,
                            sprite_limits_fixture().transforms, sprite_limits_fixture().infos};
  SpriteCache cache = limits_cache_at(16);
  // Each shape number is a key of its own although all rows lead to the same picture, so every
  // request is refused anew.
  for (std::uint32_t n = 0; n < 1100; ++n) sprite::cache_get(cache, source, n, 0, false);
  const SpriteRefusals taken = sprite::take_refusals(cache);
  EXPECT_EQ(taken.count, 1100u);
  ASSERT_EQ(taken.listed.size(), sprite::kMaxRefusalsListed);
  // The list keeps the first refusals in the order they came. Numbers start at 0, so the last one
  // listed is the cap less one, not 1099.
  EXPECT_EQ(taken.listed.back().key.shape, sprite::kMaxRefusalsListed - 1);
}

TEST(SpriteLimits, PlannedSizeIsWhatCacheGetMakesAndRecordsNothing) {
  struct Case {
    std::uint32_t shape, frame, scale;
  };
  // Besides frames that draw, the cases take an empty frame, a frame past the last, a shape past
  // the archive's end, and the huge shape on either side of the limit.
  for (const Case c : {Case{kBusy, 0, 1}, Case{kBusy, 0, 3}, Case{kTiny, 0, 16}, Case{kTiny, 1, 2},
                       Case{kTiny, 9, 1}, Case{kHuge, 0, 15}, Case{kHuge, 0, 16}, Case{40, 0, 1}}) {
    SpriteCache cache = limits_cache_at(c.scale);
    const auto planned =
        sprite::planned_size(cache, sprite_limits_fixture().source(), c.shape, c.frame);
    // Planning must leave no trace even for a size it turns down, or a caller that only asks would
    // fill the list of refusals.
    EXPECT_EQ(cache.refusals.count, 0u);
    if (c.shape == kHuge) {
      // Never made here: at scale 15 it fits, but takes 1.5 GB.
      ASSERT_EQ(planned.has_value(), c.scale == 15);
      if (planned) EXPECT_EQ(planned->width, 19500u);
      continue;
    }
    const SpriteRef made =
        sprite::cache_get(cache, sprite_limits_fixture().source(), c.shape, c.frame, false);
    // A plan exists exactly when a sprite can be made, so the empty and missing cases have to
    // agree too.
    ASSERT_EQ(planned.has_value(), made != nullptr) << c.shape << " " << c.frame;
    if (!made) continue;
    EXPECT_EQ(planned->width, made->width);
    EXPECT_EQ(planned->height, made->height);
  }
}

// The corner a grid cell shows, read from a sprite.
Bytes corner_of(const Sprite& s, std::uint32_t side) {
  Bytes out;
  // Both sides are clamped to the sprite, so a corner larger than the sprite gives the whole of
  // it.
  for (std::uint32_t y = 0; y < std::min(side, s.height); ++y) {
    // Rows are found by the sprite's own width, which differs between a cut corner and the whole
    // sprite. The copied rows are packed, so the two results can be compared byte for byte.
    const auto row = s.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * s.width * 4);
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(std::min(side, s.width) * 4));
  }
  return out;
}

TEST(SpriteLimits, CornerSpritesShowWhatTheCachedSpriteShows) {
  struct Case {
    std::uint32_t scale;
    bool xbrz;
    std::uint32_t side;  // in scaled pixels
  };
  // Sides that cut the frame, sides that do not, and factors through every
  // path of the scaler: plain, xBRZ alone, xBRZ then nearest.
  for (const Case c : {Case{1, false, 20}, Case{2, false, 41}, Case{2, true, 41}, Case{3, true, 64},
                       Case{4, true, 80}, Case{5, true, 101}, Case{6, true, 121},
                       Case{8, true, 170}, Case{7, true, 150}, Case{2, true, 500}}) {
    SpriteCache cache = limits_cache_at(c.scale, c.xbrz ? Scaler::xbrz() : Scaler::nearest());
    const SpriteRef whole =
        sprite::cache_get(cache, sprite_limits_fixture().source(), kBusy, 0, false);
    // Made from the same cache as the whole sprite, so both go through the same scale and scaler.
    const SpriteRef corner =
        sprite::corner_sprite(cache, sprite_limits_fixture().source(), kBusy, 0, c.side);
    ASSERT_TRUE(whole && corner) << c.scale;
    // An unmirrored hotspot is counted from the left edge, so cutting the frame on the right must
    // not move it.
    EXPECT_EQ(corner->hotspot_x, whole->hotspot_x);
    EXPECT_TRUE(corner_of(*corner, c.side) == corner_of(*whole, c.side))
        << "scale " << c.scale << " side " << c.side;
    // The side is rounded up to source pixels and given 8 more as room for a margin. Side 41 at
    // scale 2 needs 21 + 8 = 29 of the 60 columns, so the corner must be narrower. Side 500 needs
    // 258, and nothing is asked of its width.
    if ((c.side + c.scale - 1) / c.scale + 8 < 60) {
      EXPECT_LT(corner->width, whole->width) << "scale " << c.scale << ": not cut";
    }
  }
}

TEST(SpriteLimits, CornerSpritesAreRefusedWhereTheWholeFrameIs) {
  SpriteCache cache = limits_cache_at(16);
  // A side of 16 at scale 16 covers a single source pixel, yet the whole frame's size decides, so
  // a grid shows no corner of a sprite that cannot be drawn.
  EXPECT_EQ(sprite::corner_sprite(cache, sprite_limits_fixture().source(), kHuge, 0, 16), nullptr);
  // The refusal is listed under the unmirrored key, just as cache_get would list it.
  EXPECT_EQ(sprite::take_refusals(cache).listed,
            (std::vector<SpriteRefusal>{{{kHuge, 0, false}, 1300, 1300, 16}}));
  EXPECT_TRUE(cache.entries.empty()) << "corner sprites are not kept";
}

}  // namespace
