/*
 * Checks the tool's reports on a map: the painted picture, the items under a screen point, the
 * list of eggs and the text for elapsed time. Most tests run the whole tool on the shared fixture
 * game and compare its output, and the map tests also read back the written PNG. The argument
 * parsers and the time format are called directly, and one egg test writes its own map file to
 * join two maps. Positions, item numbers and colours come from the fixture, so moving an item
 * there changes the expected texts.
 */
#include "tqtool/src/world_reports.hpp"
#include "tests/tqtool/tool_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/map_writer.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqtool/src/cli.hpp"

namespace {

using support::run_tool;
using support::ToolRun;

namespace fs = std::filesystem;
using support::TempDir;

// The fixture game, written once; map 3 is a room of nine floor tiles with
// walls along its far sides, furniture and eggs.
class WorldReports : public support::FixtureGameSuite {
 protected:
  fs::path out(const std::string& name) const { return pictures_.path() / name; }

 private:
  // GoogleTest builds a new fixture object for each test, so each has its own folder for pictures
  // although the game is shared.
  TempDir pictures_;
};

using Rgba = std::array<std::uint8_t, 4>;

using support::pixel;

TEST_F(WorldReports, MapPaintsTheWholeBoundsOfAMap) {
  const fs::path file = out("room.png");
  const ToolRun r = run({"map", "3", "all", "1", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("map 3: 25 items, built in ", 0), 0u) << r.out;
  // The time spent building differs from run to run, so the text before and after it is compared
  // separately. The size follows from the bounds: 97 + 96 = 193 wide and 97 + 40 = 137 high.
  const std::string tail = "s, bounds [-96, -40, 97, 97]\nwrote " + file.string() + " (193x137)\n";
  // Without this assertion a shorter output would make the unsigned subtraction below wrap round.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);

  const auto png = support::read_png_file(file);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 193u);
  ASSERT_EQ(png->height, 137u);
  const auto data = gamedata::load_game_data(folder(), nullptr);
  ASSERT_TRUE(data);
  const auto colour = [&](std::uint8_t index) {
    const std::uint8_t* c = data->palette.colour(index);
    return Rgba{c[0], c[1], c[2], 255};
  };
  // Canvas pixel (x, y) shows screen point (x - 96, y - 40).
  EXPECT_EQ(pixel(*png, 0, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(*png, 96, 56), colour(0x1C));  // bare floor of the back tile
  // The back corner of the walls' tops, and the table standing on the floor
  // in front of the middle tile.
  EXPECT_EQ(pixel(*png, 96, 0), colour(0xAE));
  // Canvas (96, 100) is screen point (0, 60), where the items report further down lists the
  // fountain and the table above a floor tile.
  EXPECT_NE(pixel(*png, 96, 100), colour(0x1C));
  EXPECT_NE(pixel(*png, 96, 100), colour(0x1A));
}

// The size 20 by 10 is the area before scaling; n2 doubles both sides to 40 by 20.
TEST_F(WorldReports, MapCentresAnAreaAndScalesIt) {
  const fs::path file = out("middle.png");
  const ToolRun r = run({"map", "3", "c", "c", "20", "10", "n2", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto png = support::read_png_file(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 40u);
  EXPECT_EQ(png->height, 20u);
}

TEST_F(WorldReports, MapRefusesBadSizesAndEmptyMapsWritingNothing) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  const std::string file = out("bad.png").string();
  // Each side may be up to 16384 and the scale up to 16, but 2000 at scale 16 is refused although
  // both are within their ranges: the product, 32000 a side, has a limit of its own. A map without
  // items and a map that does not exist get the same message.
  const Case cases[] = {
      {{"map", "3", "c", "c", "0", "5", "1", file}, "size must be 1\u201316384, got 0"},
      {{"map", "3", "c", "c", "16385", "5", "1", file}, "size must be 1\u201316384, got 16385"},
      {{"map", "3", "c", "c", "5", "wide", "1", file}, "size must be a number, got wide"},
      {{"map", "3", "c", "c", "2000", "2000", "16", file},
       "output 32000x32000 is too large; lower the scale or area"},
      {{"map", "3", "c", "c", "5", "5", "17", file}, "scale must be 1\u201316, got 17"},
      {{"map", "3", "c", "c", "5", "5", "1", file, "cut=high"}, "cut must be a number, got high"},
      {{"map", "2", "all", "1", file}, "map 2 has nothing to draw"},
      {{"map", "9", "all", "1", file}, "map 9 has nothing to draw"},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.words);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, "Error: " + c.error + "\n");
    // All rows use the same path, so a picture written by one wrongly accepted row would be
    // noticed here.
    EXPECT_FALSE(fs::exists(file)) << c.error;
  }
}

// Index 3 is the first word after the map number. The middle of -100 to 101 is 0 in whole numbers,
// and half of 50 to the left of it gives -25. With the last argument true the "c" is ignored and
// the lower bound is used. A size of "all" takes the extent passed last, still held to the limit
// of 16384, and an absent word takes the default text, 640.
TEST(MapArguments, SizesAndPositionsFollowTheBounds) {
  const cli::Args centred = {"game", "map", "3", "c", "c", "50", "40"};
  EXPECT_EQ(*cli::parse_position(centred, 3, -100, 101, 50, false), -25);
  EXPECT_EQ(*cli::parse_position(centred, 3, -100, 101, 50, true), -100);
  EXPECT_EQ(*cli::parse_position({"game", "map", "3", "-7"}, 3, -100, 101, 50, false), -7);
  EXPECT_EQ(*cli::parse_size({"game", "map", "3", "c", "c", "all"}, 5, "640", 300), 300);
  EXPECT_EQ(
      cli::parse_size({"game", "map", "3", "c", "c", "all"}, 5, "640", 16385).error().message(),
      "size must be 1\u201316384, got 16385");
  EXPECT_EQ(*cli::parse_size({"game", "map"}, 5, "640", 1), 640);
}

TEST_F(WorldReports, ItemsListsWhatIsUnderAPointTopmostFirst) {
  // The fountain stands in front of the table, which stands on a floor tile.
  const ToolRun r = run({"items", "3", "0", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "shape   17 frame  0 @ (360, 360, 0) family  0 flags 0x0002 item-flags 0x0000 q 0\n"
            "shape   16 frame  0 @ (256, 256, 0) family  0 flags 0x0006 item-flags 0x0000 q 0\n"
            "shape    1 frame  2 @ (256, 256, 0) family  0 flags 0x0008 item-flags 0x0000 q 0\n");
  // Eggs are found too, the editor view being on: this one lies on the
  // floor behind the table.
  const ToolRun egg = run({"items", "3", "0", "49"});
  ASSERT_EQ(egg.status, 0) << egg.err;
  // The egg's q 291 is the 0x123 that the eggs report shows as its quality.
  EXPECT_EQ(egg.out,
            "shape   16 frame  0 @ (256, 256, 0) family  0 flags 0x0006 item-flags 0x0000 q 0\n"
            "shape   11 frame  0 @ (200, 200, 0) family  4 flags 0x0000 item-flags 0x0000 q 291\n"
            "shape    1 frame  2 @ (256, 256, 0) family  0 flags 0x0008 item-flags 0x0000 q 0\n");
  // A point with nothing under it is a valid question: no output and status 0.
  const ToolRun none = run({"items", "3", "-500", "-500"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

// The demo opens the sword's book with a click on its picture, beside the
// Avatar's start on map 0: nothing may stand in front of any part of it.
TEST_F(WorldReports, TheSwordLiesTopmostOverItsWholePicture) {
  // The sword at (500, 480) projects to (5, 122); its 6 x 24 picture stands
  // above that point.
  for (const char* y : {"100", "110", "121"}) {
    const ToolRun r = run({"items", "0", "5", y});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the first line, the topmost item, is compared, since whatever lies below the sword may
    // change. If there is no output, npos + 1 wraps to 0 and the comparison fails on an empty
    // string.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "shape   14 frame  0 @ (500, 480, 0) family  0 flags 0x0000 item-flags 0x0000 q 0\n")
        << y;
  }
}

// A teleporter is matched with a destination of the same number on its target map, and the
// position printed after it is the destination's. A teleporter without a match is marked MISSING,
// but the report still succeeds.
TEST_F(WorldReports, EggsListTriggersAndTeleportDestinations) {
  const ToolRun r = run({"eggs", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "  277 (  200,   200,   0) range 0\u00d70 usecode egg shape 11 id 0 quality 0x123\n"
            "  278 (  300,   330,   0) range 1\u00d72 teleport \u2192 map 3 #1 (150, 200, 0)\n"
            "  279 (  150,   200,   0) range 0\u00d70 destination #1\n"
            "  280 (  120,   380,   0) range 3\u00d74 teleport \u2192 map 1 #9 MISSING\n");
}

TEST(EggReports, FindTeleportDestinationsOnOtherMaps) {
  TempDir dir;
  support::write_fixture_game(dir.path());
  namespace s = support::fixture_shape;
  const auto egg = s::kTeleportEgg;
  support::MapEntryWriter map0;
  // The 0x21 holds the range, one hex digit for each axis, and prints as 2×1. The 4 is the number
  // to look for and the 1 after the range is the target map. Map 1 has a destination 4 but no 5,
  // so the second egg is reported as MISSING.
  map0.record({100, 100, 0, static_cast<std::uint16_t>(egg), 0, 0, 4, 0x21, 1, 0});
  map0.record({200, 100, 0, static_cast<std::uint16_t>(egg), 0, 0, 5, 0, 1, 0});
  map0.record({300, 100, 0, static_cast<std::uint16_t>(s::kMonsterEgg), 0, 0, 0x0ABC, 0, 0x13, 0});
  support::MapEntryWriter map1;
  map1.record({700, 800, 16, static_cast<std::uint16_t>(egg), 1, 0, 4, 0, 0, 0});
  support::FlexWriter fixed;
  // The place of an entry in the file is its map number, so the two must be added in this order.
  fixed.add(map0.bytes());
  fixed.add(map1.bytes());
  support::write_file(dir.path() / "Static" / "FIXED.DAT", fixed.build());
  const ToolRun r = run_tool(dir.path(), {"eggs", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "  256 (  100,   100,   0) range 2\u00d71 teleport \u2192 map 1 #4 (700, 800, 16)\n"
            "  257 (  200,   100,   0) range 0\u00d70 teleport \u2192 map 1 #5 MISSING\n"
            "  258 (  300,   100,   0) range 0\u00d70 usecode egg shape 11 id 19 quality 0xabc\n");
}

// A unit is used only if the value is at least 1 in it: 0.0413 s is below a second and becomes
// 41.3ms. Nanoseconds are printed without a decimal.
TEST(ElapsedText, UsesTheLargestUnitOfAtLeastOne) {
  EXPECT_EQ(cli::elapsed_text(2.5), "2.5s");
  EXPECT_EQ(cli::elapsed_text(0.0413), "41.3ms");
  EXPECT_EQ(cli::elapsed_text(12e-6), "12.0\u00b5s");
  EXPECT_EQ(cli::elapsed_text(5e-9), "5ns");
}

}  // namespace
