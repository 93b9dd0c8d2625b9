/*
 * Tests the sprite cache from the first request to eviction, against a small archive built in
 * memory. Helper functions write three shapes, a shared constant fixture joins them with a palette
 * and colour transforms, and the tests make caches of their own, so no test sees another's
 * entries. Scaler calls, entry counts and byte totals show what is shared, remembered or let go.
 * Paints are told apart by cache_begin_frame, which is also where a cache over its budget drops
 * what the paint just ended did not use.
 */
#include "tqrender/src/sprite_cache.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"

namespace {

using support::FramePicture;

// These numbers are places in the archive, so they must follow the order in which fixture() adds
// the shapes.
constexpr std::uint32_t kSpriteCachePlain = 0;  // frame 0: 10 x 4, hotspot (3, 2); frame 1 empty
constexpr std::uint32_t kTranslucent = 1;       // one row of values 8 to 14, flag 0x800
constexpr std::uint32_t kBleed = 2;             // 3 x 1: red, hole, blue

struct Fixture {
  ShapeArchive shapes;
  Palette palette;
  ColourTransforms transforms;
  std::vector<ShapeInfo> infos;

  SpriteSource source() const { return {shapes, palette, transforms, infos}; }
};

// The cleared corner and the off-centre hotspot make mirroring visible, and the empty second frame
// gives a miss inside a shape that exists.
Bytes plain_shape() {
  FramePicture p = FramePicture::solid(10, 4, 20);
  p.x_offset = 3;
  p.y_offset = 2;
  p.clear(0, 0);
  support::ShapeWriter w;
  w.add(p);
  w.add_empty();
  return w.build();
}

// Values 8 to 14 stand for the seven colour transforms once the shape is flagged translucent, so
// each column shows a different one.
Bytes translucent_shape() {
  FramePicture p = FramePicture::solid(7, 1, 0);
  for (std::uint8_t x = 0; x < 7; ++x) p.set(x, 0, static_cast<std::uint8_t>(8 + x));
  support::ShapeWriter w;
  w.add(p);
  return w.build();
}

Bytes bleed_shape() {
  FramePicture p = FramePicture::solid(3, 1, 1);
  p.set(2, 0, 2);
  p.clear(1, 0);
  support::ShapeWriter w;
  w.add(p);
  return w.build();
}

// Built once, on first use, and const for all tests. Those that need another archive build it
// themselves and take only the palette, transforms and infos from here.
const Fixture& fixture() {
  static const Fixture f = [] {
    support::FlexWriter flex;
    flex.add(plain_shape());
    flex.add(translucent_shape());
    flex.add(bleed_shape());
    Fixture out{shape::new_archive(*flex::parse(flex.build())), {}, {}, {}};
    for (std::size_t i = 0; i < 256; ++i) {
      out.palette.rgba[4 * i] = static_cast<std::uint8_t>(i);
      out.palette.rgba[4 * i + 3] = 255;
    }
    out.palette.rgba[4] = 255;  // index 1: red
    // The loop gave index 2 a red of 2, which must be cleared for a pure blue: bytes 8 to 11 end
    // as 0, 0, 255, 255.
    out.palette.rgba[8] = 0;    // index 2: blue
    out.palette.rgba[10] = 255;
    for (std::uint8_t k = 0; k < 7; ++k)
      out.transforms.colours[k] = {static_cast<std::uint8_t>(k * 30), 0, 0, 100};
    // Two entries cover shapes 0 and 1 only. The bleed shape, number 2, lies past the end and must
    // still draw, as a shape without flags.
    out.infos.resize(2);
    out.infos[kTranslucent].flags = shapeflag::kTranslucent;
    return out;
  }();
  return f;
}

// Setting the scale empties the cache, so it is done here, before the first request.
SpriteCache cache_at(std::uint32_t scale, Scaler scaler = Scaler::nearest()) {
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, scale, std::move(scaler));
  return cache;
}

TEST(SpriteCache, NewCacheHasNearestScaleOneAndFullBudget) {
  const SpriteCache cache = sprite::cache_new();
  EXPECT_EQ(cache.scale, 1u);
  // 512 MiB, as 512 x 1024 x 1024.
  EXPECT_EQ(cache.budget, 536'870'912u);
  EXPECT_EQ(cache.total_bytes, 0u);
  EXPECT_EQ(cache.frame_counter, 0u);
  EXPECT_TRUE(cache.entries.empty());
}

