#include "tqrender/src/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqrender/src/point_query.hpp"

namespace {

using support::FramePicture;

constexpr std::uint32_t kFloor = 10;  // flat 2 x 2 cells; a 40 x 20 frame of colour 30
constexpr std::uint32_t kPaintPost =
    11;                                // 1 x 1 x 4; an 8 x 40 frame of colour 60, a hole at (4, 20)
constexpr std::uint32_t kDot = 12;     // 1 x 1 x 1; a 2 x 2 frame of colour 90
constexpr std::uint32_t kHidden = 13;  // flag bit 10; a 4 x 4 frame of colour 120
constexpr std::uint32_t kSword = 14;   // the overlay: a 2 x 2 frame of colour 150

// Canvas pixel (0, 0) shows unscaled screen point (-32, -32).
constexpr std::int32_t kCamera = -32;
constexpr std::uint32_t kSide = 64;

using Rgba = std::array<std::uint8_t, 4>;

FramePicture picture(std::uint32_t w, std::uint32_t h, std::uint8_t colour, std::int16_t xo,
                     std::int16_t yo) {
  FramePicture p = FramePicture::solid(w, h, colour);
  p.x_offset = xo;
  p.y_offset = yo;
  return p;
}

class Paint : public ::testing::Test {
 protected:
  Paint() {
    FramePicture post = picture(8, 40, 60, 4, 39);
    post.clear(4, 20);
    b.shape_frames(kFloor, {.x_size = 2, .y_size = 2}, {picture(40, 20, 30, 20, 19)});
    b.shape_frames(kPaintPost, {.x_size = 1, .y_size = 1, .z_size = 4}, {post});
    b.shape_frames(kDot, {.x_size = 1, .y_size = 1, .z_size = 1}, {picture(2, 2, 90, 0, 0)});
    b.shape_frames(kHidden, {.flags = shapeflag::kRoof, .x_size = 1, .y_size = 1, .z_size = 1},
                   {picture(4, 4, 120, 2, 2)});
    b.shape_frames(kSword, {}, {picture(2, 2, 150, 0, 0)});
    // Grey levels: index v is (v, v, v); the shimmer's table sends 0 to 50.
    for (std::size_t v = 0; v < 256; ++v) {
      for (std::size_t k = 0; k < 3; ++k) palette.rgba[4 * v + k] = static_cast<std::uint8_t>(v);
      palette.rgba[4 * v + 3] = 255;
      transforms.table[v] = static_cast<std::uint8_t>(v);
    }
    transforms.table[0] = 50;
    pixels.assign(std::size_t{kSide} * kSide * 4, 0);
  }

  // A floor, two posts and an actor holding a sword: sprites of every kind
  // for the large canvases' bands to cut.
  void add_post_scene() {
    b.add(kFloor, 64, 64, 8);
    b.add(kPaintPost, 96, 96, 0);
    b.add(kPaintPost, 40, 120, 0);
    const ItemNumber actor = b.npc(5, kDot, 30, 0, 0);
    actors::set_overlay(b.world(), actor, ActorOverlay{kSword, 0, 4, 0, 0});
  }

  void paint(const PaintOptions& options = {}, std::uint32_t scale = 1,
             std::int32_t camera = kCamera) {
    sprite::cache_set_scale(cache, scale, Scaler::nearest());
    pixels.assign(std::size_t{kSide} * kSide * 4, 0);
    Canvas canvas = *canvas::make(pixels, kSide, kSide);
    const SpriteSource source{b.shapes(), palette, transforms, infos};
    painter::paint(p, b.data(), source, b.world(), cache, camera, camera, canvas, options);
  }

