#include "tqrender/src/kept_paint.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/fresh_paint.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqrender/src/paint.hpp"

namespace {

using support::FramePicture;

constexpr std::uint32_t kKeptW = 96;
constexpr std::uint32_t kKeptH = 64;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// A w x h picture of one colour with a see-through hole in its middle and a
// half-covering edge down its left column.
Sprite sprite_picture(std::uint32_t w, std::uint32_t h, std::uint8_t colour) {
  Bytes px(std::size_t{w} * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = px.data() + (std::size_t{y} * w + x) * 4;
      const bool hole = x == w / 2 && y == h / 2;
      p[0] = colour;
      p[1] = static_cast<std::uint8_t>(colour + 40);
      p[2] = static_cast<std::uint8_t>(255 - colour);
      p[3] = hole ? 0 : x == 0 ? 128 : 255;
    }
  }
  return sprite::make(std::move(px), w, h, 0, 0);
}

// The painter's lists, made by hand: what kept_paint sees of a paint.
class KeptLists : public ::testing::Test {
 protected:
  KeptLists() {
    for (std::uint8_t c = 0; c < 4; ++c)
      sprites.push_back(sprite_picture(20 + 6 * c, 14 + 4 * c, 60 * c));
    sprites.push_back(sprite_picture(kKeptW + 20, kKeptH + 20, 250));  // a ground under the rest
    grey_colours(palette, transforms);
  }

  PlacedSprite at(std::uint32_t item, std::uint32_t look, std::int32_t x, std::int32_t y) const {
    const Sprite& s = sprites[look];
    return {&s, x, y, std::int64_t{x} + s.width, std::int64_t{y} + s.height, item, look, 0};
  }

  // The list drawn over a black canvas, as a whole paint draws it.
  Bytes whole(const std::vector<PlacedSprite>& list) const {
    Bytes px(std::size_t{kKeptW} * kKeptH * 4);
    Canvas c = *canvas::make(px, kKeptW, kKeptH);
    canvas::fill(c, kOpaqueBlack);
    for (const PlacedSprite& s : list) kept_paint::draw_placed(c, s, source());
    return px;
  }

  SpriteSource source() const { return {shapes, palette, transforms, infos}; }
  KeptPaintView view(std::int64_t x, std::int64_t y) const {
    return {x, y, 1, 0, this, &palette, &transforms};
  }

  std::vector<Sprite> sprites;
  ShapeArchive shapes;
  Palette palette;
  ColourTransforms transforms;
  std::vector<ShapeInfo> infos;
};

// Each step starts from a picture kept from the list before it and must
// come out as a whole paint of the next list, byte for byte; `kept` says
// whether it may keep the pixels at all.
TEST_F(KeptLists, RedrawsOnlyWhatChangedAndMatchesAWholePaint) {
  using List = std::vector<PlacedSprite>;
  // A view that moves is kept only over a crowded one: the ground covers it.
  const List base = {at(0, 4, -10, -10), at(1, 0, 5, 5),   at(2, 1, 14, 9),   at(3, 2, 40, 20),
                     at(4, 3, 50, 30),   at(5, 0, 70, 40), at(6, 3, -10, 44), at(7, 2, 80, -6)};
  const auto with = [&](std::function<void(List&)> f) {
    List l = base;
    f(l);
    return l;
  };
  struct Step {
    std::string what;
    List after;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    bool kept = true;
  };
  const std::vector<Step> steps = {
      {"nothing changed", base},
      {"a sprite moved",
       with([](List& l) { l[3].left += 3, l[3].right += 3, l[3].top -= 2, l[3].bottom -= 2; })},
      {"a sprite taken away", with([](List& l) { l.erase(l.begin() + 2); })},
      {"a sprite added", with([&](List& l) { l.insert(l.begin() + 4, at(9, 1, 30, 12)); })},
      {"another picture in its place", with([&](List& l) { l[4] = at(4, 1, 50, 30); })},
      {"two overlapping sprites swapped", with([](List& l) { std::swap(l[1], l[2]); })},
      {"the shimmer over a sprite that moved under it", with([](List& l) {
         l[2].remap = true;
         l[1].left += 4, l[1].right += 4;
       })},
      {"the view stepped right and down", base, 7, 5},
      {"the view stepped left and up", base, -9, -3},
      {"the view stepped along a row", base, -5, 0},
      {"the view stepped and a sprite moved with it",
       with([](List& l) { l[5].left += 1, l[5].right += 1; }), 3, -4},
      {"the view jumped past the canvas", base, 200, 0, false},
  };
  for (const Step& s : steps) {
    KeptPaint kept;
    Bytes px = whole(base);
    Canvas c = *canvas::make(px, kKeptW, kKeptH);
    List before = base;
    kept_paint::remember(kept, c, before, view(100, 100));
    // The list as the paint places it: the view's step moves every sprite.
    List after = s.after;
    for (PlacedSprite& p : after) p.left -= s.dx, p.right -= s.dx, p.top -= s.dy, p.bottom -= s.dy;
    const bool done = kept_paint::repaint(kept, c, after, view(100 + s.dx, 100 + s.dy), source());
    EXPECT_EQ(done, s.kept) << s.what;
    if (done) EXPECT_EQ(px, whole(after)) << s.what;
  }
}

