/*
 * Checks which items the painter lists for a view, and in what order, on small worlds that each
 * test builds from one shared set of shapes. Both `visible` overloads end in the same two steps:
 * rectangles are brought up to date, then the visible items are asked for and turned from record
 * indices into item numbers. One overload makes a new painter for each call. The other keeps the
 * caller's painter, so a test can see what it carries from one view to the next, such as its roof
 * map. The last test needs no world and compares the packed sort key with a plain tuple.
 */
#include "tqrender/src/visibility.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>

#include "tests/support/world_builder.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kPlain = 10;  // 1 x 1 cells, 8 units high
constexpr std::uint32_t kFlat = 11;
constexpr std::uint32_t kRoof = 20;  // 8 x 8 cells, flat, in the roof map
constexpr std::uint32_t kHiddenRoof = 21;
constexpr std::uint32_t kCutRoof = 22;  // stays drawn above the cut-away
constexpr std::uint32_t kEgg = 30;
constexpr std::uint32_t kSolidOnly = 31;
constexpr std::uint32_t kBlank = 32;  // its only frame is empty
constexpr std::uint32_t kHidden = 33;
constexpr std::uint32_t kCutVisible = 34;
constexpr std::uint32_t kLarge = 35;  // a 300 x 300 frame

constexpr std::uint16_t kRoofFlags = shapeflag::kRoofMap | shapeflag::kBit4;
// Reaches from -4000 to 4000 on both screen axes, so an item at (400, 0, 0), drawn at screen (100,
// 50), lies well inside. Tests that are not about the view rectangle use it by default.
const ScreenRect kWide{-4000, -4000, 8000, 8000};

