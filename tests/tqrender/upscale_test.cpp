/*
 * Checks pixel upscaling by plain repetition, by the xbrz smoother, and by the two chained
 * together. Small pictures are drawn from fixed seeds or by hand, scaled, and then compared with
 * exact pixels, with another route to the same result, or with a turned or mirrored copy. The
 * smoother's tests look for properties such as symmetry, flat areas staying flat and independence
 * from the thread count, rather than stored reference images.
 */
#include "tqrender/src/upscale.hpp"

#include <gtest/gtest.h>

#include <random>

#include "tqrender/src/xbrz.hpp"

namespace {

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;

  // Packs a pixel with red in the lowest byte and alpha in the highest, whatever the machine's
  // byte order. Alpha is widened to unsigned before the shift, since 255 << 24 does not fit a
  // signed int. x and y must lie inside the picture.
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = rgba.data() + (std::size_t{y} * width + x) * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
  }
  void put(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    std::uint8_t* p = rgba.data() + (std::size_t{y} * width + x) * 4;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(c >> (8 * i));
  }
};

Picture blank(std::uint32_t w, std::uint32_t h, std::uint32_t colour = 0) {
  Picture p{w, h, Bytes(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) p.put(x, y, colour);
  }
  return p;
}

// Sprite-like content: a few blobs and lines of a small palette on a
// transparent ground, with no symmetry of its own.
Picture sprite_like(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  // Four colours are opaque and one is half transparent, so blobs bring both hard and soft alpha
  // into the picture.
  static constexpr std::uint32_t kColours[] = {0xFF1020C0, 0xFF20A040, 0xFFE0E0E0, 0xFF202020,
                                               0x80FF8000};
  Picture p = blank(w, h);
  // The standard fixes the output of mt19937 for a given seed, and plain remainders are used
  // instead of library distributions, so a seed draws the same picture everywhere. Width and
  // height must not be zero.
  std::mt19937 rng(seed);
  for (int blob = 0; blob < 6; ++blob) {
    const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h);
    const int rx = 1 + static_cast<int>(rng() % (w / 3 + 1)),
              ry = 1 + static_cast<int>(rng() % (h / 3 + 1));
    const std::uint32_t colour = kColours[rng() % 5];
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        // The cast to int matters: left of the centre, x - cx in unsigned arithmetic would wrap to
        // a huge distance. Radii start at 1, so there is no division by zero.
        const double dx = (static_cast<int>(x) - cx) / double(rx),
                     dy = (static_cast<int>(y) - cy) / double(ry);
        if (dx * dx + dy * dy <= 1.0) p.put(x, y, colour);
      }
    }
  }
  return p;
}

// Random opaque pixels from a palette of the given size, which must not be zero. Index 3, for
// example, gives 0xFFBD5E7D; the alpha byte is set by the OR, whatever the product.
Picture noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed, std::uint32_t colours) {
  Picture p = blank(w, h);
  std::mt19937 rng(seed);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) p.put(x, y, 0xFF000000u | (rng() % colours) * 0x3F1F7Fu);
  }
  return p;
}

// One ellipse of one colour on a plain ground.
Picture one_blob(std::uint32_t w, std::uint32_t h, std::uint32_t seed, std::uint32_t ground) {
  Picture p = blank(w, h, ground);
  std::mt19937 rng(seed);
  // The remainders by w / 2 and h / 2 need a picture at least two pixels wide and high.
  const double cx = rng() % w, cy = rng() % h, rx = 1 + rng() % (w / 2), ry = 1 + rng() % (h / 2);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) p.put(x, y, 0xFF1020C0);
    }
  }
  return p;
}

// A quarter turn clockwise swaps width and height. In a picture 3 wide and 2 high, the top left
// pixel 0,0 moves to 1,0, the top right of the 2 by 3 result.
Picture rotate_cw(const Picture& in) {
  Picture out = blank(in.height, in.width);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    for (std::uint32_t x = 0; x < in.width; ++x) out.put(in.height - 1 - y, x, in.at(x, y));
  }
  return out;
}

Picture mirror(const Picture& in) {
  Picture out = blank(in.width, in.height);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    for (std::uint32_t x = 0; x < in.width; ++x) out.put(in.width - 1 - x, y, in.at(x, y));
  }
  return out;
}

// Meant for factors 2 to 6. For others, such as 1 or 7, the smoother returns nothing, and the
// picture would claim a size its buffer does not have. The result is copied into Bytes so that
// pictures can be compared and transformed alike.
Picture xbrz_of(const Picture& in, std::uint32_t factor, unsigned threads = 1) {
  const xbrz::Scaled out = xbrz::scale(in.rgba, in.width, in.height, factor, threads);
  return {in.width * factor, in.height * factor, Bytes(out.begin(), out.end())};
}