// The record of drawn tiles beside the buffer lets a whole paint clear only
// what was drawn: a repaint in place must leave it true, so that a sprite
// it drew where nothing was is cleared by the next whole paint.
TEST_F(KeptLists, ARepaintInPlaceKeepsTheRecordOfDrawnTilesTrue) {
  const std::vector<PlacedSprite> sparse = {at(1, 0, 5, 5)};
  Bytes px(std::size_t{kKeptW} * kKeptH * 4, 7);
  Canvas c = *canvas::make(px, kKeptW, kKeptH);
  DrawnTiles drawn;
  c.drawn = &drawn;
  const auto paint_whole = [&](const std::vector<PlacedSprite>& list) {
    canvas::clear(c, kOpaqueBlack);
    for (const PlacedSprite& s : list) kept_paint::draw_placed(c, s, source());
  };
  paint_whole(sparse);
  KeptPaint kept;
  std::vector<PlacedSprite> before = sparse;
  kept_paint::remember(kept, c, before, view(0, 0));
  const std::vector<PlacedSprite> moved = {at(1, 0, 60, 40)};
  ASSERT_TRUE(kept_paint::repaint(kept, c, moved, view(0, 0), source()));
  ASSERT_EQ(px, whole(moved));
  paint_whole({});
  EXPECT_EQ(px, whole({}));
}

TEST_F(KeptLists, KeepsNothingOfAnotherBufferSizeOrSource) {
  const std::vector<PlacedSprite> list = {at(1, 0, 5, 5), at(2, 3, 30, 20)};
  Bytes px = whole(list);
  Canvas c = *canvas::make(px, kKeptW, kKeptH);
  const auto tried = [&](Canvas& canvas, const KeptPaintView& v) {
    KeptPaint kept;
    std::vector<PlacedSprite> before = list;
    kept_paint::remember(kept, c, before, view(0, 0));
    return kept_paint::repaint(kept, canvas, list, v, source());
  };
  EXPECT_TRUE(tried(c, view(0, 0)));
  Bytes other = px;
  Canvas elsewhere = *canvas::make(other, kKeptW, kKeptH);
  EXPECT_FALSE(tried(elsewhere, view(0, 0)));
  Canvas narrower =
      *canvas::make(std::span(px).first(std::size_t{kKeptW / 2} * kKeptH * 4), kKeptW / 2, kKeptH);
  EXPECT_FALSE(tried(narrower, view(0, 0)));
  KeptPaintView rescaled = view(0, 0);
  rescaled.scale = 2;
  EXPECT_FALSE(tried(c, rescaled));
  KeptPaintView emptied = view(0, 0);
  emptied.cache_generation = 1;
  EXPECT_FALSE(tried(c, emptied));
  KeptPaint forgotten;
  std::vector<PlacedSprite> before = list;
  kept_paint::remember(forgotten, c, before, view(0, 0));
  kept_paint::forget(forgotten);
  EXPECT_FALSE(kept_paint::repaint(forgotten, c, list, view(0, 0), source()));
}

// A canvas holds its list only as it was drawn: the same sprites, frames,
// places and order, into the same buffer from the same view.
TEST_F(KeptLists, HoldsOnlyTheSameListDrawnIntoTheSameCanvasFromTheSameView) {
  const std::vector<PlacedSprite> list = {at(1, 0, 5, 5), at(2, 3, 30, 20), at(3, 1, 50, 10)};
  Bytes px = whole(list);
  Canvas c = *canvas::make(px, kKeptW, kKeptH);
  Bytes other = px;
  Canvas elsewhere = *canvas::make(other, kKeptW, kKeptH);
  const auto changed = [&](auto&& change) {
    std::vector<PlacedSprite> now = list;
    change(now);
    return now;
  };
  const struct {
    const char* what;
    std::vector<PlacedSprite> now;
    Canvas* canvas;
    std::int64_t camera_x;
    bool held;
  } cases[] = {
      {"nothing changed", list, &c, 0, true},
      {"a frame", changed([](auto& l) { l[1].frame = 1; }), &c, 0, false},
      {"a place", changed([](auto& l) { l[2].left += 1; }), &c, 0, false},
      {"the order", changed([](auto& l) { std::swap(l[0], l[1]); }), &c, 0, false},
      {"one gone", changed([](auto& l) { l.pop_back(); }), &c, 0, false},
      {"another buffer", list, &elsewhere, 0, false},
      {"the view moved", list, &c, 3, false},
  };
  for (const auto& k : cases) {
    KeptPaint kept;
    std::vector<PlacedSprite> before = list;
    kept_paint::remember(kept, c, before, view(0, 0));
    EXPECT_EQ(kept_paint::holds(kept, *k.canvas, k.now, view(k.camera_x, 0)), k.held) << k.what;
  }
}