support::WorldBuilder builder() {
  support::WorldBuilder b;
  b.shape(kPlain, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(kFlat, {.x_size = 1, .y_size = 1});
  b.shape(kRoof, {.flags = kRoofFlags, .x_size = 8, .y_size = 8});
  // The flag `shapeflag::kRoof` is what makes a shape need the `show_hidden` option; covering
  // items comes from `kRoofFlags`. This shape has both, while `kHidden` below has the first alone.
  b.shape(kHiddenRoof, {.flags = kRoofFlags | shapeflag::kRoof, .x_size = 8, .y_size = 8});
  b.shape(kCutRoof, {.flags = kRoofFlags | shapeflag::kBit8, .x_size = 8, .y_size = 8});
  b.shape(kEgg, {.family = 4});
  b.shape(kSolidOnly, {.flags = shapeflag::kIgnoredUnlessSolid});
  b.shape(kBlank, {}, {0});
  b.shape(kHidden, {.flags = shapeflag::kRoof});
  b.shape(kCutVisible, {.flags = shapeflag::kBit8, .z_size = 1});
  b.shape_frames(kLarge, {}, {support::FramePicture::solid(300, 300, 3)});
  return b;
}

using support::stored_at;

// The order of the result is the painter's own, so callers can check sorting as well as
// membership. The rectangles must be updated first, with the same view, because tests change the
// world between two calls on one painter.
Numbers visible(support::WorldBuilder& b, Painter& p, const PaintOptions& options = {},
                const ScreenRect& view = kWide) {
  painter::update_rects(p, b.data(), b.world(), view);
  Numbers out;
  for (const std::uint32_t i : painter::visible_items(p, b.data(), b.world(), view, options)) {
    out.push_back(b.world().numbers()[i]);
  }
  return out;
}

// Starts from an empty painter, so nothing filed for an earlier view can affect the answer.
Numbers visible(support::WorldBuilder& b, const PaintOptions& options = {},
                const ScreenRect& view = kWide) {
  Painter p = painter::make();
  return visible(b, p, options, view);
}

enum class Make { Plain, Removed, OffMap, Avatar };

struct LiveCase {
  // Printed when a check fails, since the other fields do not tell the cases apart at a glance.
  const char* what;
  Make make;
  StoredItem item;
  bool shown;
  bool shown_in_editor;
};

class Liveness : public ::testing::TestWithParam<LiveCase> {};

// Each item is looked at twice, as in play and as in the editor, each time by a new painter. The
// world holds nothing else, so the expected list is either that one number or empty.
TEST_P(Liveness, DecidesWhichItemsAreDrawn) {
  const LiveCase& c = GetParam();
  auto b = builder();
  ItemNumber n = 0;
  if (c.make == Make::Avatar) {
    // The Avatar is inserted under its fixed number, with `npc` set to match, instead of taking
    // the number that `add` hands out. The case with `kNoVolume` relies on this: the same flag
    // hides a plain item in play but not the Avatar.
    StoredItem s = c.item;
    s.npc = kAvatar;
    world::insert_item(b.world(), b.data(), s, kAvatar, true);
    n = kAvatar;
  } else {
    n = b.add(c.item, c.make != Make::OffMap);
    // The item is added on the map first and then taken away, so this case differs from `OffMap`,
    // where it is never put on the map.
    if (c.make == Make::Removed) world::remove_item(b.world(), n);
  }
  EXPECT_EQ(visible(b), c.shown ? Numbers{n} : Numbers{}) << c.what;
  EXPECT_EQ(visible(b, {.editor = true}), c.shown_in_editor ? Numbers{n} : Numbers{}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Painter, Liveness,
    ::testing::Values(
        LiveCase{"plain item", Make::Plain, stored_at(kPlain, 400, 0), true, true},
        // Without a picture it has no rectangle, which meets no view.
        LiveCase{"no picture", Make::Plain, stored_at(kBlank, 400, 0), false, false},
        LiveCase{"egg", Make::Plain, stored_at(kEgg, 400, 0), false, true},
        LiveCase{"flag bit 12", Make::Plain, stored_at(kSolidOnly, 400, 0), false, true},
        LiveCase{"invisible", Make::Plain, stored_at(kPlain, 400, 0, 0, itemflag::kNoVolume), false,
                 true},
        LiveCase{"invisible Avatar", Make::Avatar,
                 stored_at(kPlain, 400, 0, 0, itemflag::kNoVolume), true, true},
        LiveCase{"Avatar", Make::Avatar, stored_at(kPlain, 400, 0), true, true},
        LiveCase{"off the map", Make::OffMap, stored_at(kPlain, 400, 0), false, false},
        LiveCase{"removed", Make::Removed, stored_at(kPlain, 400, 0), false, false}));

struct OverlapCase {
  ScreenRect view;
  bool shown;
};

class StrictOverlap : public ::testing::TestWithParam<OverlapCase> {};

// The item's rectangle is (100, 50, 8, 1).
TEST_P(StrictOverlap, TouchingEdgesDoNotCount) {
  auto b = builder();
  const ItemNumber n = b.add(kPlain, 400, 0);
  EXPECT_EQ(visible(b, {}, GetParam().view), GetParam().shown ? Numbers{n} : Numbers{});
}

// The item covers x from 100 up to but not including 108, and y from 50 up to 51. A view starting
// at x = 108 only touches it, while one starting at 107 shares a single column and counts. In the
// same way a view ending at x = 100 misses and one ending at 101 hits. The last view lies within
// the item's edges but has no area, so it shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Painter, StrictOverlap,
    ::testing::Values(OverlapCase{{108, 0, 100, 100}, false}, OverlapCase{{107, 0, 100, 100}, true},
                      OverlapCase{{0, 0, 100, 100}, false}, OverlapCase{{0, 0, 101, 100}, true},
                      OverlapCase{{0, 51, 200, 100}, false}, OverlapCase{{0, 0, 200, 50}, false},
                      OverlapCase{{103, 50, 1, 1}, true}, OverlapCase{{103, 50, 0, 0}, false}));

// An item without a picture has the all-zero rectangle. A view strictly
// around screen (0, 0) must not count it, or a painter that filed it anew
// and one that took it as a change would list different items.
TEST(Painter, AnItemWithoutARectangleIsInNoViewOfAFreshOrALongLivedPainter) {
  auto b = builder();
  const ItemNumber plain = b.add(kPlain, 400, 0);
  // This painter has already listed a view when the blank item is added, so it meets that item as
  // a change. The fresh painters in the loop file both items at once.
  Painter lived = painter::make();
  ASSERT_THAT(visible(b, lived, {.editor = true}), ElementsAre(plain));
  b.add(kBlank, 8, 8);
  for (const ScreenRect& view : {kWide, ScreenRect{-1, -1, 2, 2}}) {
    const Numbers fresh = visible(b, {.editor = true}, view);
    EXPECT_EQ(fresh, visible(b, lived, {.editor = true}, view));
    EXPECT_EQ(fresh, view == kWide ? Numbers{plain} : Numbers{});
  }
}

// The editor option does not imply this one: it brings back eggs and invisible items, but a shape
// hidden by its flag stays hidden until `show_hidden` is set.
TEST(Painter, HiddenShapesNeedTheShowHiddenOption) {
  auto b = builder();
  const ItemNumber n = b.add(kHidden, 400, 0);
  EXPECT_THAT(visible(b), IsEmpty());
  EXPECT_THAT(visible(b, {.editor = true}), IsEmpty());
  EXPECT_THAT(visible(b, {.show_hidden = true}), ElementsAre(n));
}

struct CutCase {
  std::uint32_t shape;
  std::int32_t z;
  // Empty means no cut at all, which differs from a cut at z = 0.
  std::optional<std::int32_t> cut_away;
  bool shown;
};

class CutAway : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutAway, DropsItemsAboveTheCutUnlessTheirShapeStays) {
  auto b = builder();
  const ItemNumber n = b.add(GetParam().shape, 400, 0, GetParam().z);
  EXPECT_EQ(visible(b, {.cut_away = GetParam().cut_away}),
            GetParam().shown ? Numbers{n} : Numbers{});
}

