/*
 * Paints tiny images and rectangles onto small canvases and compares the resulting pixels exactly,
 * covering scaling, blending, outlining, filling and dimming. Each test builds its own boards, so
 * nothing carries over between tests, but within a test a board keeps what earlier calls painted
 * and later expectations build on it.
 */
#include "tqrender/src/text.hpp"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/canvas_board.hpp"

namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct Board : support::CanvasBoard {
  using CanvasBoard::CanvasBoard;
  // The pixels painted, as '#' for the colour given and '.' for others.
  std::string rows(Rgba colour) const {
    // All four channels must match, so the right colour with another alpha shows as '.'. The last
    // row ends in a newline too.
    std::string out;
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
      for (std::uint32_t x = 0; x < canvas.width; ++x) out += at(x, y) == colour ? '#' : '.';
      out += '\n';
    }
    return out;
  }
};

RgbaImage image(std::uint32_t w, std::uint32_t h, std::vector<Rgba> pixels) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  for (const Rgba& p : pixels) img.pixels.insert(img.pixels.end(), p.begin(), p.end());
  return img;
}

constexpr Rgba kBlack{0, 0, 0, 255};

TEST(DrawScaled, TurnsEachInkedPixelIntoAnOpaqueBlock) {
  Board b(10, 12);
  // Position grows with the scale: 3,4 at scale 2 covers x 6 to 7 and y 8 to 9. Alpha 1 already
  // counts as ink.
  text::draw_scaled(b.canvas, 2, image(2, 1, {{10, 20, 30, 1}, {1, 1, 1, 0}}), 3, 4);
  EXPECT_EQ(b.at(6, 8), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(b.at(7, 9), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(b.at(5, 8), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(b.at(8, 8), (Rgba{0, 0, 0, 0}));  // alpha 0 leaves the canvas
  const Bytes before = b.pixels;
  text::draw_scaled(b.canvas, 0, image(1, 1, {{9, 9, 9, 255}}), 0, 0);
  text::draw_scaled(b.canvas, 3, image(1, 1, {{9, 9, 9, 255}}), 4, -1);  // wholly outside
  EXPECT_EQ(b.pixels, before);
}

TEST(DrawBlended, MixesByAlphaAndCopiesOpaquePixels) {
  Board b(3, 1);
  // On a clear canvas 200 * 128 / 255 gives 100, so the canvas holds colours multiplied by their
  // alpha.
  text::draw_blended(b.canvas, image(2, 1, {{200, 100, 0, 128}, {7, 8, 9, 255}}), 0, 0);
  EXPECT_EQ(b.at(0, 0), (Rgba{100, 50, 0, 128}));
  EXPECT_EQ(b.at(1, 0), (Rgba{7, 8, 9, 255}));
  Board white(1, 1, {255, 255, 255, 255});
  text::draw_blended(white.canvas, image(1, 1, {{0, 0, 0, 1}}), 0, 0);
  EXPECT_EQ(white.at(0, 0), (Rgba{254, 254, 254, 255}));
  // The black pixel falls off the left edge; only the clear one beside it lands on the board.
  text::draw_blended(white.canvas, image(2, 2, {{0, 0, 0, 255}, {}, {}, {}}), -1, 0);
  EXPECT_EQ(white.at(0, 0), (Rgba{254, 254, 254, 255}));
}

TEST(DrawOutlined, RingsInkWithAPlusOfBlackAndClipsAtTheEdge) {
  Board b(5, 5);
  const Rgba ink{200, 0, 0, 255};
  text::draw_outlined(b.canvas, 1, image(1, 1, {ink}), 2, 2);
  EXPECT_EQ(b.rows(kBlack),
            ".....\n"
            "..#..\n"
            ".#.#.\n"
            "..#..\n"
            ".....\n");
  EXPECT_EQ(b.at(2, 2), ink);
  Board edge(4, 3);
  text::draw_outlined(edge.canvas, 1, image(1, 1, {ink}), 0, 1);
  EXPECT_EQ(edge.rows(kBlack),
            "#...\n"
            ".#..\n"
            "#...\n");
  Board unscaled(3, 3);
  text::draw_outlined(unscaled.canvas, 0, image(1, 1, {ink}), 1, 1);
  EXPECT_EQ(unscaled.rows(kBlack), "...\n...\n...\n");
}

TEST(FillRect, SetsTheVisiblePartOfTheScaledRectangle) {
  Board b(6, 4);
  const Rgba red{255, 0, 0, 255};
  // Scaled by 2, the rectangle covers x -2 to 1 and y 2 to 11, which leaves columns 0 to 1 and
  // rows 2 to 3 visible.
  text::fill_rect(b.canvas, 2, {-1, 1, 2, 5}, 0xFF0000FFu);
  EXPECT_EQ(b.rows(red),
            "......\n"
            "......\n"
            "##....\n"
            "##....\n");
  Board empty(2, 2);
  text::fill_rect(empty.canvas, 1, {0, 0, 0, 2}, 0xFF0000FFu);
  EXPECT_EQ(empty.rows(red), "..\n..\n");
}

TEST(DimRect, DarkensToAThirdAndMakesClearPixelsTranslucentBlack) {
  Board b(2, 1);
  b.pixels = {90, 61, 3, 255, 0, 0, 0, 0};
  text::dim_rect(b.canvas, 1, {-5, 0, 100, 1});
  EXPECT_EQ(b.at(0, 0), (Rgba{30, 20, 1, 255}));
  EXPECT_EQ(b.at(1, 0), (Rgba{0, 0, 0, 170}));
  // A second pass keeps a third of the missing alpha: 255 - 170 = 85, 85 / 3 = 28, and 255 - 28 =
  // 227.
  text::dim_rect(b.canvas, 1, {1, 0, 1, 1});
  EXPECT_EQ(b.at(1, 0), (Rgba{0, 0, 0, 227}));
  EXPECT_EQ(b.at(0, 0), (Rgba{30, 20, 1, 255}));
}

}  // namespace