  // The canvas pixel that shows unscaled screen point (x, y) at scale 1.
  Rgba at(std::int32_t x, std::int32_t y) const {
    const std::size_t i = (std::size_t(y - kCamera) * kSide + std::size_t(x - kCamera)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  static Rgba grey(std::uint8_t v) { return {v, v, v, 255}; }

  support::WorldBuilder b;
  Palette palette;
  ColourTransforms transforms;
  std::vector<ShapeInfo> infos;
  Painter p = painter::make();
  SpriteCache cache = sprite::cache_new();
  Bytes pixels;
};

TEST_F(Paint, LeavesAnEmptyWorldOpaqueBlack) {
  pixels.assign(pixels.size(), 7);
  paint();
  EXPECT_EQ(at(0, 0), grey(0));
  EXPECT_EQ(at(31, 31), grey(0));
}

TEST_F(Paint, DrawsAPostInFrontOfTheRaisedFloorItStandsBefore) {
  // The floor lies higher, so it starts first in the list; the post's box is
  // in front of it and the draw order puts the post last.
  b.add(kFloor, 64, 64, 8);      // screen point (0, 8)
  b.add(kPaintPost, 96, 96, 0);  // screen point (0, 24)
  paint();
  EXPECT_EQ(at(0, 0), grey(60));   // both cover it: the post wins
  EXPECT_EQ(at(10, 0), grey(30));  // the floor alone
  EXPECT_EQ(at(0, -20), grey(0));  // above both
  EXPECT_EQ(at(0, 5), grey(30));   // the post's hole shows the floor
}

TEST_F(Paint, DrawsTheLowerOfTwoStackedBoxesFirst) {
  b.add(kPaintPost, 96, 96, 32);  // listed first, drawn last
  b.add(kFloor, 64, 64, 0);
  b.add(kPaintPost, 96, 96, 0);
  paint();
  // The upper post covers rows -47 to -8 of column 0, the lower one -15 to 24.
  EXPECT_EQ(at(0, -10), grey(60));
  EXPECT_EQ(at(-10, 10), grey(30));
}

TEST(ItemPoint, ScalesActorsBeforeTheDivisionsAndOtherItemsAfter) {
  support::WorldBuilder b;
  b.shape(kDot, {.x_size = 1, .y_size = 1, .z_size = 1});
  const ItemNumber thing = b.add(kDot, 6, 0, 0);
  const ItemNumber actor = b.npc(5, kDot, 6, 0, 0);
  const auto index = [&](ItemNumber n) { return *world::index_of(b.world(), n); };
  EXPECT_EQ(painter::item_point(b.world(), index(thing), 3), (painter::ScreenPoint{3, 0}));
  EXPECT_EQ(painter::item_point(b.world(), index(actor), 3), (painter::ScreenPoint{4, 2}));
  // A smooth move shifts only its own actor.
  b.world().smooth_move = {1, actor, 8, 0, 0};
  EXPECT_EQ(painter::item_point(b.world(), index(actor), 3), (painter::ScreenPoint{10, 5}));
  b.world().smooth_move = {1, thing, 8, 0, 0};
  EXPECT_EQ(painter::item_point(b.world(), index(thing), 3), (painter::ScreenPoint{3, 0}));
}

TEST_F(Paint, DrawsAMovingActorAndItsOverlayAtTheOffsetPosition) {
  const ItemNumber actor = b.npc(5, kDot, 0, 0, 0);
  actors::set_overlay(b.world(), actor, ActorOverlay{kSword, 0, 4, 0, 0});
  paint();
  EXPECT_EQ(at(0, 0), grey(90));
  EXPECT_EQ(at(4, 0), grey(150));
  b.world().smooth_move = {1, actor, 40, 0, 0};  // 10 pixels right, 5 down
  world::mark_changed(b.world(), *world::index_of(b.world(), actor));
  paint();
  EXPECT_EQ(at(0, 0), grey(0));
  EXPECT_EQ(at(10, 5), grey(90));
  EXPECT_EQ(at(14, 5), grey(150));
}

TEST_F(Paint, ShowsTheInvisibleAvatarAsAShimmerUnlessInTheEditorView) {
  StoredItem s;
  s.shape = kDot;
  s.npc = kAvatar;
  s.flags = itemflag::kNoVolume;
  b.npc(kAvatar, kDot, 0, 0, 0);
  world::set_record_of(b.world(), b.data(), kAvatar, [&] {
    StoredItem r = *world::stored_record(b.world(), kAvatar);
    r.flags = itemflag::kNoVolume;
    return r;
  }());
  actors::set_overlay(b.world(), kAvatar, ActorOverlay{kSword, 0, 4, 0, 0});
  paint();
  EXPECT_EQ(at(0, 0), grey(50));  // the black behind it, remapped
  EXPECT_EQ(at(4, 0), grey(50));
  paint({.editor = true});
  EXPECT_EQ(at(0, 0), grey(90));
  EXPECT_EQ(at(4, 0), grey(150));
}

TEST_F(Paint, DrawsAtTheSpriteScale) {
  b.add(kDot, 6, 0, 0);  // screen x (6 / 4) * 2 = 2
  paint({}, 2, -8);
  const auto scaled = [&](std::int32_t x, std::int32_t y) {
    const std::size_t i = (std::size_t(y + 16) * kSide + std::size_t(x + 16)) * 4;
    return pixels[i];
  };
  EXPECT_EQ(scaled(1, 0), 0);
  EXPECT_EQ(scaled(2, 0), 90);
  EXPECT_EQ(scaled(5, 3), 90);
  EXPECT_EQ(scaled(6, 0), 0);
}

TEST_F(Paint, PointQueriesFindTheItemsUnderAPointTopmostFirst) {
  const ItemNumber floor = b.add(kFloor, 64, 64, 8);
  const ItemNumber post = b.add(kPaintPost, 96, 96, 0);
  const ItemNumber bag = b.add(kDot, 200, 200, 0);
  b.put(bag, kDot);
  const auto items_at = [&](std::int32_t x, std::int32_t y, const PaintOptions& o) {
    return painter::items_at(p, b.data(), b.shapes(), b.world(), x, y, true, o);
  };
  EXPECT_EQ(items_at(0, 0, {}), (std::vector<ItemNumber>{post, floor}));
  EXPECT_EQ(painter::item_at(p, b.data(), b.shapes(), b.world(), 0, 0, {}), post);
  // The post's hole at its frame's (4, 20) shows the floor.
  EXPECT_EQ(items_at(0, 5, {}), (std::vector<ItemNumber>{floor}));
  // Without the pixel test the rectangle decides.
  EXPECT_EQ(painter::items_at(p, b.data(), b.shapes(), b.world(), 0, 9, false, {}),
            (std::vector<ItemNumber>{post}));
  EXPECT_EQ(items_at(0, 9, {}), (std::vector<ItemNumber>{post}));
  EXPECT_EQ(items_at(-30, 30, {}), (std::vector<ItemNumber>{}));
  // What a container holds has no rectangle and is never found.
  EXPECT_EQ(items_at(0, 50, {}), (std::vector<ItemNumber>{bag}));
}

// However the paint splits its work over a large canvas (in bands of a few
// rows of this one, say), the left part of a wide canvas must show exactly
// what a narrow one shows of the same place: tall sprites, holes, an
// overlay, the shimmer that reads what lies under it and, at scale 2,
// blended edges. Every pixel of the wide canvas, down to its last row, is
// cleared.
TEST_F(Paint, AWideCanvasPaintedInBandsMatchesANarrowOne) {
  b.add(kFloor, 64, 64, 8);
  b.add(kPaintPost, 96, 96, 0);
  b.add(kPaintPost, 96, 96, 32);
  b.add(kPaintPost, 40, 120, 0);
  const ItemNumber actor = b.npc(5, kDot, 30, 0, 0);
  actors::set_overlay(b.world(), actor, ActorOverlay{kSword, 0, 4, 0, 0});
  b.npc(kAvatar, kDot, 0, 40, 0);
  world::set_record_of(b.world(), b.data(), kAvatar, [&] {
    StoredItem r = *world::stored_record(b.world(), kAvatar);
    r.flags = itemflag::kNoVolume;
    return r;
  }());
  actors::set_overlay(b.world(), kAvatar, ActorOverlay{kSword, 0, 4, 0, 0});
  constexpr std::uint32_t kWide = 8192, kTall = kSide + 2;  // bands of a few rows
  for (const std::uint32_t scale : {1u, 2u}) {
    const SpriteSource source{b.shapes(), palette, transforms, infos};
    const auto paint_into = [&](Bytes& bytes, std::uint32_t w, std::uint32_t h) {
      bytes.assign(std::size_t{w} * h * 4, 7);
      Canvas canvas = *canvas::make(bytes, w, h);
      SpriteCache c = sprite::cache_new();
      sprite::cache_set_scale(c, scale, scale == 1 ? Scaler::nearest() : Scaler::xbrz());
      Painter fresh = painter::make();
      painter::paint(fresh, b.data(), source, b.world(), c, kCamera, kCamera, canvas, {});
    };
    Bytes narrow, wide;
    paint_into(narrow, kSide, kSide);
    paint_into(wide, kWide, kTall);
    std::size_t drawn = 0;
    for (std::size_t y = 0; y < kSide; ++y) {
      const auto row = narrow.begin() + static_cast<std::ptrdiff_t>(y * kSide * 4);
      const auto wide_row = wide.begin() + static_cast<std::ptrdiff_t>(y * kWide * 4);
      EXPECT_TRUE(std::equal(row, row + kSide * 4, wide_row)) << "scale " << scale << " row " << y;
      drawn += static_cast<std::size_t>(
          std::count_if(row, row + kSide * 4, [](std::uint8_t v) { return v != 0 && v != 255; }));
    }
    EXPECT_GT(drawn, 1000u) << "scale " << scale;  // the scene is on the narrow canvas
    for (std::size_t i = 3; i < wide.size(); i += 4) {
      ASSERT_EQ(wide[i], 255) << "scale " << scale << " pixel " << i / 4;
    }
  }
}

// The player keeps a record of what each paint drew, and the next paint
// clears only that. Frames that differ (the camera and the items moving,
// the shimmer of the invisible Avatar, the scale changing) must come out as
// paints over a whole clear do, byte for byte.
TEST_F(Paint, FramesPaintedOverTheLastOneMatchFramesOnAClearCanvas) {
  const ItemNumber floor = b.add(kFloor, 64, 64, 8);
  const ItemNumber post = b.add(kPaintPost, 96, 96, 0);
  b.add(kPaintPost, 40, 120, 0);
  const ItemNumber actor = b.npc(5, kDot, 30, 0, 0);
  actors::set_overlay(b.world(), actor, ActorOverlay{kSword, 0, 4, 0, 0});
  b.npc(kAvatar, kDot, 0, 40, 0);
  world::set_record_of(b.world(), b.data(), kAvatar, [&] {
    StoredItem r = *world::stored_record(b.world(), kAvatar);
    r.flags = itemflag::kNoVolume;
    return r;
  }());
  const auto move = [&](ItemNumber n, std::int32_t dx, std::int32_t dy) {
    StoredItem r = *world::stored_record(b.world(), n);
    r.x += dx;
    r.y += dy;
    world::set_record_of(b.world(), b.data(), n, r);
  };
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  constexpr std::uint32_t kW = 100, kH = 70;
  Bytes kept(std::size_t{kW} * kH * 4, 7);
  DrawnTiles drawn;
  // 12.8 MB: three to six threads where the machine has them, two bands
  // meeting at row 528 (three or six), 640 (five) or 800 (four or six).
  constexpr std::uint32_t kBigW = 2000, kBigH = 1600;
  constexpr std::uint32_t kAtX = 200;
  constexpr std::uint32_t kAtYs[] = {500, 610, 770};
  Bytes big(std::size_t{kBigW} * kBigH * 4, 7);
  DrawnTiles big_drawn;
  const auto frames = std::vector<std::pair<std::int32_t, std::uint32_t>>{
      {kCamera, 1},      {kCamera + 9, 1}, {kCamera + 9, 1},
      {kCamera - 20, 1}, {kCamera, 2},     {kCamera + 3, 2}};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto [camera, scale] = frames[f];
    if (f == 2) move(post, 40, -8);
    if (f == 3) move(floor, -64, 0);
    if (f == 5) move(actor, 16, 16);
    sprite::cache_set_scale(cache, scale, Scaler::nearest());
    Canvas canvas = *canvas::make(kept, kW, kH);
    canvas.drawn = &drawn;
    painter::paint(p, b.data(), source, b.world(), cache, camera, camera, canvas, {});
    Bytes fresh(kept.size(), 7);
    Canvas plain = *canvas::make(fresh, kW, kH);
    painter::paint(p, b.data(), source, b.world(), cache, camera, camera, plain, {});
    ASSERT_EQ(kept, fresh) << "frame " << f;
    EXPECT_GT(std::count(kept.begin(), kept.end(), std::uint8_t{60}), 0) << "frame " << f;
    // A canvas large enough for several threads, its record kept too, with
    // the same view across the rows where two threads' bands meet.
    for (const std::uint32_t at_y : kAtYs) {
      Canvas large = *canvas::make(big, kBigW, kBigH);
      large.drawn = &big_drawn;
      const auto shift_x = static_cast<std::int32_t>(kAtX / scale);
      const auto shift_y = static_cast<std::int32_t>(at_y / scale);
      painter::paint(p, b.data(), source, b.world(), cache, camera - shift_x, camera - shift_y,
                     large, {});
      for (std::uint32_t y = 0; y < kH; ++y) {
        const auto row =
            big.begin() + static_cast<std::ptrdiff_t>(((at_y + y) * std::size_t{kBigW} + kAtX) * 4);
        ASSERT_TRUE(std::equal(row, row + kW * 4, kept.begin() + y * kW * 4))
            << "frame " << f << ", at row " << at_y << ", row " << y;
      }
    }
  }
}

// However many threads paint a large canvas, and wherever their bands
// meet, the picture is the same, byte for byte, at both scales.
TEST_F(Paint, ALargeCanvasComesOutTheSameOnOneTwoFourAndEightThreads) {
  add_post_scene();
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  // 12.8 MB, the scene across the rows where bands meet.
  constexpr std::uint32_t kW = 2000, kH = 1600;
  painter::limit_threads(8);
  for (const std::uint32_t scale : {1u, 2u}) {
    sprite::cache_set_scale(cache, scale, Scaler::nearest());
    Bytes one;
    for (const unsigned threads : {1u, 2u, 4u, 8u}) {
      Bytes big(std::size_t{kW} * kH * 4, 7);
      Canvas canvas = *canvas::make(big, kW, kH);
      p.threads.pinned = threads;
      const auto camera = static_cast<std::int32_t>(kCamera - 790 / static_cast<int>(scale));
      painter::paint(p, b.data(), source, b.world(), cache, kCamera, camera, canvas, {});
      if (threads == 1) {
        one = big;
        EXPECT_GT(std::count(big.begin(), big.end(), std::uint8_t{60}), 0) << "scale " << scale;
      } else {
        EXPECT_TRUE(big == one) << "scale " << scale << ", " << threads << " threads";
      }
    }
  }
  painter::limit_threads(0);
}

// One thread paints a canvas too large for the core's cache a band of rows
// at a time; a sprite cut by the edges between bands comes out whole, as
// on a small canvas painted at once, whichever rows the edges cut it at.
TEST_F(Paint, OneThreadPaintsALargeCanvasAsASmallOneShowsTheSameView) {
  add_post_scene();
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  constexpr std::uint32_t kW = 160, kH = 120;
  constexpr std::uint32_t kBigW = 2000, kBigH = 1600;  // 12.8 MB
  constexpr std::uint32_t kAtX = 300;
  p.threads.pinned = 1;
  for (const std::uint32_t at_y : {640u, 651u, 663u, 670u}) {
    Bytes small(std::size_t{kW} * kH * 4, 7);
    Canvas view = *canvas::make(small, kW, kH);
    painter::paint(p, b.data(), source, b.world(), cache, kCamera, kCamera, view, {});
    ASSERT_GT(std::count(small.begin(), small.end(), std::uint8_t{60}), 0);
    Bytes big(std::size_t{kBigW} * kBigH * 4, 7);
    Canvas large = *canvas::make(big, kBigW, kBigH);
    painter::paint(p, b.data(), source, b.world(), cache, kCamera - static_cast<int>(kAtX),
                   kCamera - static_cast<int>(at_y), large, {});
    for (std::uint32_t y = 0; y < kH; ++y) {
      const auto row =
          big.begin() + static_cast<std::ptrdiff_t>(((at_y + y) * std::size_t{kBigW} + kAtX) * 4);
      ASSERT_TRUE(std::equal(row, row + kW * 4, small.begin() + y * kW * 4))
          << "at row " << at_y << ", row " << y;
    }
  }
}

// The painter keeps the last view's draw order while nothing that decides
// it changes; each change below must show in the next paint as a new
// painter paints it, whoever took the World's changed list first.
TEST_F(Paint, KeepsTheOrderOfAnUnchangedViewAndRedoesItOnEveryChange) {
  b.shape_frames(kDot, {.x_size = 1, .y_size = 1, .z_size = 1},
                 {picture(2, 2, 90, 0, 0), picture(30, 30, 90, 15, 15)});
  const ItemNumber floor = b.add(kFloor, 64, 64, 8);
  const ItemNumber post = b.add(kPaintPost, 96, 96, 0);
  const ItemNumber dot = b.add(kDot, 48, 48, 0);
  b.add(kHidden, 60, 60, 0);
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  const auto place = [&](ItemNumber n, std::int32_t x, std::int32_t y, std::int32_t z) {
    StoredItem r = *world::stored_record(b.world(), n);
    r.x = x;
    r.y = y;
    r.z = z;
    world::set_record_of(b.world(), b.data(), n, r);
  };
  const auto index = [&](ItemNumber n) { return *world::index_of(b.world(), n); };
  struct Change {
    const char* what;
    std::function<void()> apply;
    PaintOptions options;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}, {}},
      {"the floor raised over the post", [&] { place(floor, 64, 64, 48); }, {}},
      {"the post moved behind the floor", [&] { place(post, 40, 40, 0); }, {}},
      {"a larger frame", [&] { world::set_frame(b.world(), b.data(), index(dot), 1); }, {}},
      {"taken by a point query first",
       [&] {
         place(dot, 100, 100, 0);
         painter::items_at(p, b.data(), b.shapes(), b.world(), 0, 0, false, {});
       },
       {}},
      {"taken by another view's update",
       [&] {
         place(floor, 60, 70, 0);
         painter::update_rects(p, b.data(), b.world(), {500, 500, 10, 10});
       },
       {}},
      {"hidden shapes shown", [] {}, {.show_hidden = true}},
      {"a new item", [&] { b.add(kPaintPost, 70, 70, 0); }, {.show_hidden = true}},
      {"the post removed", [&] { world::remove_item(b.world(), post); }, {.show_hidden = true}},
  };
  PaintOptions last;
  for (const Change& c : changes) {
    Canvas before = *canvas::make(pixels, kSide, kSide);
    painter::paint(p, b.data(), source, b.world(), cache, kCamera, kCamera, before, last);
    last = c.options;
    const std::uint64_t builds = p.order_builds;
    c.apply();
    Bytes kept(pixels.size(), 7);
    Canvas canvas = *canvas::make(kept, kSide, kSide);
    painter::paint(p, b.data(), source, b.world(), cache, kCamera, kCamera, canvas, c.options);
    Painter fresh = painter::make();
    Bytes expected(pixels.size(), 7);
    Canvas plain = *canvas::make(expected, kSide, kSide);
    painter::paint(fresh, b.data(), source, b.world(), cache, kCamera, kCamera, plain, c.options);
    EXPECT_EQ(kept, expected) << c.what;
    const bool same = std::string_view(c.what) == "nothing";
    EXPECT_EQ(p.order_builds, builds + (same ? 0 : 1)) << c.what;
  }
}

TEST_F(Paint, HiddenShapesAreNeitherDrawnNorFoundUnlessShown) {
  const ItemNumber hidden = b.add(kHidden, 0, 0, 0);
  paint();
  EXPECT_EQ(at(0, 0), grey(0));
  EXPECT_TRUE(painter::items_at(p, b.data(), b.shapes(), b.world(), 0, 0, true, {}).empty());
  paint({.show_hidden = true});
  EXPECT_EQ(at(0, 0), grey(120));
  EXPECT_EQ(painter::item_at(p, b.data(), b.shapes(), b.world(), 0, 0, {.show_hidden = true}),
            hidden);
}

}  // namespace