// Only items strictly above the cut are dropped: with a cut at 40, z = 40 stays and z = 48 goes.
// The comparison is signed, so z = -8 lies above a cut at -16 and is dropped too. The last case
// has the same heights as the third and stays because of its shape's flag.
INSTANTIATE_TEST_SUITE_P(Painter, CutAway,
                         ::testing::Values(CutCase{kPlain, 48, std::nullopt, true},
                                           CutCase{kPlain, 40, 40, true},
                                           CutCase{kPlain, 48, 40, false},
                                           CutCase{kPlain, -8, -16, false},
                                           CutCase{kCutVisible, 48, 40, true}));

// A roof at z = 40 whose cells, moved to z = 0, cover the cells 25 to 32 on
// both axes; an item at (1000, 1000, 0) touches cells 29 to 31.
struct RoofCase {
  const char* what;
  std::uint32_t roof_shape;
  std::int32_t roof_z;
  PaintOptions options;
  bool roof_shown;
  bool item_shown;
};

class RoofCulling : public ::testing::TestWithParam<RoofCase> {};

TEST_P(RoofCulling, HidesItemsEntirelyUnderARoof) {
  const RoofCase& c = GetParam();
  auto b = builder();
  const ItemNumber item = b.add(kPlain, 1000, 1000, 0);
  // Moving a point down to z = 0 shifts it by 4 units in x and y for each unit of height. At z =
  // 40 the roof is therefore placed at 1055 + 160 = 1215, and at z = 0 at 1055, so it covers the
  // same cells whatever its height.
  const std::int32_t x = 1055 + 4 * c.roof_z;
  const ItemNumber roof = b.add(c.roof_shape, x, x, c.roof_z);
  Numbers expected;
  if (c.item_shown) expected.push_back(item);
  if (c.roof_shown) expected.push_back(roof);
  // Order is left out here, because these cases are about membership.
  EXPECT_THAT(visible(b, c.options), ::testing::UnorderedElementsAreArray(expected)) << c.what;
}

// A roof hides items only when it is drawn itself. A hidden roof, or one at z = 40 over a cut at
// 20, leaves the item in view, and both cover it again once an option or a shape flag keeps them
// drawn. A roof at the item's own height hides nothing, and in the editor view both are listed.
INSTANTIATE_TEST_SUITE_P(
    Painter, RoofCulling,
    ::testing::Values(
        RoofCase{"roof above the item", kRoof, 40, {}, true, false},
        RoofCase{"roof at the item's height", kRoof, 0, {}, true, true},
        RoofCase{"hidden roof", kHiddenRoof, 40, {}, false, true},
        RoofCase{"hidden roof shown", kHiddenRoof, 40, {.show_hidden = true}, true, false},
        RoofCase{"roof above the cut-away", kRoof, 40, {.cut_away = 20}, false, true},
        RoofCase{"roof at the cut-away", kRoof, 40, {.cut_away = 40}, true, false},
        RoofCase{"roof that stays above the cut-away", kCutRoof, 40, {.cut_away = 20}, true, false},
        RoofCase{"editor view", kRoof, 40, {.editor = true}, true, true}));

// Cover has to be complete: the roof reaches cell 30 in x and the item also touches cell 31, so
// one open column is enough to keep it listed.
TEST(Painter, ItemHalfUnderARoofStaysVisible) {
  auto b = builder();
  const ItemNumber item = b.add(kPlain, 1000, 1000, 0);             // cells 29 to 31
  const ItemNumber roof = b.add(kRoof, 991 + 160, 1055 + 160, 40);  // cells 23 to 30 in x
  EXPECT_THAT(visible(b), ElementsAre(item, roof));
}