TEST(SpriteCache, SecondRequestSharesTheSpriteWithoutDecodingAgain) {
  int calls = 0;
  SpriteCache cache =
      cache_at(2, Scaler{[&calls](ByteView p, std::uint32_t w, std::uint32_t h, std::uint32_t f) {
                 ++calls;
                 return upscale::nearest(p, w, h, f);
               }});
  const SpriteRef a = sprite::cache_get(cache, fixture().source(), kSpriteCachePlain, 0, false);
  const SpriteRef b = sprite::cache_get(cache, fixture().source(), kSpriteCachePlain, 0, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(calls, 1);
  // 10 x 4 at scale 2 is 20 x 8 pixels of four bytes: 640 bytes, counted once for both requests.
  EXPECT_EQ(cache.total_bytes, 20u * 8 * 4);
}

TEST(SpriteCache, MissingFramesGiveNothingAndAreRemembered) {
  SpriteCache cache = sprite::cache_new();
  struct Case {
    std::uint32_t shape, frame;
  };
  // An empty frame, a frame number past the last, and a shape number past the archive's end.
  for (const Case c : {Case{kSpriteCachePlain, 1}, Case{kSpriteCachePlain, 2}, Case{99, 0}}) {
    EXPECT_EQ(sprite::cache_get(cache, fixture().source(), c.shape, c.frame, false), nullptr);
    EXPECT_EQ(sprite::cache_get(cache, fixture().source(), c.shape, c.frame, false), nullptr);
  }
  // Six requests leave one entry per key. The entries hold no sprite and add no bytes, but spare
  // the second search.
  EXPECT_EQ(cache.entries.size(), 3u);
  EXPECT_EQ(cache.total_bytes, 0u);
}

// Damaged art is told apart from art the archive does not have: a shape
// whose bytes are cut off or do not decode is named once, with its reason.
TEST(SpriteCache, NamesTheFirstDamagedShapeButNotMissingFrames) {
  support::FlexWriter flex;
  flex.add(plain_shape());           // 0: sound; frame 1 is empty
  flex.add_absent();                 // 1: not in the archive
  flex.add(std::string_view("no"));  // 2: too short to be a shape
  flex.add(plain_shape());           // 3: cut off below
  Bytes bytes = flex.build();
  // Shape 3 was added last, so losing the final four bytes cuts it and leaves the others whole.
  bytes.resize(bytes.size() - 4);
  const ShapeArchive shapes = shape::new_archive(*flex::parse(std::move(bytes)));
  const Fixture& f = fixture();
  const SpriteSource src{shapes, f.palette, f.transforms, f.infos};
  SpriteCache cache = sprite::cache_new();

  struct Case {
    std::uint32_t shape, frame;
  };
  for (const Case c : {Case{0, 1}, Case{0, 7}, Case{1, 0}, Case{99, 0}}) {
    EXPECT_EQ(sprite::cache_get(cache, src, c.shape, c.frame, false), nullptr);
    EXPECT_FALSE(sprite::take_damage(cache)) << c.shape << " " << c.frame;
  }
  // Shape 3 is asked for before shape 2, and only the first damage is held until taken, so the key
  // below carries shape 3 and its mirror flag.
  EXPECT_EQ(sprite::cache_get(cache, src, 3, 0, true), nullptr);
  EXPECT_EQ(sprite::cache_get(cache, src, 2, 0, false), nullptr);
  const auto damage = sprite::take_damage(cache);
  ASSERT_TRUE(damage);
  EXPECT_EQ(damage->key, (SpriteKey{3, 0, true}));
  EXPECT_EQ(damage->reason, "cut off at the end of the archive");
  EXPECT_FALSE(sprite::take_damage(cache));

  // Frame 1 is a key not asked for before. With the earlier damage taken, shape 2 can now be
  // named.
  EXPECT_EQ(sprite::cache_get(cache, src, 2, 1, false), nullptr);
  const auto broken = sprite::take_damage(cache);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->key, (SpriteKey{2, 1, false}));
  EXPECT_NE(broken->reason.find("shape too short"), std::string::npos) << broken->reason;
  // The sound shape still draws beside them.
  EXPECT_NE(sprite::cache_get(cache, src, 0, 0, false), nullptr);
}

