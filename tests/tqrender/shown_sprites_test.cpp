#include "tqrender/src/shown_sprites.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/fresh_paint.hpp"
#include "tests/tqrender/keyed_owners.hpp"
#include "tqengine/src/world/scenery.hpp"
#include "tqrender/src/paint.hpp"

// Named: the tests are built as one unit with others of the same names.
namespace shown_sprites_test {

constexpr std::uint32_t kW = 64;  // four tiles of the kept paint across, two down
constexpr std::uint32_t kH = 32;

// The still picture's owners: a floor below every sprite here.
struct Owners : KeyedOwners {
  Owners() : KeyedOwners(kW, kH, own(10)) {}
};

// A sprite 12 x 6: opaque in value `v`, its last column half see-through.
Sprite flame(std::uint8_t v) {
  constexpr std::uint32_t kSw = 12, kSh = 6;
  Bytes px(kSw * kSh * 4, v);
  for (std::uint32_t i = 0; i < kSw * kSh; ++i) px[i * 4 + 3] = i % kSw == kSw - 1 ? 128 : 255;
  return sprite::make(px, kSw, kSh, 0, 0);
}

PlacedSprite placed(const Sprite& s, std::int32_t x, std::int32_t y, std::uint32_t key,
                    std::uint32_t frame = 0) {
  return {.sprite = &s,
          .left = x,
          .top = y,
          .right = x + std::int64_t{s.width},
          .bottom = y + std::int64_t{s.height},
          .item = 7,
          .frame = frame,
          .animated = true,
          .key = key};
}

// The repaint of the still picture that drew the canvas pixels of `rects`
// again, as the kept paint's record lists them: runs of whole tiles.
KeptPaint repaint_of(const std::vector<ScreenRect>& rects) {
  constexpr std::uint32_t kTile = KeptPaint::kTile;
  KeptPaint k;
  std::vector<std::vector<bool>> marked(kH / kTile, std::vector<bool>(kW / kTile, false));
  for (const ScreenRect& r : rects) {
    for (std::int64_t y = r.y / kTile; y <= (r.y + r.h - 1) / kTile; ++y)
      for (std::int64_t x = r.x / kTile; x <= (r.x + r.w - 1) / kTile; ++x) marked[y][x] = true;
  }
  for (const std::vector<bool>& row : marked) {
    k.run_starts.push_back(static_cast<std::uint32_t>(k.runs.size() / 2));
    for (std::uint32_t t = 0; t < row.size(); ++t) {
      if (row[t]) k.runs.insert(k.runs.end(), {t, t + 1});
    }
  }
  k.run_starts.push_back(static_cast<std::uint32_t>(k.runs.size() / 2));
  return k;
}

struct Composed {
  bool held = false;  // the finding was one made before
  Bytes picture;
};

// One composition of a single animated sprite over the owners, as the still
// layer composes one: drawn from what was found before, or found as the
// gather draws it.
Composed compose(ShownSprites& shown, const PlacedSprite& s, Owners& owners,
                 const KeptPaint& repaint, std::int64_t camera_x = 0, bool kept = true) {
  Composed out{false, Bytes(std::size_t{kW} * kH * 4, 0)};
  Canvas c = *canvas::make(out.picture, kW, kH);
  const canvas::OwnerPlane plane = owners.plane();
  const std::vector<PlacedSprite> list = {s};
  std::vector<ShownFrame*> found;
  shown_sprites::find_all(shown, list, c, repaint, camera_x, 0, kept, found);
  ShownFrame* f = found[0];
  if (f == nullptr) {
    ADD_FAILURE() << "no finding for a sprite inside the canvas";
    return out;
  }
  out.held = f->complete;
  if (!f->complete) {
    std::vector<canvas::PendingRun> runs;
    canvas::SpriteCursor cursor;
    std::uint16_t hidden = UINT16_MAX;
    canvas::gather_over(c, *s.sprite, s.left, s.top, plane, s.key << 1, runs, cursor, &hidden);
    shown_sprites::add_hidden(*f, hidden);
    shown_sprites::add(*f, s, runs, plane);
    shown_sprites::finish(shown, *f);
  }
  EXPECT_EQ(shown_sprites::draw(c, *f, s, 0), f->pieces.size());
  return out;
}

// What the gather and its draw give: the picture a finding must give.
Bytes gathered(const PlacedSprite& s, Owners& owners) {
  Bytes px(std::size_t{kW} * kH * 4, 0);
  Canvas c = *canvas::make(px, kW, kH);
  const canvas::OwnerPlane plane = owners.plane();
  std::vector<canvas::PendingRun> runs;
  canvas::SpriteCursor cursor;
  canvas::gather_over(c, *s.sprite, s.left, s.top, plane, s.key << 1, runs, cursor);
  canvas::draw_gathered(c, runs, plane, s.key << 1);
  return px;
}

// Over any owners, a finding drawn gives the gather's picture, the first
// time and the next, and says whether a blend or a remap hides part of it.
TEST(ShownSprites, AFindingDrawsWhatTheGatherDraws) {
  const Sprite sprite = flame(200);
  const struct {
    std::string what;
    std::uint32_t x0, x1, owner;  // columns [x0, x1) of every row get `owner`
    bool soft;
  } cases[] = {
      {"every owner below", 0, 0, own(10), false},
      {"every owner above", 0, kW, own(90), false},
      {"a post over its middle", 24, 28, own(90), false},
      {"a post over its see-through column", 31, 33, own(90), false},
      {"owners above and below by less than a block tells", 20, 30, own(20) + 2, false},
      {"a blend above its left half", 20, 26, own(90) | 1, true},
  };
  for (const auto& c : cases) {
    Owners owners;
    owners.set(c.x0, 0, c.x1, kH, c.owner);
    const PlacedSprite s = placed(sprite, 20, 10, own(20) >> 1);
    ShownSprites shown;
    const KeptPaint none = repaint_of({});
    const Composed first = compose(shown, s, owners, none);
    const Composed second = compose(shown, s, owners, none);
    EXPECT_FALSE(first.held) << c.what;
    EXPECT_TRUE(second.held) << c.what;
    EXPECT_EQ(first.picture, gathered(s, owners)) << c.what;
    EXPECT_EQ(second.picture, first.picture) << c.what;
    const ShownFrame& f = shown.slots[0].frames[0];
    EXPECT_EQ(f.soft, c.soft) << c.what;
    // A band draws the pieces up to its bottom row: they lie row by row,
    // the see-through column's among the runs.
    EXPECT_TRUE(
        std::is_sorted(f.pieces.begin(), f.pieces.end(),
                       [](const ShownPiece& a, const ShownPiece& b) { return a.row < b.row; }))
        << c.what;
  }
}

// A finding holds only while the owners under it and the sprite's place
// among them stay; each change below makes it found again, and the
// picture is then the gather's over the owners as they are.
TEST(ShownSprites, AFindingIsMadeAgainWhenWhatDecidedItChanged) {
  const Sprite a = flame(200);
  const Sprite b = flame(150);
  const PlacedSprite s = placed(a, 20, 10, own(20) >> 1);
  const KeptPaint none = repaint_of({});
  // A post over the sprite drawn in the picture's repaint, in the tile
  // where the sprite starts.
  const KeptPaint post_drawn = repaint_of({{20, 10, 4, 6}});
  const KeptPaint elsewhere = repaint_of({{48, 16, 16, 16}});
  const struct {
    std::string what;
    PlacedSprite next;
    const KeptPaint* repaint;
    bool kept;
    bool held;
    std::uint32_t wall = 22;  // the columns it covers
  } cases[] = {
      {"nothing changed", s, &none, true, true},
      {"the picture repainted elsewhere", s, &elsewhere, true, true},
      {"the picture repainted under it", s, &post_drawn, true, false},
      {"the picture painted whole", s, &none, false, false},
      {"its key past the owner above it", placed(a, 20, 10, own(91) >> 1), &none, true, false},
      {"its key moved, no owner passed", placed(a, 20, 10, own(60) >> 1), &none, true, true},
      {"its key past the wall it lay under", placed(a, 20, 10, own(91) >> 1), &none, true, false,
       kW},
      {"another frame", placed(b, 20, 10, own(20) >> 1, 1), &none, true, false},
      {"another place", placed(a, 21, 10, own(20) >> 1), &none, true, false},
  };
  for (const auto& c : cases) {
    Owners owners;
    owners.set(0, 0, c.wall, kH, own(90));  // a wall over its first columns, or all
    ShownSprites shown;
    compose(shown, s, owners, none);
    if (c.repaint == &post_drawn) owners.set(24, 0, 26, kH, own(90));
    const Composed next = compose(shown, c.next, owners, *c.repaint, 0, c.kept);
    EXPECT_EQ(next.held, c.held) << c.what;
    EXPECT_EQ(next.picture, gathered(c.next, owners)) << c.what;
  }
  // A solid sprite wholly under a wall is found from its blocks alone,
  // which still bound the keys it may take.
  const Sprite solid = sprite::make(Bytes(12 * 6 * 4, 255), 12, 6, 0, 0);
  Owners owners;
  owners.set(0, 0, kW, kH, own(90));
  ShownSprites shown;
  compose(shown, placed(solid, 20, 10, own(20) >> 1), owners, none);
  EXPECT_TRUE(compose(shown, placed(solid, 20, 10, own(80) >> 1), owners, none).held);
  const PlacedSprite above = placed(solid, 20, 10, own(91) >> 1);
  const Composed next = compose(shown, above, owners, none);
  EXPECT_FALSE(next.held) << "its key past the wall";
  EXPECT_EQ(next.picture, gathered(above, owners));
}

// The cache lets a sprite go when it is over its budget and makes it again
// when it is next asked for: elsewhere in memory, or where the old one lay,
// whose pixels by then hold something else. A finding knows its frame by
// the key, so it holds for the sprite made again, and it draws the pixels
// of the sprite placed now.
TEST(ShownSprites, AFindingHoldsForItsFrameMadeAgainAndDrawsTheSpritePlacedNow) {
  enum class Made { kKept, kElsewhere, kInItsPlace };
  const struct {
    std::string what;
    Made made;
  } cases[] = {
      {"the sprite kept", Made::kKept},
      {"made again elsewhere", Made::kElsewhere},
      {"made again where the old one lay", Made::kInItsPlace},
  };
  for (const auto& c : cases) {
    Owners owners;
    owners.set(24, 0, 26, kH, own(90));  // a post over its middle
    const KeptPaint none = repaint_of({});
    Sprite first = flame(200);
    ShownSprites shown;
    compose(shown, placed(first, 20, 10, own(20) >> 1), owners, none);
    Sprite again = flame(200);
    const Sprite* now = &first;
    Bytes* old_pixels = nullptr;
    if (c.made == Made::kElsewhere) {
      now = &again;
      old_pixels = &first.pixels;
    }
    if (c.made == Made::kInItsPlace) {
      std::swap(first, again);  // the new sprite at the old one's address
      old_pixels = &again.pixels;
    }
    // The old pixels, let go, are taken for something else.
    if (old_pixels != nullptr) std::fill(old_pixels->begin(), old_pixels->end(), 0x55);
    const PlacedSprite s = placed(*now, 20, 10, own(20) >> 1);
    const Composed next = compose(shown, s, owners, none);
    EXPECT_TRUE(next.held) << c.what;
    EXPECT_EQ(next.picture, gathered(s, owners)) << c.what;
  }
}

// The findings lie on the screen's plane: a view that steps keeps them
// where the item stays, and the repaint's tiles are those of the canvas
// at its new place. An item's frames are each found once.
TEST(ShownSprites, FindingsFollowTheItemAsTheViewStepsAndKeepEachFrame) {
  const Sprite a = flame(200);
  const Sprite b = flame(150);
  Owners owners;
  owners.set(24, 0, 26, kH, own(90));
  ShownSprites shown;
  const KeptPaint none = repaint_of({});
  EXPECT_FALSE(compose(shown, placed(a, 20, 10, own(20) >> 1), owners, none).held);
  EXPECT_FALSE(compose(shown, placed(b, 20, 10, own(20) >> 1, 1), owners, none).held);
  // The view steps 8 pixels right: the item and the post under it 8 left.
  std::rotate(owners.words.begin(), owners.words.begin() + 8, owners.words.end());
  const Composed stepped = compose(shown, placed(a, 12, 10, own(20) >> 1), owners, none, 8);
  EXPECT_TRUE(stepped.held) << "the first frame, at its place on the plane";
  EXPECT_EQ(stepped.picture, gathered(placed(a, 12, 10, own(20) >> 1), owners));
  EXPECT_TRUE(compose(shown, placed(b, 12, 10, own(20) >> 1, 1), owners, none, 8).held);
  // Tiles left of where the item now lies are no concern of it; its own are.
  EXPECT_TRUE(
      compose(shown, placed(a, 12, 10, own(20) >> 1), owners, repaint_of({{32, 0, 16, 16}}), 8)
          .held);
  EXPECT_FALSE(
      compose(shown, placed(a, 12, 10, own(20) >> 1), owners, repaint_of({{16, 0, 16, 16}}), 8)
          .held)
      << "the repaint meets it in the canvas's tiles";
}

// An item missing from a composition is not known to have kept what lay
// under it meanwhile; a sprite not wholly inside the canvas is left to the
// gather.
TEST(ShownSprites, AnItemMissingOnceAndASpriteAtTheEdgeAreNotHeld) {
  const Sprite a = flame(200);
  Owners owners;
  ShownSprites shown;
  const KeptPaint none = repaint_of({});
  compose(shown, placed(a, 20, 10, own(20) >> 1), owners, none);
  std::vector<ShownFrame*> found;
  Bytes px(std::size_t{kW} * kH * 4, 0);
  const Canvas c = *canvas::make(px, kW, kH);
  shown_sprites::find_all(shown, {}, c, none, 0, 0, true, found);
  EXPECT_FALSE(compose(shown, placed(a, 20, 10, own(20) >> 1), owners, none).held);
  PlacedSprite edge = placed(a, 56, 10, own(20) >> 1);
  shown_sprites::find_all(shown, {edge}, c, none, 0, 0, true, found);
  EXPECT_EQ(found[0], nullptr);
}

// Through the painter: a flame whose frames were found is covered by a
// post set in front of it, uncovered when the post goes, and the view
// steps over both; every frame is what a fresh painter paints.
TEST(ShownSprites, StillItemsComingAndGoingOverAnimatedOnesShowAtOnce) {
  constexpr std::uint32_t kFlame = 20, kPost = 11, kGround = 10;
  constexpr std::uint32_t kCw = 96, kCh = 64;
  support::WorldBuilder b;
  b.shape_frames(kGround, {.x_size = 2, .y_size = 2}, {standing(40, 20, 30)});
  b.shape_frames(kPost, {.x_size = 1, .y_size = 1, .z_size = 4}, {standing(10, 30, 60)});
  b.shape_frames(kFlame, {.x_size = 1, .y_size = 1, .z_size = 2, .anim_kind = 1, .anim_period = 1},
                 {standing(14, 18, 140), standing(12, 16, 170), standing(16, 20, 200)});
  b.floor(kGround, 4, 9);
  for (std::int32_t i = 0; i < 4; ++i) b.add(kFlame, 400 + 24 * i, 400 - 24 * i, 0);
  b.npc(kAvatar, kPost, 300, 300, 0);
  Palette palette;
  ColourTransforms transforms;
  grey_colours(palette, transforms);
  const std::vector<ShapeInfo> infos(kFlame + 1);
  const SpriteSource source{b.shapes(), palette, transforms, infos};
  SpriteCache cache = ::cache_at(1);
  Painter p = painter::make();
  KeptPaint kept;
  Bytes px(std::size_t{kCw} * kCh * 4, 7);
  std::int32_t cx = -40, cy = 60;
  ItemNumber post = 0;
  std::uint32_t layered = 0;
  for (std::uint32_t tick = 0; tick < 24; ++tick) {
    if (tick == 8) post = b.add(kPost, 416, 416, 0);
    if (tick == 14) world::remove_item(b.world(), post);
    if (tick >= 18) cx += 3;
    scenery::tick(b.world(), b.data(), tick);
    Canvas canvas = *canvas::make(px, kCw, kCh);
    painter::paint(p, b.data(), source, b.world(), cache, cx, cy, canvas, {}, &kept);
    layered += p.still.on ? 1 : 0;
    ASSERT_EQ(px, fresh_paint(b, source, cache, cx, cy, kCw, kCh).pixels) << "tick " << tick;
  }
  EXPECT_EQ(layered, 24u);
  EXPECT_FALSE(p.still.shown.slots.empty());
}

}  // namespace shown_sprites_test
