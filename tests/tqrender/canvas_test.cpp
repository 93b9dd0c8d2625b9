#include "tqrender/src/canvas.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/canvas_board.hpp"

namespace {

using Rgba = std::array<std::uint8_t, 4>;

using Board = support::CanvasBoard;

// A sprite from a row-major list of pixels.
Sprite sprite_of(std::uint32_t w, std::uint32_t h, const std::vector<Rgba>& pixels) {
  Bytes bytes;
  for (const Rgba& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
  return sprite::make(std::move(bytes), w, h, 0, 0);
}

// Sprite columns as distinct opaque colours: column c is (10 * c + 10, 0, 0).
Sprite opaque_row(std::uint32_t w) {
  std::vector<Rgba> pixels;
  for (std::uint32_t c = 0; c < w; ++c)
    pixels.push_back({static_cast<std::uint8_t>(10 * c + 10), 0, 0, 255});
  return sprite_of(w, 1, pixels);
}

TEST(Canvas, RefusesBufferOfWrongSizeWithAnError) {
  for (const std::size_t size : {std::size_t{4 * 3 * 4 - 1}, std::size_t{4 * 3 * 4 + 4}}) {
    std::vector<std::uint8_t> bytes(size);
    const auto made = canvas::make(bytes, 4, 3);
    ASSERT_FALSE(made) << size;
    EXPECT_EQ(made.error().message(), "canvas buffer size mismatch");
  }
  RgbaImage inconsistent{Bytes(8), 3, 1};
  EXPECT_FALSE(canvas::make(inconsistent));
  RgbaImage picture{Bytes(24), 3, 2};
  const auto made = canvas::make(picture);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->buffer.data(), picture.pixels.data());
}

TEST(Canvas, PutPixelWritesWordAsRgbaBytesAndClipsOutside) {
  Board b(3, 2);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}})
    canvas::put_pixel(b.canvas, x, y, 0xFFFFFFFF);
  EXPECT_EQ(b.pixels, std::vector<std::uint8_t>(24, 0));
  canvas::put_pixel(b.canvas, 0, 0, 0xFF0000FF);
  EXPECT_EQ(b.at(0, 0), (Rgba{0xFF, 0, 0, 0xFF}));
  canvas::put_pixel(b.canvas, 2, 1, 0x80402010);
  EXPECT_EQ(b.at(2, 1), (Rgba{0x10, 0x20, 0x40, 0x80}));
}

TEST(Canvas, FillWritesEveryPixel) {
  Board b(7, 5, {1, 2, 3, 4});
  canvas::fill(b.canvas, 0xFF000000);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 7; ++x) EXPECT_EQ(b.at(x, y), (Rgba{0, 0, 0, 255}));
  }
}

// The clear writes whole 64-byte blocks and then the rest: lengths below,
// at and past a block, with a part-pixel tail that stays as it was, and
// guard bytes past the buffer that nothing reaches.
TEST(Canvas, FillWritesEveryWholePixelOfAnyLengthAndNothingPast) {
  for (const std::size_t length : {0u, 3u, 4u, 60u, 64u, 66u, 128u, 4002u}) {
    std::vector<std::uint8_t> bytes(length + 8, 9);
    Canvas c{std::span<std::uint8_t>(bytes.data(), length), 0, 0};
    canvas::fill(c, 0x44332211);
    const std::size_t whole = length / 4 * 4;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint8_t want = i < whole ? static_cast<std::uint8_t>(0x11 * (i % 4 + 1)) : 9;
      ASSERT_EQ(bytes[i], want) << "length " << length << " byte " << i;
    }
  }
}