// The painter with a kept record: a walk over a crowded little world where
// items move, change frame, come and go, the shimmer of the invisible
// Avatar passes over them and the view steps, stands and jumps; every frame
// must come out as a fresh painter paints it on a clear canvas.
TEST(KeptPaintWalk, EveryFrameMatchesAFreshPaint) {
  constexpr std::uint32_t kGround = 10, kPole = 11, kPebble = 12;
  support::WorldBuilder b;
  FramePicture post = FramePicture::solid(8, 40, 60);
  post.x_offset = 4;
  post.y_offset = 39;
  post.clear(4, 20);
  FramePicture floor = FramePicture::solid(40, 20, 30);
  floor.x_offset = 20;
  floor.y_offset = 19;
  b.shape_frames(kGround, {.x_size = 2, .y_size = 2}, {floor, FramePicture::solid(40, 20, 35)});
  b.shape_frames(kPole, {.x_size = 1, .y_size = 1, .z_size = 4}, {post});
  b.shape_frames(kPebble, {.x_size = 1, .y_size = 1, .z_size = 1},
                 {FramePicture::solid(6, 6, 90), FramePicture::solid(10, 4, 120)});
  Palette palette;
  ColourTransforms transforms;
  grey_colours(palette, transforms);
  std::vector<ItemNumber> movers;
  for (std::int32_t x = -8; x < 24; ++x) {
    for (std::int32_t y = -8; y < 24; ++y) b.add(kGround, x * 64, y * 64, 0);
  }
  std::mt19937 rng(7);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 60; ++i)
    movers.push_back(b.add(i % 3 ? kPole : kPebble, pick(0, 900), pick(0, 900), 0));
  b.npc(kAvatar, kPebble, 300, 300, 0);
  const std::vector<ShapeInfo> infos;
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  for (const std::uint32_t scale : {1u, 2u}) {
    SpriteCache cache = cache_at(scale);
    Painter p = painter::make();
    KeptPaint kept;
    DrawnTiles drawn;
    Bytes px(std::size_t{kKeptW} * kKeptH * 4, 7);
    std::int32_t cx = 40, cy = 80;
    for (int frame = 0; frame < 120; ++frame) {
      const int roll = pick(0, 19);
      if (roll == 0)
        cx += pick(-300, 300);  // a jump
      else if (roll < 14)
        cx += pick(-4, 4), cy += pick(-3, 3);
      for (int k = pick(0, 3); k > 0; --k) {
        const ItemNumber n = movers[static_cast<std::size_t>(pick(0, 59))];
        if (!world::stored_record(b.world(), n)) continue;
        StoredItem r = *world::stored_record(b.world(), n);
        r.x += pick(-16, 16);
        r.y += pick(-16, 16);
        if (r.shape == kPebble) r.frame = static_cast<std::uint32_t>(pick(0, 1));
        world::set_record_of(b.world(), b.data(), n, r);
      }
      if (roll == 19) world::remove_item(b.world(), movers[static_cast<std::size_t>(pick(0, 59))]);
      if (roll == 18)
        movers.push_back(b.add(kPole, cx * 4 + pick(0, 300), cy * 4 + pick(0, 300), 0));
      step_avatar(b, pick(-8, 8), frame % 40 < 20);
      actors::set_overlay(b.world(), kAvatar, ActorOverlay{kPebble, 1, frame % 5, 0, 0});
      Canvas canvas = *canvas::make(px, kKeptW, kKeptH);
      canvas.drawn = &drawn;
      painter::paint(p, b.data(), source, b.world(), cache, cx, cy, canvas, {}, &kept);
      const Bytes fresh = fresh_paint(b, source, cache, cx, cy, kKeptW, kKeptH).pixels;
      ASSERT_EQ(px, fresh) << "scale " << scale << ", frame " << frame;
    }
    // Most frames kept what they could: the test is not of whole paints alone.
    EXPECT_GT(kept.repaints, 60u) << "scale " << scale;
  }
}