TEST(SpriteCache, MirroredHotspotIsTakenOnUnscaledWidth) {
  SpriteCache one = cache_at(1);
  const SpriteRef s1 = sprite::cache_get(one, fixture().source(), kSpriteCachePlain, 0, true);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->width, 10u);
  // Mirroring takes the hotspot to width - 1 - x, here 10 - 1 - 3 = 6.
  EXPECT_EQ(s1->hotspot_x, 6);
  EXPECT_EQ(s1->hotspot_y, 2);
  // The transparent top-left pixel ends up top right.
  EXPECT_EQ(s1->pixels[9 * 4 + 3], 0);
  EXPECT_EQ(s1->pixels[3], 255);

  SpriteCache two = cache_at(2);
  const SpriteRef s2 = sprite::cache_get(two, fixture().source(), kSpriteCachePlain, 0, true);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->width, 20u);
  EXPECT_EQ(s2->height, 8u);
  // Mirrored first, then scaled: 6 x 2 = 12. Mirroring within the scaled width would give 20 - 1 -
  // 6 = 13.
  EXPECT_EQ(s2->hotspot_x, 12);
  EXPECT_EQ(s2->hotspot_y, 4);
}

TEST(SpriteCache, TransparentPixelsTakeAverageOfOpaqueNeighboursBeforeScaling) {
  Bytes seen;
  SpriteCache cache =
      cache_at(2, Scaler{[&seen](ByteView p, std::uint32_t w, std::uint32_t h, std::uint32_t f) {
                 // The bytes are copied because the view is looked at only after the scaler has
                 // returned.
                 seen.assign(p.begin(), p.end());
                 return upscale::nearest(p, w, h, f);
               }});
  ASSERT_NE(sprite::cache_get(cache, fixture().source(), kBleed, 0, false), nullptr);
  ASSERT_EQ(seen.size(), 12u);
  // The hole lies between red and blue, so its red and blue are each (255 + 0) / 2 = 127, rounded
  // down, while its alpha stays 0. A smoothing scaler then mixes neighbouring colours into the
  // edge.
  EXPECT_EQ((Bytes{seen.begin() + 4, seen.begin() + 8}), (Bytes{127, 0, 127, 0}));
}

TEST(SpriteCache, NonTranslucentShapesComeOutFullyOpaqueOrClear) {
  SpriteCache cache = cache_at(2, Scaler::xbrz());
  const SpriteRef s = sprite::cache_get(cache, fixture().source(), kBleed, 0, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->partials.empty());
  // xBRZ blends edges, so alphas in between have to be brought to one end for a shape without the
  // translucent flag.
  for (std::size_t i = 3; i < s->pixels.size(); i += 4)
    EXPECT_TRUE(s->pixels[i] == 0 || s->pixels[i] == 255);
  // An opaque source pixel stays four opaque pixels.
  for (std::size_t i : {0u, 1u, 6u, 7u}) EXPECT_EQ(s->pixels[4 * i + 3], 255) << i;
}

TEST(SpriteCache, TranslucentShapesKeepPartialAlpha) {
  SpriteCache cache = cache_at(2);
  const SpriteRef s = sprite::cache_get(cache, fixture().source(), kTranslucent, 0, false);
  ASSERT_NE(s, nullptr);
  // 7 x 1 at scale 2 is 14 x 2 pixels, all with alpha 100: 28 partial pixels and no opaque run.
  EXPECT_EQ(s->partials.size(), 14u * 2);
  EXPECT_TRUE(s->runs.empty());
  // Bytes 8 to 11 are scaled pixel 2, which comes from source column 1, value 9, transform 1: red
  // 1 x 30.
  EXPECT_EQ((Bytes{s->pixels.begin() + 8, s->pixels.begin() + 12}), (Bytes{30, 0, 0, 100}));
}