TEST(Canvas, SpriteRunsAreClippedAtEachEdge) {
  const Sprite s = opaque_row(5);
  {
    Board b(4, 1);
    canvas::draw_sprite(b.canvas, s, -3, 0);
    EXPECT_EQ(b.at(0, 0), (Rgba{40, 0, 0, 255}));
    EXPECT_EQ(b.at(1, 0), (Rgba{50, 0, 0, 255}));
    EXPECT_EQ(b.at(2, 0), (Rgba{0, 0, 0, 0}));
  }
  {
    Board b(4, 1);
    canvas::draw_sprite(b.canvas, s, 2, 0);
    EXPECT_EQ(b.at(1, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(b.at(2, 0), (Rgba{10, 0, 0, 255}));
    EXPECT_EQ(b.at(3, 0), (Rgba{20, 0, 0, 255}));
  }
}

TEST(Canvas, SpriteEntirelyOutsideDrawsNothing) {
  const Sprite s =
      sprite_of(2, 2, {{9, 9, 9, 255}, {9, 9, 9, 100}, {9, 9, 9, 255}, {9, 9, 9, 255}});
  for (auto [x, y] : {std::pair{4, 0}, {0, 3}, {-2, 0}, {0, -2}, {-100, -100}}) {
    Board b(4, 3);
    canvas::draw_sprite(b.canvas, s, x, y);
    EXPECT_EQ(b.pixels, std::vector<std::uint8_t>(48, 0)) << x << "," << y;
  }
}

TEST(Canvas, PartialPixelsBlendWithIntegerDivision) {
  struct Case {
    Rgba sprite, under, expected;
  };
  const Case cases[] = {
      {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},
      {{0, 0, 0, 100}, {0, 0, 0, 0}, {0, 0, 0, 100}},
      {{200, 100, 50, 1}, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {{200, 100, 50, 254}, {0, 0, 0, 0}, {199, 99, 49, 254}},
  };
  for (const Case& c : cases) {
    Board b(1, 1, c.under);
    canvas::draw_sprite(b.canvas, sprite_of(1, 1, {c.sprite}), 0, 0);
    EXPECT_EQ(b.at(0, 0), c.expected);
  }
}

TEST(Canvas, TransparentSpritePixelsLeaveCanvasAlone) {
  Board b(3, 1, {7, 7, 7, 7});
  canvas::draw_sprite(b.canvas, sprite_of(3, 1, {{1, 1, 1, 0}, {2, 2, 2, 255}, {3, 3, 3, 0}}), 0,
                      0);
  EXPECT_EQ(b.at(0, 0), (Rgba{7, 7, 7, 7}));
  EXPECT_EQ(b.at(1, 0), (Rgba{2, 2, 2, 255}));
  EXPECT_EQ(b.at(2, 0), (Rgba{7, 7, 7, 7}));
}

TEST(Canvas, StampCopiesPartialPixelsAtOrAboveItsAlphaAndDropsTheRest) {
  Board b(4, 1, {9, 9, 9, 255});
  const Sprite s = sprite_of(4, 1, {{1, 2, 3, 255}, {4, 5, 6, 200}, {7, 8, 9, 100}, {0, 0, 0, 0}});
  canvas::stamp_sprite(b.canvas, s, 0, 0, {128});
  EXPECT_EQ(b.at(0, 0), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(b.at(1, 0), (Rgba{4, 5, 6, 200}));  // copied as it is, not blended
  EXPECT_EQ(b.at(2, 0), (Rgba{9, 9, 9, 255}));  // below the alpha: left out
  EXPECT_EQ(b.at(3, 0), (Rgba{9, 9, 9, 255}));
  canvas::stamp_sprite(b.canvas, s, 0, 0, {1});
  EXPECT_EQ(b.at(2, 0), (Rgba{7, 8, 9, 100}));
}

TEST(Canvas, StampCutsTheSpriteToItsColumnsAndRowsBeforeClipping) {
  std::vector<Rgba> pixels;
  for (std::uint8_t i = 0; i < 9; ++i)
    pixels.push_back({i, 0, 0, static_cast<std::uint8_t>(i % 2 == 0 ? 255 : 128)});
  const Sprite s = sprite_of(3, 3, pixels);
  Board b(4, 4);
  canvas::stamp_sprite(b.canvas, s, 1, -1, {1, 2, 2});
  // Sprite rows 0 and 1, columns 0 and 1; row 0 lies above the canvas.
  EXPECT_EQ(b.at(1, 0), (Rgba{3, 0, 0, 128}));
  EXPECT_EQ(b.at(2, 0), (Rgba{4, 0, 0, 255}));
  EXPECT_EQ(b.at(3, 0), (Rgba{0, 0, 0, 0}));
  for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(b.at(x, 1), (Rgba{0, 0, 0, 0})) << x;
}

// A tall sprite clipped above, below or cut by a stamp's rows: every canvas
// row shows the sprite row that lands on it (opaque, half-transparent or
// transparent pixels as drawn one at a time) and no other.
TEST(Canvas, TallSpritesDrawExactlyTheRowsThatLandOnTheCanvas) {
  constexpr std::uint32_t kW = 3, kH = 9;
  std::vector<Rgba> pixels;
  for (std::uint32_t r = 0; r < kH; ++r) {
    for (std::uint32_t c = 0; c < kW; ++c) {
      const std::uint8_t alpha = c == 0 ? 255 : c == 1 ? 128 : (r % 2 == 0 ? 0 : 255);
      pixels.push_back({static_cast<std::uint8_t>(20 * r + c), 0, 0, alpha});
    }
  }
  const Sprite s = sprite_of(kW, kH, pixels);
  const Rgba under{5, 6, 7, 255};
  struct Case {
    std::int32_t y;
    std::uint32_t rows;  // the stamp's rows; all for a plain draw
  };
  for (const Case c : {Case{-7, UINT32_MAX},
                       {-3, UINT32_MAX},
                       {0, UINT32_MAX},
                       {2, UINT32_MAX},
                       {-9, UINT32_MAX},
                       {4, UINT32_MAX},
                       {-3, 5},
                       {1, 2}}) {
    Board b(kW, 4, under);
    if (c.rows == UINT32_MAX) {
      canvas::draw_sprite(b.canvas, s, 0, c.y);
    } else {
      canvas::stamp_sprite(b.canvas, s, 0, c.y, {.min_alpha = 1, .rows = c.rows});
    }
    for (std::uint32_t cy = 0; cy < 4; ++cy) {
      const std::int64_t r = std::int64_t{cy} - c.y;
      for (std::uint32_t cx = 0; cx < kW; ++cx) {
        Rgba want = under;
        if (r >= 0 && r < std::int64_t{kH} && r < std::int64_t{c.rows}) {
          const Rgba& p = pixels[static_cast<std::size_t>(r) * kW + cx];
          if (p[3] == 255 || (p[3] > 0 && c.rows != UINT32_MAX)) {
            want = p;
          } else if (p[3] > 0) {
            canvas::blend_pixel(p.data(), want.data());
          }
        }
        EXPECT_EQ(b.at(cx, cy), want)
            << "y " << c.y << " rows " << c.rows << " at " << cx << "," << cy;
      }
    }
  }
}

Palette ramp_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    p.rgba[4 * i] = static_cast<std::uint8_t>(i);
    p.rgba[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    p.rgba[4 * i + 2] = 0;
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

ColourTransforms identity_transforms() {
  ColourTransforms t;
  for (std::size_t i = 0; i < 256; ++i) t.table[i] = static_cast<std::uint8_t>(i);
  return t;
}

TEST(Canvas, RemapWithIdentityTableSnapsColoursUnderSpriteOnly) {
  const Palette pal = ramp_palette();
  Board b(3, 1, {13, 240, 9, 77});
  const Sprite s = sprite_of(2, 1, {{0, 0, 0, 255}, {0, 0, 0, 50}});
  canvas::draw_remapped(b.canvas, s, 1, 0, pal, identity_transforms());
  EXPECT_EQ(b.at(0, 0), (Rgba{13, 240, 9, 77}));
  // Nearest ramp entry to (13, 240, 9) is index 14 = (14, 241, 0); alpha kept.
  EXPECT_EQ(b.at(1, 0), (Rgba{14, 241, 0, 77}));
  EXPECT_EQ(b.at(2, 0), (Rgba{14, 241, 0, 77}));
}

TEST(Canvas, RemapSendsNearestIndexThroughTableAndPrefersLowerIndexOnTies) {
  Palette pal = ramp_palette();
  // Entries 5 and 9 share one colour; the lower index must win.
  for (std::size_t i : {5u, 9u}) {
    pal.rgba[4 * i] = 1;
    pal.rgba[4 * i + 1] = 2;
    pal.rgba[4 * i + 2] = 3;
  }
  ColourTransforms t = identity_transforms();
  t.table[5] = 200;
  t.table[9] = 100;
  Board b(1, 1, {1, 2, 3, 255});
  canvas::draw_remapped(b.canvas, sprite_of(1, 1, {{0, 0, 0, 255}}), 0, 0, pal, t);
  EXPECT_EQ(b.at(0, 0), (Rgba{200, 55, 0, 255}));
}

TEST(Canvas, RemapClipsEachPositionOnItsOwn) {
  const Palette pal = ramp_palette();
  Board b(2, 2, {100, 100, 100, 255});
  const Sprite s = sprite_of(3, 3, std::vector<Rgba>(9, {0, 0, 0, 255}));
  canvas::draw_remapped(b.canvas, s, -1, -1, pal, identity_transforms());
  // (100, 100, 100) lies as near entry 127 as entry 128: the lower wins.
  for (auto [x, y] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}, {1u, 1u}})
    EXPECT_EQ(b.at(x, y), (Rgba{127, 128, 0, 255}));
}

// A record of drawn tiles lets a clear skip what no draw touched since the
// last one; the canvas must come out as a whole fill leaves it. Frames of
// random sprites (opaque runs and half-transparent pixels, clipped at every
// edge, stamped, remapped and single pixels) on a canvas that is no whole
// number of tiles, each frame drawn after a clear with the record and after
// a whole fill, compared byte for byte.
Sprite random_sprite(std::uint32_t& seed) {
  const auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const std::uint32_t w = 1 + next() % 40;
  const std::uint32_t h = 1 + next() % 30;
  std::vector<Rgba> pixels;
  for (std::uint32_t i = 0; i < w * h; ++i) {
    const std::uint32_t r = next();
    const std::uint8_t alpha = r % 5 == 0   ? 0
                               : r % 5 == 1 ? static_cast<std::uint8_t>(r >> 8)
                                            : 255;
    pixels.push_back({static_cast<std::uint8_t>(r >> 16), static_cast<std::uint8_t>(r >> 24),
                      static_cast<std::uint8_t>(r >> 4), alpha});
  }
  return sprite_of(w, h, pixels);
}

void draw_frame(Canvas& c, std::uint32_t seed) {
  const Palette pal = ramp_palette();
  const ColourTransforms t = identity_transforms();
  for (int i = 0; i < 8; ++i) {
    const Sprite s = random_sprite(seed);
    const std::int32_t x = static_cast<std::int32_t>(seed % 110) - 30;
    const std::int32_t y = static_cast<std::int32_t>((seed >> 8) % 80) - 25;
    switch (i % 4) {
      case 0: canvas::draw_sprite(c, s, x, y); break;
      case 1: canvas::stamp_sprite(c, s, x, y, {.min_alpha = 90, .columns = 7, .rows = 9}); break;
      case 2: canvas::draw_remapped(c, s, x, y, pal, t); break;
      default: canvas::put_pixel(c, x + 30, y + 25, seed | 0xFF000000u); break;
    }
  }
}

TEST(ClearDrawn, EachFrameMatchesTheSameFrameDrawnOverAWholeFill) {
  constexpr std::uint32_t kW = 75, kH = 53;  // two tiles and a bit by six and a bit
  Board kept(kW, kH, {9, 9, 9, 9});
  Board whole(kW, kH);
  DrawnTiles drawn;
  kept.canvas.drawn = &drawn;
  for (std::uint32_t frame = 1; frame <= 12; ++frame) {
    canvas::clear(kept.canvas, 0xFF000000u);
    canvas::fill(whole.canvas, 0xFF000000u);
    ASSERT_EQ(kept.pixels, whole.pixels) << "cleared before frame " << frame;
    draw_frame(kept.canvas, frame * 2654435761u);
    draw_frame(whole.canvas, frame * 2654435761u);
    ASSERT_EQ(kept.pixels, whole.pixels) << "frame " << frame;
  }
}

// A painter may clear and draw a canvas a band of rows at a time; bands of
// any height, whole rows of tiles or not, must leave what one clear and the
// same draws leave.
TEST(ClearDrawn, BandsClearedAndDrawnInTurnMatchTheWholeCanvas) {
  constexpr std::uint32_t kW = 75, kH = 53;
  for (const std::uint32_t rows : {1u, 5u, 8u, 13u, 16u, 40u, 53u}) {
    Board kept(kW, kH, {9, 9, 9, 9});
    Board whole(kW, kH);
    DrawnTiles drawn;
    kept.canvas.drawn = &drawn;
    for (std::uint32_t frame = 1; frame <= 6; ++frame) {
      const std::uint32_t seed = frame * 2654435761u;
      for (std::uint32_t top = 0; top < kH; top += rows) {
        Canvas band = kept.canvas;
        band.band_top = top;
        band.band_bottom = top + rows;
        canvas::clear(band, 0xFF000000u);
        draw_frame(band, seed);
      }
      canvas::fill(whole.canvas, 0xFF000000u);
      draw_frame(whole.canvas, seed);
      ASSERT_EQ(kept.pixels, whole.pixels) << rows << "-row bands, frame " << frame;
    }
  }
}

TEST(ClearDrawn, ClearsOnlyTheTilesDrawnSinceTheLastClear) {
  Board b(100, 40);
  DrawnTiles drawn;
  b.canvas.drawn = &drawn;
  canvas::clear(b.canvas, 0xFF000000u);
  canvas::put_pixel(b.canvas, 40, 20, 0xFF0000FFu);  // tile (1, 2)
  // Written behind the record's back: a clear that knows the canvas leaves
  // it, which shows the clear skipped its tile.
  b.pixels[(std::size_t{30} * 100 + 90) * 4] = 77;
  canvas::clear(b.canvas, 0xFF000000u);
  EXPECT_EQ(b.at(40, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(b.at(90, 30), (Rgba{77, 0, 0, 255}));
}

// A record that does not describe the canvas to be cleared (forgotten,
// another buffer, size or colour, or the canvas filled since) gives a
// whole clear; one that does leaves the undrawn canvas alone.
TEST(ClearDrawn, ARecordOfAnotherCanvasOrColourClearsTheWhole) {
  enum class Change { None, Forget, OtherBuffer, OtherSize, OtherColour, Filled };
  struct Case {
    Change change;
    bool whole;
  };
  const Case cases[] = {{Change::None, false},       {Change::Forget, true},
                        {Change::OtherBuffer, true}, {Change::OtherSize, true},
                        {Change::OtherColour, true}, {Change::Filled, true}};
  for (const Case c : cases) {
    Board first(64, 16);
    Board second(64, 16);
    Board narrow(32, 16);
    DrawnTiles d;
    first.canvas.drawn = second.canvas.drawn = narrow.canvas.drawn = &d;
    canvas::clear(first.canvas, 0xFF000000u);
    Board* target = &first;
    std::uint32_t colour = 0xFF000000u;
    switch (c.change) {
      case Change::None: break;
      case Change::Forget: canvas::forget(d); break;
      case Change::OtherBuffer: target = &second; break;
      case Change::OtherSize: target = &narrow; break;
      case Change::OtherColour: colour = 0xFF0000FFu; break;
      case Change::Filled: canvas::fill(first.canvas, 0xFF000000u); break;
    }
    std::fill(target->pixels.begin(), target->pixels.end(), std::uint8_t{5});
    canvas::clear(target->canvas, colour);
    const Rgba corner = target->at(target->canvas.width - 1, 15);
    const Rgba expected =
        c.whole ? Rgba{static_cast<std::uint8_t>(colour), 0, 0, 255} : Rgba{5, 5, 5, 5};
    EXPECT_EQ(corner, expected) << static_cast<int>(c.change);
  }
}

}  // namespace
