/*
 * Runs the tool's picture commands (shape, sheet, anim, cursors, gumps and fonts) on a fixture
 * game and reads back the PNGs they write. Most checks work from proportions and a few chosen
 * pixels instead of whole pictures: the cell size is worked out from the sheet's width and height,
 * and a pixel is then compared with the background colour. Refused requests are checked by their
 * exact message, and for some also by the absence of a file. The command line is called
 * in-process, so errors arrive as results and not as an exit status.
 */
#include "tqtool/src/export_images.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqtool/src/cli.hpp"

namespace {

using Rgba = std::array<std::uint8_t, 4>;
// The background of shape sheets and animation sheets.
constexpr Rgba kDark = {40, 40, 40, 255};
// The background of cursor, gump and font sheets.
constexpr Rgba kGrey = {60, 60, 60, 255};

class ImageExports : public support::FixtureGameSuite {
 protected:
  // Runs the tool; the error's message, or "" after success.
  std::string run(const std::vector<std::string>& words) {
    std::vector<std::string> args = {folder().string()};
    args.insert(args.end(), words.begin(), words.end());
    // Drops the text of an earlier run, so a test with several runs sees the latest one's output.
    output_.str("");
    auto result = cli::run(args, output_);
    return result ? "" : result.error().message();
  }
  support::PngImage picture(const std::string& name) {
    auto image = support::read_png_file(out_ / name);
    EXPECT_TRUE(image.has_value()) << name;
    // A picture that can't be read fails the test but still gives an empty image, so the caller
    // goes on.
    return image.value_or(support::PngImage{});
  }
  std::string path(const std::string& name) const { return (out_ / name).string(); }

