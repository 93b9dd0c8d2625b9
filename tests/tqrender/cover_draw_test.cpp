#include "tqrender/src/cover_draw.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqrender/src/paint.hpp"

namespace {

using support::FramePicture;

// Grey levels: index v is (v, v, v); the shimmer's table sends 0 to 50 and
// 30 to 200.
struct Colours {
  Colours() {
    for (std::size_t v = 0; v < 256; ++v) {
      for (std::size_t k = 0; k < 3; ++k) palette.rgba[4 * v + k] = static_cast<std::uint8_t>(v);
      palette.rgba[4 * v + 3] = 255;
    }
    transforms = palette::builtin_transforms();
    transforms.table[0] = 50;
    transforms.table[30] = 200;
  }
  Palette palette;
  ColourTransforms transforms;
};

// A sprite of random pixels: runs of opaque ones, partial ones (shadows,
// blended edges) and holes, in rows that differ.
Sprite random_sprite(std::mt19937& rng, std::uint32_t w, std::uint32_t h) {
  Bytes pixels(std::size_t{w} * h * 4);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    const int k = kind(rng);
    const std::uint8_t alpha = k < 6   ? 255
                               : k < 8 ? static_cast<std::uint8_t>(1 + byte(rng) % 254)
                                       : 0;
    for (std::size_t c = 0; c < 3; ++c) pixels[i * 4 + c] = static_cast<std::uint8_t>(byte(rng));
    pixels[i * 4 + 3] = alpha;
  }
  return sprite::make(std::move(pixels), w, h, 0, 0);
}

// Draws the list as the plain paint does: a clear, then every sprite whole.
void plain_draw(Canvas& canvas, const std::vector<PlacedSprite>& list, const Colours& c) {
  canvas::clear(canvas, 0xFF000000u);
  for (const PlacedSprite& p : list) {
    if (p.top >= std::int64_t{canvas.band_bottom} || p.bottom <= canvas.band_top) continue;
    if (p.remap) {
      canvas::draw_remapped(canvas, *p.sprite, p.left, p.top, c.palette, c.transforms);
    } else {
      canvas::draw_sprite(canvas, *p.sprite, p.left, p.top);
    }
  }
}

struct BandCase {
  const char* what;
  std::vector<std::uint32_t> edges;  // band edges from row 0 to past the canvas
  bool record;                       // the canvas's record of drawn tiles kept
};

// Sprites piled over and past the edges of a canvas, moved between frames:
// the covered draw leaves every pixel and every tile's mark as the plain
// one does, over a record kept from frame to frame or none, on the whole
// canvas or in bands of whole tile rows or of any rows.
TEST(CoverDraw, MatchesThePlainDrawPixelForPixelOverFramesAndBands) {
  constexpr std::uint32_t kW = 150, kH = 61;
  const std::vector<BandCase> cases = {
      {"whole, record kept", {0, kH}, true},
      {"whole, no record", {0, kH}, false},
      {"bands of tile rows", {0, 16, 40, kH}, true},
      {"bands of any rows", {0, 13, 14, 45, kH}, true},
      {"bands of any rows, no record", {0, 13, 14, 45, kH}, false},
  };
  const Colours colours;
  const Palette& palette = colours.palette;
  const std::vector<ShapeInfo> infos;
  const ShapeArchive shapes;
  const SpriteSource source{shapes, palette, colours.transforms, infos};
  for (const BandCase& c : cases) {
    std::mt19937 rng(7);
    std::vector<Sprite> sprites;
    for (int k = 0; k < 40; ++k) {
      sprites.push_back(random_sprite(rng, 1 + rng() % 90, 1 + rng() % 40));
    }
    Bytes plain(std::size_t{kW} * kH * 4, 7), covered(plain.size(), 7);
    DrawnTiles plain_tiles, covered_tiles;
    CoverScratch scratch;
    std::size_t blended = 0;
    for (int frame = 0; frame < 6; ++frame) {
      std::vector<PlacedSprite> list;
      for (const Sprite& s : sprites) {
        const auto left = static_cast<std::int32_t>(rng() % (kW + 60)) - 50;
        const auto top = static_cast<std::int32_t>(rng() % (kH + 40)) - 30;
        list.push_back({&s, left, top, std::int64_t{top} + s.height, rng() % 12 == 0});
      }
      if (frame == 4) list.resize(3);  // most of the picture gone at once
      for (std::size_t band = 0; band + 1 < c.edges.size(); ++band) {
        Canvas a = *canvas::make(plain, kW, kH);
        Canvas b = *canvas::make(covered, kW, kH);
        a.drawn = c.record ? &plain_tiles : nullptr;
        b.drawn = c.record ? &covered_tiles : nullptr;
        a.band_top = b.band_top = c.edges[band];
        a.band_bottom = b.band_bottom = c.edges[band + 1];
        plain_draw(a, list, colours);
        cover_draw::draw_band(b, list, source, 0xFF000000u, scratch);
        blended += scratch.kept.size();
      }
      ASSERT_EQ(plain, covered) << c.what << ", frame " << frame;
      ASSERT_EQ(plain_tiles.marks, covered_tiles.marks) << c.what << ", frame " << frame;
    }
    // Partial and remapped pixels were left to blend over what lay beneath.
    EXPECT_GT(blended, 1000u) << c.what;
  }
}