// Scenery that steps by itself as the game's tick steps it, every kind with
// frames of other sizes, stacked, under an animated roof, and in pairs of
// one shape at one place whose frames decide which is drawn first, while
// the view mostly stands and now and then steps and the Avatar walks. Every
// frame must come out as a fresh painter paints it, in its order; most
// frames keep the pixels, and the order is searched again only when the
// view moved or a frame changed an edge.
TEST(KeptPaintWalk, AnimatedSceneryMatchesAFreshPaintAndKeepsItsOrder) {
  constexpr std::uint32_t kGround = 10, kPebble = 12;
  constexpr std::uint32_t kFlame = 20, kFlicker = 21, kRests = 22, kTwitch = 23, kPaired = 24,
                          kTurningRoof = 25;
  support::WorldBuilder b;
  b.shape_frames(kGround, {.x_size = 2, .y_size = 2}, {standing(40, 20, 30)});
  b.shape_frames(kPebble, {.x_size = 1, .y_size = 1, .z_size = 1}, {standing(6, 6, 90)});
  const std::vector<FramePicture> three = {standing(8, 12, 100), standing(12, 18, 140),
                                           standing(6, 10, 180)};
  const auto animated = [](std::uint8_t kind, std::uint8_t param, std::uint8_t period) {
    return ShapeInfo{.x_size = 1,
                     .y_size = 1,
                     .z_size = 2,
                     .anim_kind = kind,
                     .anim_param = param,
                     .anim_period = period};
  };
  b.shape_frames(kFlame, animated(1, 0, 1), three);
  b.shape_frames(kFlicker, animated(2, 0, 2), three);
  b.shape_frames(kRests, animated(6, 0, 1), three);
  b.shape_frames(kTwitch, animated(4, 1, 1), three);
  b.shape_frames(kPaired, animated(1, 0, 6), three);
  b.shape_frames(kTurningRoof,
                 {.flags = shapeflag::kRoofMap | shapeflag::kBit4,
                  .x_size = 4,
                  .y_size = 4,
                  .anim_kind = 3,
                  .anim_period = 2},
                 {standing(70, 36, 60), standing(64, 40, 70)});
  Palette palette;
  ColourTransforms transforms;
  grey_colours(palette, transforms);
  b.floor(kGround, -4, 16);
  std::mt19937 rng(11);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  b.scatter({kFlame, kFlicker, kRests, kTwitch},
            {.count = 48, .extent = 700, .step = 16, .steps = 2}, rng);
  for (int i = 0; i < 3; ++i) {
    const std::int32_t x = pick(100, 600), y = pick(100, 600);
    for (std::uint32_t f = 0; f < 2; ++f) {
      StoredItem s = support::stored_at(kPaired, x, y, 0);
      s.frame = f;
      b.add(s);
    }
  }
  b.add(kTurningRoof, 400, 400, 40);
  b.npc(kAvatar, kPebble, 300, 300, 0);
  const std::vector<ShapeInfo> infos;
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  SpriteCache cache = sprite::cache_new();
  Painter p = painter::make();
  KeptPaint kept;
  Bytes px(std::size_t{kKeptW} * kKeptH * 4, 7);
  std::int32_t cx = 0, cy = 60;
  constexpr std::uint32_t kFrames = 150;
  std::uint32_t moved = 0;  // frames in which the view or the Avatar moved
  for (std::uint32_t tick = 0; tick < kFrames; ++tick) {
    const int roll = pick(0, 9);
    moved += roll < 3 ? 1 : 0;
    if (roll < 2) cx += pick(-5, 5), cy += pick(-3, 3);
    if (roll == 2) {
      StoredItem avatar = *world::stored_record(b.world(), kAvatar);
      avatar.x += pick(-12, 12);
      world::set_record_of(b.world(), b.data(), kAvatar, avatar);
    }
    scenery::tick(b.world(), b.data(), tick);
    Canvas canvas = *canvas::make(px, kKeptW, kKeptH);
    painter::paint(p, b.data(), source, b.world(), cache, cx, cy, canvas, {}, &kept);
    const FreshPaint fresh = fresh_paint(b, source, cache, cx, cy, kKeptW, kKeptH);
    ASSERT_EQ(p.memo.order, fresh.order) << "tick " << tick;
    ASSERT_EQ(px, fresh.pixels) << "tick " << tick;
  }
  EXPECT_GT(kept.repaints, kFrames / 2);
  // Scenery steps in view every frame; the pairs' edges change on about
  // one tick in nine.
  EXPECT_LT(p.order_builds, moved + (kFrames - moved) / 2);
}

}  // namespace