TEST(SpriteCache, SetScaleEmptiesTheCacheAndNeverStoresZero) {
  SpriteCache cache = cache_at(1);
  ASSERT_NE(sprite::cache_get(cache, fixture().source(), kSpriteCachePlain, 0, false), nullptr);
  // Moves the counter to 1, so that the last check can tell a change of scale from a reset of the
  // counter.
  sprite::cache_begin_frame(cache);
  sprite::cache_set_scale(cache, 0, Scaler::nearest());
  EXPECT_EQ(cache.scale, 1u);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.total_bytes, 0u);
  EXPECT_EQ(cache.frame_counter, 1u);
}

TEST(SpriteCache, EvictsOnlyWhenStrictlyOverBudgetAndKeepsLastPaint) {
  SpriteCache cache = cache_at(1);
  const SpriteSource src = fixture().source();
  const SpriteRef held = sprite::cache_get(cache, src, kSpriteCachePlain, 0, false);
  sprite::cache_get(cache, src, kSpriteCachePlain, 1, false);
  sprite::cache_begin_frame(cache);  // paint 1 begins
  sprite::cache_get(cache, src, kBleed, 0, false);
  // The total is 160 bytes for the plain frame, 0 for the empty one and 12 for the bleed shape:
  // 172.
  cache.budget = cache.total_bytes;
  sprite::cache_begin_frame(cache);  // at the budget: nothing goes; paint 2 begins
  EXPECT_EQ(cache.entries.size(), 3u);
  sprite::cache_get(cache, src, kBleed, 0, false);
  cache.budget = cache.total_bytes - 1;
  // One byte over the budget, so whatever paint 2 did not use goes, the remembered miss included.
  sprite::cache_begin_frame(cache);  // paint 2 used only the bleed shape
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.total_bytes, 3u * 4);
  EXPECT_EQ(held->width, 10u);  // a drawer's hold keeps its sprite alive
}

// A paint keeps the cache's handles, not copies, from its first look-up to
// its last: the sprites asked for later, and the table growing for them,
// must leave the first handle where it was.
TEST(SpriteCache, AHandleStaysPutWhileTheSameFrameAsksForMore) {
  SpriteCache cache = cache_at(1);
  const SpriteSource src = fixture().source();
  // A reference to the cache's own handle: copying it would hide a table that moves its entries as
  // it grows.
  const SpriteRef& first = sprite::cache_get(cache, src, kSpriteCachePlain, 0, false);
  const Sprite* sprite = first.get();
  ASSERT_NE(sprite, nullptr);
  for (std::uint32_t frame = 0; frame < 2000; ++frame) {
    // Only frame 0 exists, so the other 1,999 keys become remembered misses. No new paint begins,
    // so nothing is dropped meanwhile.
    sprite::cache_get(cache, src, kTranslucent, frame, frame % 2 == 0);
  }
  sprite::cache_get(cache, src, kBleed, 0, true);
  EXPECT_GT(cache.entries.size(), 1000u);
  EXPECT_EQ(first.get(), sprite);
  EXPECT_EQ(&sprite::cache_get(cache, src, kSpriteCachePlain, 0, false), &first);
  EXPECT_EQ(first->width, 10u);
}

TEST(SpriteCache, RefusesSpritesPastThePixelLimitInsteadOfAllocatingThem) {
  support::ShapeWriter w;
  w.add(FramePicture::solid(2048, 1024, 5));  // at scale 16: 32768 x 16384 pixels, 2 GiB
  w.add(FramePicture::solid(4000, 1, 5));     // at scale 16: 64000 x 16, small
  support::FlexWriter flex;
  flex.add(w.build());
  const ShapeArchive shapes = shape::new_archive(*flex::parse(flex.build()));
  const Fixture& f = fixture();
  const SpriteSource src{shapes, f.palette, f.transforms, f.infos};
  SpriteCache cache = cache_at(16);
  EXPECT_EQ(sprite::cache_get(cache, src, 0, 0, false), nullptr);
  EXPECT_EQ(cache.total_bytes, 0u);
  // About a million pixels pass although the row is longer than the refused sprite's: the limit is
  // on the area, not on a side.
  const SpriteRef wide = sprite::cache_get(cache, src, 0, 1, false);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width, 64000u);
}

}  // namespace