// The painter's frames through a small scene as a walk sees it: the view
// scrolls, items move, come and go, a translucent item and one with a
// shadow lie over the others, the invisible Avatar shimmers, at scale 1
// and 2 and on several threads. The covered paint and the plain one
// (every sprite drawn whole) must agree on every byte.
TEST(CoverDraw, ThePaintMatchesThePlainPaintAsAViewScrollsAndItemsChange) {
  constexpr std::uint32_t kFloor = 10, kPost = 11, kGhost = 12, kShadowed = 13, kDot = 14;
  support::WorldBuilder b;
  FramePicture post = FramePicture::solid(8, 40, 60);
  post.x_offset = 4;
  post.y_offset = 39;
  post.clear(4, 20);
  FramePicture ghost = FramePicture::solid(24, 24, 9);  // translucent colour 9 throughout
  ghost.x_offset = 12;
  ghost.y_offset = 23;
  ghost.set(10, 10, 120);
  FramePicture shadowed = FramePicture::solid(30, 16, 8);  // the shadow, colour 8
  shadowed.x_offset = 10;
  shadowed.y_offset = 15;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 12; ++x) shadowed.set(x, y, 90);  // the body
  }
  FramePicture floor = FramePicture::solid(40, 20, 30);
  floor.x_offset = 20;
  floor.y_offset = 19;
  FramePicture dot = FramePicture::solid(3, 3, 150);
  b.shape_frames(kFloor, {.x_size = 2, .y_size = 2}, {floor});
  b.shape_frames(kPost, {.x_size = 1, .y_size = 1, .z_size = 4}, {post});
  b.shape_frames(kGhost, {.flags = shapeflag::kTranslucent, .x_size = 1, .y_size = 1, .z_size = 2},
                 {ghost});
  b.shape_frames(kShadowed,
                 {.flags = shapeflag::kTranslucent, .x_size = 1, .y_size = 1, .z_size = 1},
                 {shadowed});
  b.shape_frames(kDot, {.x_size = 1, .y_size = 1, .z_size = 1}, {dot});
  std::vector<ShapeInfo> infos(16);
  infos[kGhost].flags = shapeflag::kTranslucent;
  infos[kShadowed].flags = shapeflag::kTranslucent;
  std::vector<ItemNumber> items;
  for (std::int32_t y = 0; y < 6; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) items.push_back(b.add(kFloor, x * 64, y * 64, 0));
  }
  const ItemNumber a_post = b.add(kPost, 96, 96, 0);
  b.add(kPost, 200, 120, 0);
  const ItemNumber ghost_item = b.add(kGhost, 130, 130, 8);
  const ItemNumber shadow_item = b.add(kShadowed, 160, 100, 0);
  b.npc(kAvatar, kDot, 150, 150, 0);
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
  const Colours colours;
  const SpriteSource source{b.shapes(), colours.palette, colours.transforms, infos};
  // One painter, which takes the World's changes, paints both ways.
  Painter p = painter::make();
  struct Side {
    bool plain = false;
    SpriteCache cache = sprite::cache_new();
    Bytes pixels;
    DrawnTiles drawn;
  };
  Side plain{.plain = true}, covered;
  painter::limit_threads(3);
  std::size_t translucent = 0;
  for (int frame = 0; frame < 24; ++frame) {
    const std::uint32_t scale = frame < 12 ? 1 : 2;
    const unsigned threads = frame % 3 == 2 ? 3 : 1;
    // At scale 2 a canvas of 6 MB, the scene across the bands' edges.
    const std::uint32_t w = scale == 1 ? 160 : 1700;
    const std::uint32_t h = scale == 1 ? 120 : 1000;
    const std::int32_t camera_x = -60 + frame * 3;
    const std::int32_t camera_y = 20 - frame * 2;
    if (frame == 3) move(a_post, 16, 0);
    if (frame == 5) b.add(kGhost, 90, 60, 0);
    if (frame == 7) world::remove_item(b.world(), items[8]);
    if (frame == 9) move(ghost_item, -24, 8);
    if (frame == 14) world::remove_item(b.world(), shadow_item);
    if (frame == 16) b.add(kShadowed, 70, 150, 0);
    if (frame == 18) move(kAvatar, 32, 0);
    for (Side* s : {&plain, &covered}) {
      sprite::cache_set_scale(s->cache, scale, scale == 1 ? Scaler::nearest() : Scaler::xbrz());
      s->pixels.resize(std::size_t{w} * h * 4, 7);
      Canvas canvas = *canvas::make(s->pixels, w, h);
      canvas.drawn = &s->drawn;
      p.threads.pinned = threads;
      p.plain_draw = s->plain;
      painter::paint(p, b.data(), source, b.world(), s->cache, camera_x, camera_y, canvas, {});
    }
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
      if (plain.pixels[i] != covered.pixels[i]) {
        ADD_FAILURE() << "frame " << frame << " x " << (i / 4) % w << " y " << (i / 4) / w << " c "
                      << i % 4 << ": " << int(plain.pixels[i]) << " vs " << int(covered.pixels[i]);
        break;
      }
    }
    ASSERT_TRUE(plain.pixels == covered.pixels) << "frame " << frame;
    for (std::size_t i = 0; i < plain.pixels.size(); i += 4) {
      const std::uint8_t v = plain.pixels[i];
      translucent += v != 0 && v != 30 && v != 60 && v != 90 && v != 150 && v != 50 ? 1 : 0;
    }
  }
  painter::limit_threads(0);
  EXPECT_GT(translucent, 1000u);  // blends and shimmers were drawn over the scene
}

}  // namespace