TEST(Upscale, NearestRepeatsEachPixelIntoABlock) {
  Picture in = blank(2, 1);
  in.put(0, 0, 0x11223344);
  in.put(1, 0, 0x55667788);
  const Picture out{6, 3, upscale::nearest(in.rgba, 2, 1, 3)};
  // Stops the test on a wrong size, before at could read past the buffer.
  ASSERT_EQ(out.rgba.size(), 6u * 3 * 4);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x)
      EXPECT_EQ(out.at(x, y), x < 3 ? 0x11223344u : 0x55667788u);
  }
}

TEST(Upscale, EmptyInputsAndZeroFactorGiveEmptyResults) {
  const Picture p = blank(3, 2, 0xFF00FF00);
  EXPECT_TRUE(upscale::nearest(p.rgba, 3, 2, 0).empty());
  EXPECT_TRUE(upscale::nearest({}, 0, 0, 4).empty());
  EXPECT_TRUE(upscale::scale(p.rgba, 3, 2, 0).empty());
  EXPECT_TRUE(upscale::scale({}, 0, 5, 4).empty());
  EXPECT_TRUE(xbrz::scale({}, 0, 0, 2).empty());
  // The smoother itself takes neither 7 nor 1, while upscale::scale accepts both and handles them
  // without it.
  EXPECT_TRUE(xbrz::scale(p.rgba, 3, 2, 7).empty());
  EXPECT_TRUE(xbrz::scale(p.rgba, 3, 2, 1).empty());
}

TEST(Upscale, FactorOneLeavesPixelsAlone) {
  const Picture p = sprite_like(9, 7, 1);
  EXPECT_EQ(upscale::scale(p.rgba, 9, 7, 1), p.rgba);
  EXPECT_EQ(upscale::nearest(p.rgba, 9, 7, 1), p.rgba);
}

TEST(Upscale, SplitsFactorIntoXbrzStageAndNearestRest) {
  // The stage is the largest of 2 to 6 that divides the factor, or 1 if none does: 12 uses 6 and
  // leaves 2, while 7 is left wholly to repetition.
  const std::pair<std::uint32_t, std::uint32_t> table[] = {
      {1, 1}, {2, 2},  {3, 3},  {4, 4},  {5, 5},  {6, 6},  {7, 1},  {8, 4},
      {9, 3}, {10, 5}, {11, 1}, {12, 6}, {13, 1}, {14, 2}, {15, 5}, {16, 4}};
  for (auto [factor, stage] : table) EXPECT_EQ(upscale::xbrz_factor(factor), stage) << factor;
  const Picture p = sprite_like(6, 5, 2);
  const xbrz::Scaled staged = xbrz::scale(p.rgba, 6, 5, 4);
  // Factor 8 splits into 4 and 2: the 6 by 5 sprite becomes 24 by 20 smoothed, then each pixel is
  // doubled.
  EXPECT_EQ(upscale::scale(p.rgba, 6, 5, 8), upscale::nearest(staged, 24, 20, 2));
  EXPECT_EQ(upscale::scale(p.rgba, 6, 5, 4), Bytes(staged.begin(), staged.end()));
  EXPECT_EQ(upscale::scale(p.rgba, 6, 5, 7), upscale::nearest(p.rgba, 6, 5, 7));
}

TEST(Upscale, RefusesResultsPastThePixelLimit) {
  const Bytes one(4, 255);
  // The limit is inclusive, at 400 million output pixels.
  EXPECT_TRUE(upscale::fits(1, 400'000'000, 1));
  EXPECT_FALSE(upscale::fits(1, 400'000'001, 1));
  // The true pixel count here is near 2 to the power 72, too large for 64 bits, and must still be
  // refused.
  EXPECT_FALSE(upscale::fits(0xFFFFFFFF, 0xFFFFFFFF, 16));
  EXPECT_EQ(upscale::nearest(one, 1, 1, 16).size(), 16u * 16 * 4);
}

// Outside the picture counts as clear, so an opaque picture's four corner
// pixels round off toward it; every other output pixel keeps the colour.
TEST(Xbrz, FlatPicturesStayFlatButForTheirOuterCorners) {
  for (std::uint32_t colour : {0xFF336699u, 0x00000000u, 0x7F10F020u}) {
    for (std::uint32_t factor = 2; factor <= 6; ++factor) {
      const Picture out = xbrz_of(blank(5, 4, colour), factor);
      ASSERT_EQ(out.rgba.size(), std::size_t{5} * 4 * factor * factor * 4);
      for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
          // Dividing by the factor gives the source pixel, here columns 0 to 4 and rows 0 to 3.
          const bool corner_block =
              (x / factor == 0 || x / factor == 4) && (y / factor == 0 || y / factor == 3);
          if (!corner_block) {
            ASSERT_EQ(out.at(x, y), colour) << factor << " " << x << "," << y;
          }
        }
      }
      const std::uint32_t corner_alpha = out.at(0, 0) >> 24;
      // Both sides are truth values: a visible colour must lose alpha at the corner, while the
      // clear picture has none to lose.
      EXPECT_EQ(corner_alpha < (colour >> 24), colour != 0) << factor;
      EXPECT_EQ(out.at(out.width - 1, out.height - 1), out.at(0, 0));
    }
  }
}