// Both roofs cover the cells 25 to 32 on both axes; the item, moved to
// z = 0, touches cells 30 to 32.
TEST(Painter, RoofBelowTheGroundHidesOnlyWhatLiesLowerStill) {
  // The item lies at z = -8. The roof at -16 is below it, so both are listed, the lower roof
  // first. The roof at -4 is above it and hides it, although both heights are negative.
  for (const std::int32_t roof_z : {-16, -4}) {
    auto b = builder();
    const ItemNumber item = b.add(kPlain, 1000, 1000, -8);
    const std::int32_t x = 1055 + 4 * roof_z;
    const ItemNumber roof = b.add(kRoof, x, x, roof_z);
    const Numbers expected = roof_z < -8 ? Numbers{roof, item} : Numbers{roof};
    EXPECT_EQ(visible(b), expected) << roof_z;
  }
}

// Follows the painter's build counter through a chain of views and world changes. Each expected
// count builds on the one before, so the steps cannot be reordered on their own.
TEST(Painter, RoofMapIsRebuiltOnlyWhenTheViewKeyChanges) {
  auto b = builder();
  const ItemNumber item = b.add(kPlain, 1000, 1000, 0);
  const ItemNumber roof = b.add(kRoof, 1215, 1215, 40);
  Painter p = painter::make();
  const auto builds_after = [&](const PaintOptions& o) {
    visible(b, p, o);
    return p.roof_map_builds;
  };
  EXPECT_EQ(builds_after({}), 1u);
  EXPECT_EQ(builds_after({}), 1u);
  EXPECT_EQ(builds_after({.show_hidden = true}), 2u);
  EXPECT_EQ(builds_after({.show_hidden = true}), 2u);
  EXPECT_EQ(builds_after({.cut_away = 100}), 3u);
  EXPECT_EQ(builds_after({.cut_away = 100}), 3u);
  // The roof at z = 40 is below both cuts, so the map would come out the same, yet a cut of 101 in
  // place of 100 is a new key and counts as a build. The editor option on the next line is no part
  // of the key.
  EXPECT_EQ(builds_after({.cut_away = 101}), 4u);
  EXPECT_EQ(builds_after({.cut_away = 101, .editor = true}), 4u);
  EXPECT_EQ(p.view_key.cut_away_z, 101);

  // Moving an item that is no roof keeps the map, while moving the roof by a single unit in x
  // discards it.
  world::set_record_of(b.world(), b.data(), item, stored_at(kPlain, 1010, 1000));
  EXPECT_EQ(builds_after({.cut_away = 101}), 4u);
  world::set_record_of(b.world(), b.data(), roof, stored_at(kRoof, 1216, 1215, 40));
  EXPECT_EQ(builds_after({.cut_away = 101}), 5u);
  // Another frame of the roof leaves the map as it is; the roof turned into
  // a shape that makes none changes it.
  world::set_frame(b.world(), b.data(), *world::index_of(b.world(), roof), 1);
  EXPECT_EQ(builds_after({.cut_away = 101}), 5u);
  world::set_record_of(b.world(), b.data(), roof, stored_at(kPlain, 1216, 1215, 40));
  EXPECT_EQ(builds_after({.cut_away = 101}), 6u);
  EXPECT_THAT(visible(b, p, {.cut_away = 101}), ElementsAre(item, roof));

  // The options match the previous call, so the seventh build comes from the change of world
  // alone. A map kept from the first world would describe roofs that this one does not have.
  auto other = builder();
  other.add(kPlain, 1000, 1000, 0);
  visible(other, p, {.cut_away = 101});
  EXPECT_EQ(p.roof_map_builds, 7u);
}

TEST(Painter, ItemMovedOutFromUnderARoofIsSeenAgain) {
  auto b = builder();
  const ItemNumber item = b.add(kPlain, 1000, 1000, 0);
  const ItemNumber roof = b.add(kRoof, 1215, 1215, 40);
  Painter p = painter::make();
  EXPECT_THAT(visible(b, p), ElementsAre(roof));
  // The roof map stays valid here, as the build count below confirms, but the moved item has to be
  // tested against it again.
  world::set_record_of(b.world(), b.data(), item, stored_at(kPlain, 2000, 1000));
  EXPECT_THAT(visible(b, p), ElementsAre(item, roof));
  EXPECT_EQ(p.roof_map_builds, 1u);
  world::remove_item(b.world(), roof);
  // The item returns to the spot where it was hidden at first. It shows now only if the removed
  // roof is gone from the map as well.
  world::set_record_of(b.world(), b.data(), item, stored_at(kPlain, 1000, 1000));
  EXPECT_THAT(visible(b, p), ElementsAre(item));
}