  support::TempDir out_;
  std::ostringstream output_;
};

TEST_F(ImageExports, ShapeWritesEveryFrameAtTheScale) {
  ASSERT_EQ(run({"shape", "2", "4", path("frames")}), "");
  const auto first = picture("frames/shape0002_00.png");
  const auto second = picture("frames/shape0002_01.png");
  EXPECT_EQ(first.width % 4, 0u);
  EXPECT_EQ(first.height % 4, 0u);
  // The second frame is one pixel wider than the first, which scale 4 turns into four.
  EXPECT_EQ(second.width, first.width + 4);
  EXPECT_NE(output_.str().find("shape0002_15.png"), std::string::npos);
}

TEST_F(ImageExports, ShapePastTheLastFailsNamingTheLastValidNumber) {
  const std::string last = std::to_string(support::fixture_shape::kCount - 1);
  EXPECT_EQ(run({"shape", std::to_string(support::fixture_shape::kCount)}),
            "shape " + std::to_string(support::fixture_shape::kCount) + " out of range (0\u2013" +
                last + ")");
  EXPECT_EQ(run({"shape", "1", "17"}), "scale must be 1\u201316, got 17");
}

TEST_F(ImageExports, SheetLaysCellsInRowsOfEight) {
  ASSERT_EQ(run({"sheet", "0", "3", "1", path("three.png")}), "");
  const auto three = picture("three.png");
  // Cells are square, so three in one row make a picture three times as wide as high.
  ASSERT_EQ(three.width, 3 * three.height);
  const std::uint32_t c = three.height;
  EXPECT_EQ(support::pixel(three, 0, 0), kDark);
  // The floor fills its frame, so its cell shows it from the cell's (2, 2).
  EXPECT_EQ(support::pixel(three, c + 1, 2), kDark);
  EXPECT_NE(support::pixel(three, c + 2, 2), kDark);

  ASSERT_EQ(run({"sheet", "0", "9", "1", path("nine.png")}), "");
  const auto nine = picture("nine.png");
  // Nine cells need two rows of eight: 8 cells wide and 2 high, a ratio of 4.
  ASSERT_EQ(nine.width, 4 * nine.height);
  const std::uint32_t c9 = nine.height / 2;
  // Cell 8 holds the ninth shape; cells 9 to 15 fill up the second row and must stay background.
  // Cell 9 covers x from c9 up to 2 * c9.
  for (std::uint32_t k = 9; k < 16; ++k) {
    for (std::uint32_t y = c9; y < 2 * c9; ++y) {
      for (std::uint32_t x = (k - 8) * c9; x < (k - 7) * c9; ++x)
        ASSERT_EQ(support::pixel(nine, x, y), kDark) << k;
    }
  }
}

TEST_F(ImageExports, SheetRefusesEmptyAndOversizedSheets) {
  EXPECT_EQ(run({"sheet", "0", "0"}), "count must be > 0");
  // Eight cells of 5 pixels make the width of 40, and 4000000000 / 8 = 500000000 rows of 5 make
  // the height. The size has to be refused before memory is taken or a file is made.
  EXPECT_EQ(run({"sheet", "0", "4000000000", "16", path("huge.png")}),
            "picture 40x2500000000 is too large; lower the scale or count");
  EXPECT_FALSE(std::filesystem::exists(path("huge.png")));
}

TEST_F(ImageExports, AnimCellsFollowTheScaleWhateverTheDirections) {
  ASSERT_EQ(run({"anim", "2", "0", "2", path("anim.png")}), "");
  const auto sheet = picture("anim.png");
  // Eight rows of 256, a cell being 128 pixels at scale 2.
  EXPECT_EQ(sheet.height, 2048u);
  EXPECT_EQ(sheet.width % 256, 0u);
  EXPECT_EQ(support::pixel(sheet, 0, 0), kDark);
  // The body stands on its anchor (64, 96) of the first cell, scaled.
  EXPECT_NE(support::pixel(sheet, 128, 190), kDark);
  EXPECT_NE(output_.str().find("shape 2 action 0: "), std::string::npos);
}

TEST_F(ImageExports, AnimRefusesMissingActionsAndBadWeapons) {
  EXPECT_EQ(run({"anim", "2", "63"}), "shape 2 has no action 63");
  EXPECT_EQ(run({"anim", "2", "64"}), "shape 2 has no action 64");
  EXPECT_EQ(run({"anim", "2", "0", "1", path("a.png"), "x"}), "invalid digit found in string");
  EXPECT_EQ(run({"anim", "2", "0", "1", path("a.png"), "99999999999"}),
            "number too large to fit in target type");
  // An empty argument is refused as a number and not taken as one left out.
  EXPECT_EQ(run({"anim", "2", "0", "1", path("a.png"), "14", ""}),
            "cannot parse integer from empty string");
}

TEST_F(ImageExports, CursorsPrintOneLinePerFrameWithPaddedIndex) {
  ASSERT_EQ(run({"cursors", path("cursors.png")}), "");
  const auto sheet = picture("cursors.png");
  // One row of eight square cells.
  EXPECT_EQ(sheet.width, 8 * sheet.height);
  EXPECT_EQ(support::pixel(sheet, 0, 0), kGrey);
  // Searching backwards from position 0 can match nowhere but at the start, so this tests how the
  // output begins.
  EXPECT_EQ(output_.str().rfind(" 0: ", 0), 0u);
}

// A cursor shape without frames makes a picture without rows, which no PNG
// can hold: refused with a clear message, and nothing is written.
TEST(ImageExportsOfEmptyArt, CursorsWithoutFramesAreRefusedBeforeEncoding) {
  support::TempDir dir;
  // A game folder of its own, since the cursor shape is overwritten and the suite's shared copy
  // must stay as it is.
  support::write_fixture_game(dir / "game");
  support::write_file(dir / "game" / "Static" / "tqmouse.shp", support::ShapeWriter().build());
  std::ostringstream out;
  const auto result =
      cli::run({(dir / "game").string(), "cursors", (dir / "cursors.png").string()}, out);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "picture 40x0 is empty; a PNG needs at least one pixel");
  EXPECT_FALSE(std::filesystem::exists(dir / "cursors.png"));
}

TEST_F(ImageExports, GumpsWithOnlyAnAbsentEntryWriteABackgroundStrip) {
  ASSERT_EQ(run({"gumps", path("none.png"), "999"}), "");
  const auto strip = picture("none.png");
  // With no picture to place, the sheet keeps its full width and a height of 5.
  EXPECT_EQ(strip.width, 1600u);
  EXPECT_EQ(strip.height, 5u);
  EXPECT_EQ(support::pixel(strip, 1599, 4), kGrey);
  EXPECT_EQ(output_.str().find("gump"), std::string::npos);

  // Without a list of numbers the command goes through the gumps from 0.
  ASSERT_EQ(run({"gumps", path("all.png")}), "");
  EXPECT_EQ(output_.str().rfind("  0: gump 0 frame 0: ", 0), 0u);
  EXPECT_NE(support::pixel(picture("all.png"), 2, 2), kGrey);
}

TEST_F(ImageExports, FontsStackSixteenImages) {
  ASSERT_EQ(run({"fonts", "Hi", path("fonts.png")}), "");
  const auto sheet = picture("fonts.png");
  // Sixteen stacked images, with room for at least four rows each.
  EXPECT_GE(sheet.height, 16u * 4);
  EXPECT_EQ(support::pixel(sheet, sheet.width - 1, sheet.height - 1), kGrey);
}

}  // namespace
