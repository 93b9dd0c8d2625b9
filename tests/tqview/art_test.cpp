// The menu art: loading the gumps and their page table, the menus' fonts,
// and drawing a gump frame through the art's sprite cache.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/canvas_board.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace {

using support::Compression;
using support::FlexWriter;
using support::FramePicture;
using support::ShapeWriter;

// Palette index i is (i, 255 − i, 7, 255), so a drawn pixel names its index.
Palette test_palette() {
  Palette p;
  for (std::size_t i = 0; i < 256; ++i) {
    p.rgba[i * 4] = static_cast<std::uint8_t>(i);
    p.rgba[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
    p.rgba[i * 4 + 2] = 7;
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

// Gump 0: 4 × 3 of index 10 with a ring of 20, hotspot (1, 2); gump 1: two
// frames, the first empty; gump 2 absent.
Bytes gump_archive() {
  FlexWriter flex;
  // In a 4 × 3 frame only (1, 1) and (2, 1) do not touch the edge, so overwriting those two leaves
  // a ring one pixel wide.
  FramePicture ringed = FramePicture::solid(4, 3, 20);
  ringed.set(1, 1, 10);
  ringed.set(2, 1, 10);
  ringed.x_offset = 1;
  ringed.y_offset = 2;
  ShapeWriter one;
  // The two drawable frames use different compressions, so drawing both in the sprite test decodes
  // runs as well as literals.
  one.add(ringed, Compression::Runs);
  flex.add(one.build());
  ShapeWriter two;
  two.add_empty();
  two.add(FramePicture::solid(2, 2, 30), Compression::Literal);
  flex.add(two.build());
  return flex.build();
}

// Writes each row as four 16-bit values, low byte first, eight bytes a row: −4 becomes FC FF. The
// tail adds filler bytes, and fewer than eight of them stand for an incomplete last row.
Bytes page_table(const std::vector<std::array<std::int16_t, 4>>& rows, std::size_t tail = 0) {
  Bytes out;
  for (const auto& row : rows) {
    for (const std::int16_t v : row) {
      out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
  }
  out.insert(out.end(), tail, 0x7F);
  return out;
}

// The result is dereferenced directly, so gump_archive() has to stay loadable. The TempDir ends
// with this call, while the tests go on drawing from the art, so its frames must not depend on the
// folder.
MenuArt loaded_art() {
  support::TempDir dir;
  support::write_file(dir / "static/tqgumps.flx", gump_archive());
  return *art::load(dir.path(), test_palette());
}

using Overlay = support::CanvasBoard;

}  // namespace

TEST(MenuArtLoad, NeedsTheGumpArchiveAndFindsItInAnyCase) {
  support::TempDir none;
  EXPECT_FALSE(art::load(none.path(), test_palette()));
  support::TempDir broken;
  support::write_file(broken / "STATIC/TQGUMPS.FLX", std::string_view("not an archive"));
  EXPECT_FALSE(art::load(broken.path(), test_palette()));
  support::TempDir good;
  // The name is spelt differently in each place these tests write it (lower case in loaded_art(),
  // capitals below, mixed here), which is what exercises the search in any case.
  support::write_file(good / "Static/TqGumps.Flx", gump_archive());
  const auto art = art::load(good.path(), test_palette());
  ASSERT_TRUE(art);
  EXPECT_EQ(art->scale, 1);
  EXPECT_FALSE(art->smooth);
  EXPECT_TRUE(art->page_table.empty());  // no GUMPAGE.DAT
}

TEST(MenuArtLoad, ReadsThePageTableAsCornersIntoAreas) {
  support::TempDir dir;
  support::write_file(dir / "STATIC/TQGUMPS.FLX", gump_archive());
  // The rows hold left, top, right and bottom: 50 − 10 = 40 and 80 − 20 = 60 give the first size,
  // 6 − (−4) = 10 and 0 − (−2) = 2 the second. The negative corners need the values read as
  // signed, and the 7 filler bytes must not become a third area.
  support::write_file(dir / "STATIC/gumpage.dat",
                      page_table({{10, 20, 50, 80}, {-4, -2, 6, 0}}, 7));
  const auto art = art::load(dir.path(), test_palette());
  ASSERT_TRUE(art);
  EXPECT_EQ(art->page_table, (std::vector<GumpArea>{{10, 20, 40, 60}, {-4, -2, 10, 2}}));
  EXPECT_TRUE(art::read_page_table(page_table({}, 7)).empty());
}

TEST(MenuArtLoad, FontsNeedTheirArchiveAndTakeTheDiaryFrameFromTheLanguage) {
  support::TempDir none;
  EXPECT_FALSE(art::load_fonts(none.path(), test_palette()));
  for (const auto& [letter, frame] : {std::pair{'E', 0}, std::pair{'F', 1}, std::pair{'G', 2}}) {
    support::TempDir dir;
    // An archive without entries is enough for load_fonts to succeed; only its absence makes it
    // fail.
    support::write_file(dir / "STATIC/TQFONTS.FLX", FlexWriter{}.build());
    // The content is a single letter, so the diary frame can come only from the first letter of
    // the file name.
    support::write_file(dir / fmt::format("USECODE/{}USECODE.FLX", letter), std::string_view("x"));
    const auto fonts = art::load_fonts(dir.path(), test_palette());
    ASSERT_TRUE(fonts) << letter;
    EXPECT_EQ(fonts->diary_frame, frame) << letter;
    EXPECT_EQ(fonts->data_folder, dir.path());
  }
}

TEST(MenuArtDraw, PlacesTheFrameByItsHotspotAtTheScale) {
  MenuArt art = loaded_art();
  art::set_look(art, 2, false);
  Overlay o(20, 20);
  // Hotspot (1, 2): the frame's corner lands at (4, 3), scaled to (8, 6).
  EXPECT_EQ(art::draw_shape(art, o.canvas, 0, 0, 5, 5, 1, false), (ScreenRect{4, 3, 4, 3}));
  EXPECT_EQ(o.at(8, 6)[0], 20);  // the ring, a 2 × 2 block a pixel
  EXPECT_EQ(o.at(9, 7)[0], 20);
  EXPECT_EQ(o.at(10, 8)[0], 10);  // the inside
  EXPECT_EQ(o.at(15, 11)[0], 20);
  // Channel 3 is alpha. Every palette entry has 255 there, so 0 means that the pixel was not
  // drawn.
  EXPECT_EQ(o.at(7, 6)[3], 0);   // nothing left of it
  EXPECT_EQ(o.at(16, 6)[3], 0);  // nor right of it
}

TEST(MenuArtDraw, ZoomEnlargesAndClearBorderDropsTheRing) {
  MenuArt art = loaded_art();
  Overlay o(20, 20);
  // Zoom 2 at scale 1: the hotspot doubles too.
  EXPECT_EQ(art::draw_shape(art, o.canvas, 0, 0, 5, 5, 2, true), (ScreenRect{3, 1, 8, 6}));
  EXPECT_EQ(o.at(3, 1)[3], 0);  // the ring is gone
  // Each frame pixel is a 2 × 2 block here, so (4, 2) is the last pixel of the ring's corner and
  // (5, 3) the first of the inside.
  EXPECT_EQ(o.at(4, 2)[3], 0);
  EXPECT_EQ(o.at(5, 3)[0], 10);  // the inside stays
  EXPECT_EQ(o.at(5, 3)[3], 255);
  // Zoom 0 counts as 1.
  Overlay p(20, 20);
  EXPECT_EQ(art::draw_shape(art, p.canvas, 0, 0, 5, 5, 0, false), (ScreenRect{4, 3, 4, 3}));
}

TEST(MenuArtDraw, AMissingFrameDrawsNothingAtTheGivenPoint) {
  MenuArt art = loaded_art();
  Overlay o(8, 8);
  // In order: an empty frame, a frame number past the gump's last, an absent gump, and a number
  // far beyond the archive.
  const struct { std::uint32_t shape, frame; } missing[] = {{1, 0}, {1, 5}, {2, 0}, {900, 0}};
  for (const auto& m : missing) {
    EXPECT_EQ(art::draw_shape(art, o.canvas, m.shape, m.frame, 3, 4, 1, false),
              (ScreenRect{3, 4, 0, 0}));
  }
  // Counts bytes, four to a pixel, so even a changed alpha would show.
  EXPECT_EQ(std::count(o.pixels.begin(), o.pixels.end(), 0), 8 * 8 * 4);
  EXPECT_FALSE(art::frame_size(art, 1, 0));
  EXPECT_EQ(art::frame_size(art, 1, 1)->width, 2U);
}

TEST(MenuArtDraw, AChangeOfScaleOrSmoothingRemakesTheSprites) {
  MenuArt art = loaded_art();
  Overlay o(40, 40);
  art::draw_shape(art, o.canvas, 0, 0, 5, 5, 1, false);
  // Another shape drawn with the border cleared makes a second cache entry.
  art::draw_shape(art, o.canvas, 1, 1, 5, 5, 1, true);
  EXPECT_EQ(art.sprites.size(), 2U);
  // Setting the same look again must keep the sprites, or a caller that repeats it would lose the
  // cache each time.
  art::set_look(art, 1, false);  // no change
  EXPECT_EQ(art.sprites.size(), 2U);
  art::set_look(art, 3, false);
  EXPECT_TRUE(art.sprites.empty());
  EXPECT_EQ(art::draw_shape(art, o.canvas, 0, 0, 5, 5, 1, false).w, 4);
  // Sprites are stored at the scaled size, 4 × 3 = 12 wide, although draw_shape reports 4. That is
  // why a new scale has to empty the cache.
  EXPECT_EQ(art.sprites.begin()->second->width, 12U);
  // The scale stays at 3 here, so the smoothing alone must empty the cache.
  art::set_look(art, 3, true);
  EXPECT_TRUE(art.sprites.empty());
  art::set_look(art, 0, true);  // raised to 1
  EXPECT_EQ(art.scale, 1);
}
