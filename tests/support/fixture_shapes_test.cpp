/*
 * Checks that the generated palette, shapes, fonts and mouse cursors read back through the
 * game-data parsers with the expected contents. The first four tests build their bytes in memory,
 * parse them and look at the result; the last writes whole folders and compares the files on disk.
 * The font test reduces both the drawn glyph and the pixel face to sets of cells, which
 * from_corner shifts to a common origin before they are compared. No state is shared, so the tests
 * can run in any order.
 */
#include "tests/support/fixture_shapes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "tests/support/pixel_face.hpp"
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
  // Asserted rather than expected, because the lookups below index infos by shape number.
  ASSERT_EQ(infos.size(), fixture_shape::kCount);
  for (std::size_t i = 0; i < infos.size(); ++i) EXPECT_EQ(infos[i], records[i].info) << i;
  EXPECT_EQ(infos[fixture_shape::kChest].family, family::kContainer);
  EXPECT_TRUE(family::is_egg(infos[fixture_shape::kGlobEgg].family));
  EXPECT_TRUE(infos[fixture_shape::kRoof].flags & shapeflag::kRoof);
  EXPECT_TRUE(infos[fixture_shape::kWall].flags & shapeflag::kSolid);
  const auto words = gamedata::type_words(file);
  // The constant has to be 64 bits wide: shifting a plain int by 45 places is undefined.
  EXPECT_NE(words[fixture_shape::kPowderKeg] & (std::uint64_t{1} << 45), 0u);
}

TEST(FixtureShapes, PaletteColoursAreAllDistinct) {
  auto palette = palette::parse(fixture_palette_file());
  ASSERT_TRUE(palette);
  std::set<std::uint32_t> colours;
  // Each colour is packed into one integer and the set drops duplicates, so 256 members means that
  // no two palette entries look alike and a colour leads back to a single index.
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
  // Counts only pixels that are drawn (mask set) and whose index lies in 8 to 14, both ends
  // included; one such pixel is enough.
  std::size_t translucent = 0;
  for (std::size_t i = 0; i < torch.pixels.size(); ++i)
    translucent += torch.mask[i] && torch.pixels[i] >= 8 && torch.pixels[i] <= 14;
  EXPECT_GT(translucent, 0u);
}

// Cells as (column, row), moved so that the leftmost and topmost are 0.
std::set<std::pair<std::uint32_t, std::uint32_t>> from_corner(
    const std::set<std::pair<std::uint32_t, std::uint32_t>>& cells) {
  // Starting from the largest value lets the first cell set both minima. Cells (3, 5) and (4, 7)
  // become (0, 0) and (1, 2); an empty set stays empty, as neither loop runs.
  std::uint32_t left = UINT32_MAX, top = UINT32_MAX;
  for (const auto& [x, y] : cells) left = std::min(left, x), top = std::min(top, y);
  std::set<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& [x, y] : cells) out.insert({x - left, y - top});
  return out;
}

TEST(FixtureShapes, EveryInterfaceFontDrawsThePixelFaceInItsOwnInk) {
  namespace f = fixture_font;
  struct Case {
    std::uint32_t font;
    std::uint8_t ink;
    bool bold;
    bool shadow;
  };
  // Font, ink, bold and shadow must agree with what fixture_font_archive draws. kEmpty is checked
  // on its own below, and kFilm has no row here.
  const Case cases[] = {
      {f::kSmall, f::kInk, false, true},     {f::kLarge, f::kInk, true, true},
      {f::kLabel, f::kDark, false, false},   {f::kReplyLit, f::kYellow, false, true},
      {f::kVillager, f::kCyan, false, true}, {f::kSpeech, f::kInk, false, true},
      {f::kPlaque, f::kDark, false, false},  {f::kGrave, f::kDark, false, false},
      {f::kStats, f::kDark, false, false},
  };
  auto archive = flex::parse(fixture_font_archive());
  ASSERT_TRUE(archive);
  const FontSet fonts = font::fonts_from_flex(*archive);
  ASSERT_EQ(fonts.fonts.size(), f::kCount);
  EXPECT_TRUE(font::find_font(fonts, f::kEmpty)->frames.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const Shape* shape = font::find_font(fonts, c.font);
    ASSERT_NE(shape, nullptr);
    // Printable ASCII, then the accented letters of the game's character
    // set (0x82 is e acute), the last of them the last frame.
    std::string codes;
    // The space is left out because it has no ink to compare; it is only checked for having a
    // frame.
    for (char ch = '!'; ch <= '~'; ++ch) codes += ch;
    codes += pixel_face::accented_codes();
    // Frames are indexed by character code, so a font ending at code 0x82 would have 131 frames.
    // The cast matters wherever plain char is signed, since the accented codes would otherwise be
    // negative.
    ASSERT_EQ(shape->frames.size(), static_cast<unsigned char>(codes.back()) + 1u);
    EXPECT_FALSE(shape->frames[' '].empty()) << "a space advances";
    EXPECT_NE(codes.find('\x82'), std::string::npos) << "the saves' and texts' e acute";
    for (const char ch : codes) {
      SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(ch)));
      const Frame& g = shape->frames[static_cast<unsigned char>(ch)];
      ASSERT_FALSE(g.empty());
      std::set<std::pair<std::uint32_t, std::uint32_t>> drawn, face;
      for (std::uint32_t i = 0; i < g.pixels.size(); ++i) {
        // The mask decides what is transparent, not the pixel value: the dark fonts draw with
        // index 0, so a zero pixel can be ink.
        if (g.mask[i] == 0) continue;
        if (g.pixels[i] == c.ink) {
          drawn.insert({i % g.width, i / g.width});
        } else {
          // Whatever is drawn but is not ink must be the edge colour, and only in a font that has
          // a shadow.
          EXPECT_TRUE(c.shadow && g.pixels[i] == f::kEdge) << int{g.pixels[i]};
        }
      }
      const std::string_view rows = pixel_face::glyph(ch);
      for (std::uint32_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != '#') continue;
        // The face is a string of rows laid end to end; with five columns, character 7 is cell (2,
        // 1).
        const std::uint32_t x = i % pixel_face::kColumns, y = i / pixel_face::kColumns;
        face.insert({x, y});
        // Bold repeats each cell one column to the right; the set merges the overlaps.
        if (c.bold) face.insert({x + 1, y});
      }
      // Only the shape of the ink is compared, since its place in the frame depends on the font's
      // height and shadow.
      EXPECT_EQ(from_corner(drawn), from_corner(face));
      if (ch == 'H') {  // a capital stands on the line, or on its shadow above it
        std::uint32_t lowest = 0;
        for (const auto& cell : drawn) lowest = std::max(lowest, cell.second);
        // With a shadow, ink that ends at row 7 calls for a y_offset of 8; without one the two are
        // equal.
        EXPECT_EQ(lowest + (c.shadow ? 1 : 0), static_cast<std::uint32_t>(g.y_offset));
      }
    }
  }
}

// Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
// reads as empty, so the test first asserts that both files were found.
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
  // The lookup can be dereferenced directly because the loop above has already asserted that this
  // name exists in the first folder.
  auto mouse = shape::parse(read_all(*gamedata::find_file(a.path(), "STATIC/TQMOUSE.SHP")));
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->frames.size(), 8u);
}

}  // namespace
