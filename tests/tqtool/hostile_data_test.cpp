// The tool over data folders crafted to cost gigabytes or to block: each
// command finishes promptly, within bounded memory, or fails with a clear
// message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/hostile_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqtool/src/cli.hpp"

namespace {

using support::ToolRun;

namespace fs = std::filesystem;

class HostileData : public ::testing::Test {
 protected:
  void SetUp() override { support::write_fixture_game(game()); }

  fs::path game() const { return dir_ / "game"; }
  std::string out(std::string_view name) const { return (dir_ / name).string(); }

  // The fixture's file of that name, wherever its case puts it.
  fs::path file(std::string_view relative) const {
    auto found = gamedata::find_file(game(), relative);
    EXPECT_TRUE(found) << relative;
    return found ? *found : game() / relative;
  }
  void replace(std::string_view relative, ByteView bytes) const {
    support::write_file(file(relative), bytes);
  }

  ToolRun run(std::vector<std::string> words) const {
    return support::run_tool(game(), std::move(words));
  }

 private:
  support::TempDir dir_;
};

TEST_F(HostileData, InfoDecodesAThousandRowsOfOneShapeOnce) {
  // 16.5 KB whose rows all name one shape of 64 MiB of planes.
  replace("STATIC/TQSHAPES.FLX", support::flex_of_rows(support::capped_shape(), 1000));
  const ToolRun r = run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("shapes: 1000, frames: 2000, maps: 4, globs: 2\n", 0), 0u) << r.out;
}

TEST_F(HostileData, FontsShareTheShapeOfRowsThatNameTheSameBytes) {
  replace("STATIC/TQFONTS.FLX", support::flex_of_rows(support::capped_shape(), 1000));
  const ToolRun r = run({"fonts", "Hi", out("fonts.png")});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HostileData, GumpsPastTheArchivesBudgetAreLeftOut) {
  support::FlexWriter flex;
  const Bytes capped = support::capped_shape();
  for (int k = 0; k < 5; ++k) flex.add(capped);  // five copies: different bytes
  replace("STATIC/TQGUMPS.FLX", flex.build());
  const ToolRun r = run({"gumps", out("gumps.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  3: gump 3 frame 0: 4096x4096"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("gump 4"), std::string::npos) << r.out;
}

TEST_F(HostileData, InfoFailsForAMapWhoseGlobsExpandPastWhatAMapCanHold) {
  // 160 KB of eggs and 60 KB of one glob: a hundred million items unbounded.
  replace("STATIC/FIXED.DAT", support::glob_egg_map(10'000, support::fixture_shape::kGlobEgg));
  replace("STATIC/GLOB.FLX", support::one_large_glob(10'000));
  const ToolRun r = run({"info"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("map 0: globs expand to more than 65280 items"), std::string::npos) << r.err;
}

TEST_F(HostileData, InfoRefusesAFifoOrADeviceInPlaceOfADataFile) {
  const fs::path palette = file("STATIC/TQPAL.PAL");
  const Bytes colours = *gamedata::read_file(palette);
  fs::remove(palette);
  ASSERT_EQ(::mkfifo(palette.c_str(), 0600), 0);
  const ToolRun fifo = run({"info"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find(palette.string() + " is not a regular file"), std::string::npos)
      << fifo.err;

  const fs::path shapes = file("STATIC/TQSHAPES.FLX");
  fs::remove(shapes);
  fs::create_symlink("/dev/zero", shapes);
  fs::remove(palette);
  support::write_file(palette, colours);
  const ToolRun zero = run({"info"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_NE(zero.err.find(shapes.string() + " is not a regular file"), std::string::npos)
      << zero.err;
}

}  // namespace
