// The settings panel drawn: the shade's blend, the regions of a drawing in
// their order, the key list's window, the scroll marks, and the Video tab
// at interface scale 2 against its golden picture.

#include <gtest/gtest.h>

#include <vector>

#include "tests/tqview/golden.hpp"
#include "tests/tqview/options_fixture.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/panel/panel_draw.hpp"

namespace {

using golden::Overlay;
using golden::Pixel;
using options_test::OptionsRig;

// The source folder's tests, from the build's define where it gives one:
// a compiler cache may rewrite __FILE__.

TEST(PanelShade, BlendsByTheColoursAlpha) {
  Overlay o(8, 8, {10, 200, 255, 40});
  panel::shade_rect(o.canvas, 2, 1, 1, 2, 2, {0, 100, 255, 110});
  // (110 × c + 145 × old) / 255; alpha 110 + 40 × 145 / 255.
  EXPECT_EQ(o.at(2, 2), (Pixel{5, 156, 255, 132}));
  EXPECT_EQ(o.at(5, 5), (Pixel{5, 156, 255, 132}));
  EXPECT_EQ(o.at(6, 6), (Pixel{10, 200, 255, 40})) << "the rectangle ends at (1 + 2) × 2";
  EXPECT_EQ(o.at(1, 2), (Pixel{10, 200, 255, 40}));
  panel::shade_rect(o.canvas, 2, -5, -5, 100, 100, {1, 2, 3, 255});
  EXPECT_EQ(o.at(7, 7), (Pixel{1, 2, 3, 255})) << "clipped, and opaque replaces";
}

struct DrawRig : OptionsRig {
  DrawRig() { book::open_settings(a, false); }
  PanelState& p() { return *a.screens.panel; }
  Overlay draw(std::int32_t scale = 1, std::uint32_t w = 640, std::uint32_t h = 400) {
    Overlay o(w * scale, h * scale);
    panel::draw(p(), o.canvas, scale, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    return o;
  }
};

// Made in the order body, close, tabs, then each row with its two arrows;
// kept the other way round, so that an arrow is found before its row.
TEST(PanelRegions, AreKeptTopmostFirst) {
  DrawRig rig;
  rig.draw();
  const auto& r = rig.p().regions;
  ASSERT_EQ(r.size(), 1u + 1u + 5u + 8u * 3u);
  EXPECT_EQ(r.front(), (PanelRegion{463, 230, 16, 14, PanelRegionKind::Row, 1, 7}));
  EXPECT_EQ(r[1], (PanelRegion{373, 230, 18, 14, PanelRegionKind::Row, -1, 7}));
  EXPECT_EQ(r[2], (PanelRegion{161, 230, 318, 14, PanelRegionKind::Row, 0, 7}));
  EXPECT_EQ(r[24], (PanelRegion{411, 105, 60, 15, PanelRegionKind::Tab, 0, 4}));
  EXPECT_EQ(r[29], (PanelRegion{467, 86, 14, 14, PanelRegionKind::Close, 0, 0}));
  EXPECT_EQ(r.back(), (PanelRegion{155, 82, 330, 236, PanelRegionKind::Body, 0, 0}));
}

TEST(PanelRegions, ASmallWindowKeepsTheSelectionInSight) {
  DrawRig rig;
  rig.p().selection = 7;
  rig.draw(1, 200, 100);  // 92 high: (92 − 60) / 15 = 2 rows
  EXPECT_EQ(rig.p().first_visible, 6u);
  rig.p().selection = 2;
  rig.draw(1, 200, 100);
  EXPECT_EQ(rig.p().first_visible, 2u);
  rig.p().selection = 99;
  rig.draw(1, 200, 100);
  EXPECT_EQ(rig.p().selection, 7u) << "cut to the last row";
}

TEST(PanelKeyList, ShowsFourteenLinesFromForty) {
  DrawRig rig;
  panel::go_to_tab(rig.p(), kKeysTab);
  rig.p().selection = 50;
  rig.draw();
  EXPECT_EQ(rig.p().selection, 40u);
  EXPECT_EQ(rig.p().first_visible, 40u);
  for (const PanelRegion& r : rig.p().regions) EXPECT_NE(r.kind, PanelRegionKind::Row);
}

// At scale 2 the marks are 6 texel rows high, centred on x (155 + 320) × 2.
TEST(PanelScrollMarks, ShowWhereLinesAreHidden) {
  const Pixel mark{150, 144, 136, 255};
  DrawRig rig;
  panel::go_to_tab(rig.p(), 3);
  book::build_rows(rig.a);
  ASSERT_EQ(rig.p().rows.size(), 12u);
  Overlay o = rig.draw(2);
  EXPECT_EQ(o.at(950, 600), mark) << "the down mark's widest row: 11 texels";
  EXPECT_EQ(o.at(945, 600), mark);
  EXPECT_NE(o.at(944, 600), mark);
  EXPECT_EQ(o.at(950, 605), mark) << "its tip";
  EXPECT_NE(o.at(951, 605), mark);
  EXPECT_NE(o.at(950, 242), mark) << "no up mark on the first row";
  rig.p().selection = 11;
  o = rig.draw(2);
  EXPECT_EQ(o.at(950, 242), mark) << "the up mark's tip";
  EXPECT_NE(o.at(951, 242), mark);
  EXPECT_EQ(o.at(945, 247), mark);
  EXPECT_NE(o.at(950, 600), mark) << "the last row shown: nothing below";
}

// The Video tab at interface scale 2 with its second row chosen, pixel for
// pixel. After a reviewed change, TQ_UPDATE_GOLDEN=1 writes it anew.
TEST(PanelGolden, TheVideoTabAtScaleTwo) {
  DrawRig rig;
  rig.p().selection = 1;
  const Overlay o = rig.draw(2, 340, 244);
  golden::expect_matches(o, "options_video_scale2.png");
}

}  // namespace
