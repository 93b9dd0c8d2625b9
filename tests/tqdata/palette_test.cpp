/*
 * Checks how 6-bit colours become 8-bit ones and how the colour transforms, a 256-byte index table
 * and seven RGBA colours, are read from the first two entries of a flex archive. A short table is
 * replaced by the identity, while missing or short colours make the whole result none. The last
 * test sends a colour through both parts: nearest palette index first, then the table.
 */
#include "tqdata/src/palette.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/palette_writer.hpp"

namespace {

TEST(Palette, NeedsTheWholeColourTable) {
  EXPECT_EQ(palette::parse(Bytes(771, 0)).error().message, "palette too short");
  Bytes file = support::palette_file({{1, 32, 63}, {64, 0, 0}});
  file.push_back(9);  // trailing bytes are ignored
  auto p = palette::parse(file);
  ASSERT_TRUE(p);
  // 32 widens to 130 and not 32 * 4 = 128, and 63 to 255 and not 252, so the brightest input
  // reaches full brightness.
  EXPECT_EQ(p->rgba[0], 4);
  EXPECT_EQ(p->rgba[1], 130);
  EXPECT_EQ(p->rgba[2], 255);
  EXPECT_EQ(p->rgba[3], 255);
  EXPECT_EQ(p->rgba[4], 0);  // 64 keeps only bits above the low 8
  EXPECT_EQ(p->rgba[4 * 255 + 3], 255);
}

TEST(Palette, WidensAlphaByRoundedScaling) {
  // 25 * 255 / 63 is 101.19, rounded to 101. Values above 63 are capped at 255 here, unlike the
  // colour value 64 above, which comes out as 0.
  EXPECT_EQ(palette::widen_alpha(25), 101);
  EXPECT_EQ(palette::widen_alpha(63), 255);
  EXPECT_EQ(palette::widen_alpha(200), 255);
  EXPECT_EQ(palette::widen_alpha(0), 0);
}

// The first three rows are the ones checked: alpha 25 tests the scaling, 63 the top of the range
// and 200 the cap.
const std::array<support::Rgba6, 7> kColours = {{{1, 2, 3, 25},
                                                 {63, 0, 0, 63},
                                                 {0, 63, 0, 200},
                                                 {0, 0, 0, 0},
                                                 {10, 10, 10, 10},
                                                 {20, 20, 20, 20},
                                                 {32, 32, 32, 32}}};

std::optional<ColourTransforms> transforms_of(const Bytes& file) {
  auto archive = flex::parse(file);
  EXPECT_TRUE(archive);
  return palette::parse_transforms(*archive);
}

TEST(ColourTransforms, ReadsTableAndTranslucentColours) {
  Bytes table(256);
  // A reversed table cannot be mistaken for the identity fallback, which would give 0 at index 0.
  for (std::size_t i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
  const auto t = transforms_of(support::transforms_file(table, kColours));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->table[0], 255);
  EXPECT_EQ(t->colours[0], (std::array<std::uint8_t, 4>{4, 8, 12, 101}));
  EXPECT_EQ(t->colours[2][3], 255);
}

TEST(ColourTransforms, ShortTableFallsBackToIdentityButKeepsColours) {
  const auto t = transforms_of(support::transforms_file(Bytes(255, 9), kColours));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->table[200], 200);
  EXPECT_EQ(t->colours[1], (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(ColourTransforms, UnusableFilesGiveNone) {
  support::FlexWriter one;
  one.add(Bytes(256, 0));
  EXPECT_FALSE(transforms_of(one.build()));
  support::FlexWriter short_colours;
  short_colours.add(Bytes(256, 0));
  // Seven colours of four bytes need 28, so this entry is one byte short.
  short_colours.add(Bytes(27, 0));
  EXPECT_FALSE(transforms_of(short_colours.build()));
  const auto builtin = palette::builtin_transforms();
  EXPECT_EQ(builtin.table[77], 77);
  EXPECT_EQ(builtin.colours[6], (std::array<std::uint8_t, 4>{0, 0, 121, 134}));
}

TEST(ColourTransforms, RemapTakesTheFirstNearestColourThroughTheTable) {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) p.rgba[4 * i] = 200;  // all far away
  p.rgba[4 * 3] = 10;
  p.rgba[4 * 7] = 30;
  p.rgba[4 * 9 + 1] = 77;
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  // The table maps the index that was found, not the colour, so the result is colour 9: red 200 in
  // the low byte, green 77 in the next, and no alpha.
  table[3] = 9;
  // 20 is equally near 10 (index 3) and 30 (index 7): index 3 wins, mapped to 9.
  EXPECT_EQ(palette::remap_nearest(table, p, 20), 200u | (77u << 8));
  table[3] = 3;
  // Green 5 and blue 6 add the same distance to both candidates, so the tie stays and index 3
  // still wins.
  EXPECT_EQ(palette::remap_nearest(table, p, 20 | (5u << 8) | (6u << 16)), 10u);
}

}  // namespace