TEST(Xbrz, SmoothsADiagonalEdgeWithInBetweenColours) {
  // Black above the diagonal, white below it, inside a black frame.
  Picture in = blank(10, 10, 0xFF000000);
  for (std::uint32_t y = 1; y < 9; ++y) {
    for (std::uint32_t x = 1; x < y; ++x) in.put(x, y, 0xFFFFFFFF);
  }
  for (std::uint32_t factor = 2; factor <= 6; ++factor) {
    const Picture out = xbrz_of(in, factor);
    int between = 0;
    // Skips the output of the outermost source pixels, whose corners blend with the clear outside
    // and would fail the opaque check below.
    for (std::uint32_t y = factor; y < out.height - factor; ++y) {
      for (std::uint32_t x = factor; x < out.width - factor; ++x) {
        const std::uint32_t c = out.at(x, y);
        ASSERT_EQ(c >> 24, 255u);
        const std::uint8_t r = c & 0xFF;
        // Plain repetition would leave only 0 and 255 here, so any value between them comes from
        // smoothing.
        if (r != 0 && r != 255) ++between;
        ASSERT_EQ(r, (c >> 8) & 0xFF);  // greys only
      }
    }
    EXPECT_GE(between, 6) << factor;
  }
}

// The corners of one pixel are blended one after the other in a fixed
// order, so where two of them pull one output pixel toward different colours
// the result depends on the orientation. With one colour on a plain ground
// (clear or opaque) that never happens, and turning or mirroring the input
// must turn or mirror the output exactly.
TEST(Xbrz, RotatingOrMirroringTheInputDoesTheSameToTheOutput) {
  for (std::uint32_t seed = 0; seed < 30; ++seed) {
    // Every third seed uses a clear ground, so blending toward transparency is covered as well as
    // blending between opaque colours.
    const Picture in =
        one_blob(11 + seed % 5, 9 + seed % 4, seed, seed % 3 == 0 ? 0u : 0xFF202020u);
    for (std::uint32_t factor = 2; factor <= 6; ++factor) {
      const Picture out = xbrz_of(in, factor);
      ASSERT_EQ(xbrz_of(rotate_cw(in), factor).rgba, rotate_cw(out).rgba) << seed << " x" << factor;
      ASSERT_EQ(xbrz_of(mirror(in), factor).rgba, mirror(out).rgba) << seed << " x" << factor;
    }
  }
}

TEST(Xbrz, ResultDoesNotDependOnTheNumberOfThreads) {
  const Picture in = sprite_like(260, 190, 6);
  for (std::uint32_t factor : {2u, 5u}) {
    const xbrz::Scaled one = xbrz::scale(in.rgba, in.width, in.height, factor, 1);
    EXPECT_EQ(xbrz::scale(in.rgba, in.width, in.height, factor, 3), one);
    EXPECT_EQ(xbrz::scale(in.rgba, in.width, in.height, factor, 8), one);
  }
}

// The workers are kept between calls; many calls, alternating between one
// and eight threads, give the same pixels every time.
TEST(Xbrz, KeptWorkersGiveTheSamePixelsCallAfterCall) {
  const Picture in = sprite_like(410, 320, 9);  // large enough for eight threads
  // The single-threaded result is the reference for both kinds of call below.
  const xbrz::Scaled one = xbrz::scale(in.rgba, in.width, in.height, 2, 1);
  for (unsigned call = 0; call < 20; ++call) {
    const unsigned threads = call % 2 == 0 ? 8 : 1;
    ASSERT_EQ(xbrz::scale(in.rgba, in.width, in.height, 2, threads), one) << call;
  }
}

// With nothing but clear around it, all four corners round off. Surviving both a quarter turn and
// a mirroring means the result has every symmetry of a square.
TEST(Xbrz, RoundsALonePixelAlikeOnEverySide) {
  const Picture dot = blank(1, 1, 0xFF2040E0);
  for (std::uint32_t factor = 2; factor <= 6; ++factor) {
    const Picture out = xbrz_of(dot, factor);
    ASSERT_EQ(out.rgba.size(), std::size_t{factor} * factor * 4);
    EXPECT_EQ(rotate_cw(out).rgba, out.rgba);
    EXPECT_EQ(mirror(out).rgba, out.rgba);
    EXPECT_LT(out.at(0, 0) >> 24, 255u);
    // At factor 2 each output pixel is a corner, so there is no untouched middle to check.
    if (factor >= 3) {
      EXPECT_EQ(out.at(factor / 2, factor / 2), 0xFF2040E0u);
    }
  }
}

TEST(Xbrz, ScalesPicturesOnePixelHigh) {
  // No row lies above or below, so neighbours there must come from outside the picture. Only the
  // size is checked: 7 * 2 * 2 * 4 = 112 bytes at factor 2.
  const Picture row = noise(7, 1, 7, 4);
  for (std::uint32_t factor = 2; factor <= 6; ++factor) {
    EXPECT_EQ(xbrz::scale(row.rgba, 7, 1, factor).size(), std::size_t{7} * factor * factor * 4);
  }
}

}  // namespace
