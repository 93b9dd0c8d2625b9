// Drawing the item windows: the bars, a paperdoll's statistics and button,
// and the demo game's chest opened by a double click with its key at its
// place in the window.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fixture_shapes.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tests/tqview/golden.hpp"
#include "tests/tqview/gumps_fixture.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/items/wear.hpp"
#include "tqview/src/app/overlay.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/screens/gump_screen.hpp"
#include "tqview/src/ui/windows/gump_draw.hpp"
#include "tqview/src/ui/windows/gump_items.hpp"

namespace {

using namespace gumps_test;

using Picture = golden::Overlay;

// The alpha is fixed at 255, so a pixel equals this value when it was painted fully opaque in that
// palette colour.
std::array<std::uint8_t, 4> colour(const Palette& p, std::uint8_t index) {
  const std::uint8_t* c = p.colour(index);
  return {c[0], c[1], c[2], 255};
}

// The bars window at (5, 2), drawn at scale 2: each bar stands on canvas row
// 2 × 42 and is 2 × height rows tall.
TEST(GumpBars, EachBarRisesInProportionToItsMaximumAndNeverPastIt) {
  MenuArt art = window_art();
  const Palette palette = fixture_palette();
  struct Case {
    std::int32_t hits, hits_max, mana, mana_max, hits_height, mana_height;
  };
  // The last two columns are the expected heights before scaling, out of a full 28 rows. Mana 7 of
  // 9 gives 28 x 7 / 9 = 21.8, cut to 21; hits 50 of 20 stop at 28; a maximum of 0 or a negative
  // value gives no bar.
  const Case cases[] = {
      {10, 20, 7, 9, 14, 21}, {50, 20, 9, 9, 28, 28}, {10, 0, -5, 9, 0, 0}, {-1, 20, 0, 9, 0, 0}};
  for (const Case& c : cases) {
    GumpList list;
    list.bars_shown = true;
    list.bars_x = 5;
    list.bars_y = 2;
    Picture pic(100, 100);
    gumps::draw_bars(list, pic.canvas, art, palette, 2, c.hits, c.hits_max, c.mana, c.mana_max);
    // Counts the canvas rows of one column that have the colour, then halves them because the bars
    // are drawn at scale 2.
    const auto height = [&](std::int32_t column, std::uint8_t index) {
      std::int32_t rows = 0;
      for (std::int32_t y = 0; y < 100; ++y) rows += pic.at(column, y) == colour(palette, index);
      return rows / 2;
    };
    // Each bar is probed in three canvas columns with different palette colours, so its shading is
    // checked along with its height.
    for (const auto& [x, index] : {std::pair{34, 41}, {39, 39}, {42, 37}})
      EXPECT_EQ(height(x, static_cast<std::uint8_t>(index)), c.hits_height) << c.hits;
    for (const auto& [x, index] : {std::pair{62, 138}, {67, 139}, {70, 141}})
      EXPECT_EQ(height(x, static_cast<std::uint8_t>(index)), c.mana_height) << c.mana;
    if (c.hits_height > 0) {
      // Row 84 = 2 x 42 is the first one under the bar, so row 83 is its lowest painted row.
      EXPECT_EQ(pic.at(34, 83), colour(palette, 41)) << "the bar stands on row 2 x 42";
      EXPECT_NE(pic.at(34, 84), colour(palette, 41));
    }
  }
  // A default list has bars_shown off. The pixel probed is one that a bar of 10 out of 20 would
  // have coloured, and it must stay fully transparent.
  GumpList hidden;
  Picture pic(100, 100);
  gumps::draw_bars(hidden, pic.canvas, art, palette, 2, 10, 20, 5, 9);
  EXPECT_EQ(pic.at(34, 83), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

struct DemoWindows : ::testing::Test {
  // The art is read from the demo game's own folder with the palette of the loaded game, so the
  // colours expected in these tests come from that same palette.
  DemoWindows() { a.screens.menu_art = art::load(d.dir.path(), d.game().data->palette); }
  // Sends two full clicks on the item, the second one 200 ms after the first by the test's clock.
  // The scripts must then run before the events are taken, as the window opens when the interface
  // handles the events they leave behind.
  void use(ItemNumber item) {
    d.aim_at(item);
    for (int i = 0; i < 2; ++i) {
      d.send(shell::event::Button{shell::event::MouseButton::Left, true});
      d.send(shell::event::Button{shell::event::MouseButton::Left, false});
      d.clock->advance_ms(200);
    }
    game::run_scripts(d.game());
    for (GameEvent& e : game::take_events(d.game())) ui::handle_event(a, std::move(e));
  }
  // The overlay as the frame loop paints it at one pixel a cell.
  Picture overlay() {
    // A 1280 x 800 frame at interface scale 2 has 640 x 400 interface pixels, the size of the
    // picture below.
    draw::paint_overlay(a, draw::FrameView{1280, 800, 2}, 1, draw::overlay_needed(a));
    Picture pic(640, 400);
    // std::copy does not check the target, so the painted overlay must hold no more than 640 x 400
    // x 4 = 1,024,000 bytes.
    std::copy(a.frame.overlay_pixels.begin(), a.frame.overlay_pixels.end(), pic.pixels.begin());
    return pic;
  }

  // The app must be declared before the reference, which is bound to a member of it.
  demo_test::DemoApp d;
  App& a = d.a;
};

TEST_F(DemoWindows, TheChestBesideTheStartOpensOnADoubleClickWithItsKeyAtItsCell) {
  ASSERT_TRUE(a.screens.menu_art);
  ASSERT_FALSE(a.screens.menu_art->page_table.empty()) << "the fixture writes GUMPAGE.DAT";
  const auto chest = d.find(support::fixture_shape::kChest, 700, 700);
  ASSERT_TRUE(chest);
  use(*chest);
  ASSERT_EQ(a.screens.gumps.windows.size(), 1u);
  // 640 x 400 interface pixels: the cascade's first place.
  EXPECT_EQ(a.screens.gumps.windows[0], (GumpRecord{220, 125, kContainer, *chest}));
  const Game& g = d.game();
  // The last argument asks for the player's view, which leaves out items shown just in the editor
  // view.
  const auto inside = gumps::items(kContainer, *chest, *g.world_data, g.world, false);
  ASSERT_EQ(inside.size(), 1u);
  const ItemNumber key = inside[0];
  const auto at =
      gumps::find_item(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, key);
  ASSERT_TRUE(at);
  // The key came from the chest's own list, so a stored record is expected and dereferenced
  // directly.
  const StoredItem stored = *world::stored_record(g.world, key);
  EXPECT_EQ(*at, (GumpPoint{220 + fw::kAreaX + stored.x, 125 + fw::kAreaY + stored.y}));

  const auto rect =
      gumps::item_screen_pos(a.screens.gumps, *g.world_data, *a.screens.menu_art, g.world, key);
  ASSERT_TRUE(rect);
  const Picture pic = overlay();
  const auto fill = colour(g.data->palette, fw::kContainerFill);
  // The window covers x 220 to 339 and y 125 to 214. The two probes lie a little inside its near
  // corner and one pixel inside its far corner.
  EXPECT_EQ(pic.at(225, 130), fill);
  EXPECT_EQ(pic.at(220 + 119 - 1, 125 + 89 - 1), fill);
  // Counts the pixels in the key's rectangle that are not the window's fill. Any such pixel shows
  // that something was painted there, without tying the test to the key's picture.
  std::int32_t inked = 0;
  for (std::int32_t y = rect->y; y < rect->y + rect->h; ++y) {
    for (std::int32_t x = rect->x; x < rect->x + rect->w; ++x) inked += pic.at(x, y) != fill;
  }
  EXPECT_GT(inked, 0) << "the key is drawn over the window";
  // The pixel just left of the rectangle still has the fill, so the drawing does not start too
  // early.
  EXPECT_EQ(pic.at(rect->x - 1, rect->y), fill);

  // Using the chest again raises its window: the list never holds two.
  use(*chest);
  EXPECT_EQ(a.screens.gumps.windows.size(), 1u);
}

// The I key uses the Avatar's bag, whose script opens its window as a real
// game's does: the demo would otherwise show nothing for the key.
TEST_F(DemoWindows, TheBackpackKeyOpensTheAvatarsBagInItsWindow) {
  const auto bag = items::avatar_has_backpack(d.game());
  ASSERT_TRUE(bag) << "the demo game's Avatar wears a bag";
  // The key press alone does not fill the list: as after a double click, the scripts run first and
  // their events are handed to the interface.
  d.key(app::KeyCode::KeyI);
  d.key(app::KeyCode::KeyI, false);
  game::run_scripts(d.game());
  for (GameEvent& e : game::take_events(d.game())) ui::handle_event(a, std::move(e));
  ASSERT_EQ(a.screens.gumps.windows.size(), 1u);
  EXPECT_EQ(a.screens.gumps.windows[0].shape, kContainer);
  EXPECT_EQ(a.screens.gumps.windows[0].item, *bag);
  EXPECT_EQ(overlay().at(a.screens.gumps.windows[0].x + 5, a.screens.gumps.windows[0].y + 5),
            colour(d.game().data->palette, fw::kContainerFill));
}

TEST_F(DemoWindows, TheAvatarsPaperdollShowsItsStatisticsAndItsButton) {
  // The statistics need fonts, so the text layer is replaced by one built from the fixture's font
  // archive before anything is painted.
  a.services.text =
      ui::new_layer(font::fonts_from_flex(*flex::parse(support::fixture_font_archive())));
  // The record is pushed by hand for item 1 at (100, 100), so no script or placing rule affects
  // the coordinates below.
  a.screens.gumps.windows.push_back({100, 100, kPaperdoll, 1});
  const Picture up = overlay();
  const auto fill = colour(d.game().data->palette, fw::kPaperdollFill);
  // The button starts at (81, 84) in the window; the probe lies 5 pixels inside it, clear of its
  // edge.
  const auto button = [&](const Picture& p) { return p.at(100 + 81 + 5, 100 + 84 + 5); };
  EXPECT_EQ(button(up), colour(d.game().data->palette, 180));
  // The labels end at x + 122 on rows centred on y + 23 + 9m: the first
  // one's rightmost ink lies where its picture's does.
  const auto label = font::render_text(a.services.text->fonts, 0, {"STR"}, d.game().data->palette);
  ASSERT_TRUE(label);
  // Finds the last column of the label with any alpha. A rendered text can have empty columns at
  // its right, so its width alone does not tell where the ink ends.
  std::int32_t ink = -1;
  for (std::uint32_t y = 0; y < label->height; ++y) {
    for (std::uint32_t x = 0; x < label->width; ++x) {
      if (label->pixels[(std::size_t{y} * label->width + x) * 4 + 3] != 0)
        ink = std::max(ink, static_cast<std::int32_t>(x));
    }
  }
  ASSERT_GE(ink, 0);
  std::int32_t right = 0;
  // Rows 119 to 127 are the nine rows centred on 123 = 100 + 23, the first label's line. The next
  // label is centred nine rows lower and stays out of the scan.
  for (std::int32_t y = 100 + 19; y < 100 + 28; ++y) {
    for (std::int32_t x = 100 + 90; x < 100 + 130; ++x)
      if (up.at(x, y) != fill) right = std::max(right, x);
  }
  // A label 20 wide with its last ink in column 18 would start at 222 - 20 = 202 and end its ink
  // at 220.
  EXPECT_EQ(right, 100 + 122 - static_cast<std::int32_t>(label->width) + ink);
  // Setting the flag directly stands for a held button; the next painting must take the pressed
  // picture, whose fill is palette index 190 instead of 180.
  a.pointer.clicks.paperdoll_button_down = true;
  EXPECT_EQ(button(overlay()), colour(d.game().data->palette, 190));
}

}  // namespace
