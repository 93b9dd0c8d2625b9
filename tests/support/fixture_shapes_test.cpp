#include "tests/support/fixture_shapes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/font.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"

namespace {

using namespace support;

TEST(FixtureShapes, TypeFlagRecordsUnpackToWhatTheWriterWasGiven) {
  const auto records = fixture_typeflags();
  const Bytes file = typeflag_file(records);
  const auto infos = gamedata::unpack_typeflags(file);
  ASSERT_EQ(infos.size(), fixture_shape::kCount);
  for (std::size_t i = 0; i < infos.size(); ++i) EXPECT_EQ(infos[i], records[i].info) << i;
  EXPECT_EQ(infos[fixture_shape::kChest].family, family::kContainer);
  EXPECT_TRUE(family::is_egg(infos[fixture_shape::kGlobEgg].family));
  EXPECT_TRUE(infos[fixture_shape::kRoof].flags & shapeflag::kRoof);
  EXPECT_TRUE(infos[fixture_shape::kWall].flags & shapeflag::kSolid);
  const auto words = gamedata::type_words(file);
  EXPECT_NE(words[fixture_shape::kPowderKeg] & (std::uint64_t{1} << 45), 0u);
}

TEST(FixtureShapes, PaletteColoursAreAllDistinct) {
  auto palette = palette::parse(fixture_palette_file());
  ASSERT_TRUE(palette);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < 256; ++i)
    colours.insert(bytes::load_u32(palette->colour(static_cast<std::uint8_t>(i))));
  EXPECT_EQ(colours.size(), 256u);
  auto archive = flex::parse(fixture_transforms_file());
  ASSERT_TRUE(archive);
  EXPECT_TRUE(palette::parse_transforms(*archive));
}

TEST(FixtureShapes, TranslucentShapesUseTheTranslucentValues) {
  auto flex = flex::parse(fixture_shape_archive());
  ASSERT_TRUE(flex);
  const ShapeArchive archive = shape::new_archive(std::move(flex).value());
  const Frame& torch = shape::get_shape(archive, fixture_shape::kTorch)->frames.at(0);
  std::size_t translucent = 0;
  for (std::size_t i = 0; i < torch.pixels.size(); ++i)
    translucent += torch.mask[i] && torch.pixels[i] >= 8 && torch.pixels[i] <= 14;
  EXPECT_GT(translucent, 0u);
}

Bytes read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(FixtureShapes, WritesTheSameFilesEveryTime) {
  TempDir a, b;
  write_fixture_shapes(a.path());
  write_fixture_shapes(b.path());
  for (const char* name :
       {"STATIC/TQPAL.PAL", "STATIC/XFORMPAL.DAT", "STATIC/TYPEFLAG.DAT", "STATIC/TQSHAPES.FLX",
        "STATIC/TQFONTS.FLX", "STATIC/TQGUMPS.FLX", "STATIC/TQMOUSE.SHP"}) {
    auto first = gamedata::find_file(a.path(), name);
    auto second = gamedata::find_file(b.path(), name);
    ASSERT_TRUE(first && second) << name;
    EXPECT_EQ(read_all(*first), read_all(*second)) << name;
  }
  auto mouse = shape::parse(read_all(*gamedata::find_file(a.path(), "STATIC/TQMOUSE.SHP")));
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->frames.size(), 8u);
}

}  // namespace