// The items are added out of order on purpose. Height decides first, so `low` leads. At z = 0 the
// sums x + y are 200, 800 and 800, and the tie falls to the item added first. At z = 8 the flat
// item precedes the raised one although its sum is 1600 against 800.
TEST(Painter, VisibleItemsComeInStartOrder) {
  auto b = builder();
  const ItemNumber raised = b.add(kPlain, 400, 400, 8);
  const ItemNumber flat = b.add(kFlat, 800, 800, 8);
  const ItemNumber first_tie = b.add(kPlain, 500, 300, 0);
  const ItemNumber second_tie = b.add(kPlain, 300, 500, 0);
  const ItemNumber near = b.add(kPlain, 100, 100, 0);
  const ItemNumber low = b.add(kPlain, 2000, 2000, -8);
  EXPECT_THAT(visible(b), ElementsAre(low, near, first_tie, second_tie, flat, raised));
}

// A rectangle filed in several buckets is met once in each of them while the view is searched, so
// repeats have to be dropped before the list is returned.
TEST(Painter, ItemSpanningManyBucketsIsListedOnce) {
  auto b = builder();
  const ItemNumber large = b.add(kLarge, 400, 0);
  const ItemNumber plain = b.add(kPlain, 800, 0);
  EXPECT_THAT(visible(b), ElementsAre(large, plain));
}

TEST(Painter, ViewWiderThanTheFiledAreaFindsTheSameItems) {
  auto b = builder();
  const ItemNumber a = b.add(kPlain, 0, 40000);
  const ItemNumber c = b.add(kPlain, 40000, 0);
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The origin is halved so that the far edge still fits in 32 bits: -1073741824 + 2147483647 =
  // 1073741823. The next view is only a thin strip, 20 high, but wide enough to reach both items.
  // Their sums x + y are equal, so they come in the order they were added.
  EXPECT_THAT(visible(b, {}, {kMin / 2, kMin / 2, kMax, kMax}), ElementsAre(a, c));
  EXPECT_THAT(visible(b, {}, {-10010, 4990, 20030, 20}), ElementsAre(a, c));
}

// The packed start key orders as its fields do (z, raised after flat,
// x + y, index), at the ends of every field's range too.
TEST(StartKey, OrdersAsItsFieldsDo) {
  using Fields = std::tuple<std::int32_t, bool, std::int64_t, std::uint32_t>;
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  // The sum of two 32-bit coordinates needs 33 bits, so it is formed in 64 bits; in 32 bits the
  // ends of the range would overflow.
  constexpr std::int64_t kLowSum = std::int64_t{kLow} * 2;
  constexpr std::int64_t kHighSum = std::int64_t{kHigh} * 2;
  std::vector<Fields> rows;
  for (const std::int32_t z : {kLow, -1, 0, 1, 8, kHigh}) {
    for (const bool raised : {false, true}) {
      for (const std::int64_t sum : {kLowSum, kLowSum + 1, std::int64_t{-5}, std::int64_t{-4},
                                     std::int64_t{0}, std::int64_t{3}, std::int64_t{4}, kHighSum}) {
        for (const std::uint32_t index : {0u, 7u, 0xFFFFFFFFu})
          rows.emplace_back(z, raised, sum, index);
      }
    }
  }
  // The tuple's own field-by-field comparison is the reference, and the copy is sorted by the
  // packed key alone. The rows are all different, so there is just one correct order, and two rows
  // packed into equal keys could come out swapped.
  std::vector<Fields> by_key = rows;
  std::reverse(rows.begin(), rows.end());
  std::sort(rows.begin(), rows.end());
  std::sort(by_key.begin(), by_key.end(), [](const Fields& a, const Fields& b) {
    return std::apply(start_key, a) < std::apply(start_key, b);
  });
  EXPECT_EQ(by_key, rows);
  // The index must also be readable from the key unchanged, up to 0xFFFFFFFF, without the
  // neighbouring fields spilling into it.
  for (const Fields& f : rows) EXPECT_EQ(std::apply(start_key, f).index(), std::get<3>(f));
}

}  // namespace
