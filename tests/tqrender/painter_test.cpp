/*
 * Checks how the painter turns items into screen rectangles, files those rectangles in squares of
 * the screen, and keeps both in step with a changing World. The early tests ask for one item's
 * rectangle straight from the World, with no painter involved. The later ones call the update with
 * a painter, change the World, update again and look at the painter's fields. The order matters
 * there: what a later update returns and resets depends on the state the earlier one left.
 * Pictures have small sizes and hotspots, so the expected numbers can be worked out by hand.
 */
#include "tqrender/src/painter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/actor_queries.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Buckets = std::set<std::pair<std::int32_t, std::int32_t>>;

constexpr std::uint32_t kPlain = 10;     // one frame 10 x 4, hotspot (3, 2)
constexpr std::uint32_t kAnimated = 11;  // frames 8 x 4 (1, 3), empty, 20 x 2 (15, 0)
constexpr std::uint32_t kRoof = 12;      // flag bit 4: a roof candidate
constexpr std::uint32_t kWeapon = 13;    // one frame 6 x 10, hotspot (1, 9); frame 1 empty
constexpr std::uint32_t kEgg = 14;
constexpr std::uint32_t kBag = 15;

// Left, top, width and height, unlike ScreenBounds below, which holds left, top, right and bottom.
const ScreenRect kView{0, 0, 640, 400};

support::FramePicture frame(std::uint32_t w, std::uint32_t h, std::int16_t xo, std::int16_t yo) {
  auto p = support::FramePicture::solid(w, h, 5);
  p.x_offset = xo;
  p.y_offset = yo;
  return p;
}

// The shapes differ in just what the tests turn on: hotspot, animation, empty frames, flags and
// family. A change to a frame's size or hotspot here shifts the expected rectangles and squares
// throughout the tests.
support::WorldBuilder painter_builder() {
  support::WorldBuilder b;
  b.shape_frames(kPlain, {}, {frame(10, 4, 3, 2)});
  // Around point (100, 50) frame 0 covers 99 to 107 by 47 to 51 and frame 2 covers 85 to 105 by 50
  // to 52, so the union is (85, 47, 22, 5). Mirrored, a frame starts at px + hotspot - width + 1:
  // 94 for frame 0 and 96 for frame 2, which ends at 116, giving (94, 47, 22, 5). The empty frame
  // between them must add nothing.
  b.shape_frames(kAnimated, {.anim_kind = 5},
                 {frame(8, 4, 1, 3), support::FramePicture{}, frame(20, 2, 15, 0)});
  b.shape_frames(kRoof, {.flags = shapeflag::kBit4}, {frame(10, 4, 3, 2)});
  b.shape_frames(kWeapon, {}, {frame(6, 10, 1, 9), support::FramePicture{}});
  b.shape_frames(kEgg, {.family = 4}, {frame(10, 4, 3, 2)});
  b.shape(kBag, {.family = family::kContainer});
  return b;
}

using support::stored_at;

// Adds the item to the World for good, then looks up its index, since rectangles go by index and
// not by item number.
ScreenRect rect_of(support::WorldBuilder& b, const StoredItem& s) {
  const ItemNumber n = b.add(s);
  return painter::item_screen_rect(b.data(), b.world(), *world::index_of(b.world(), n));
}

// Searches the whole bucket map rather than the squares the rectangle should touch, so an entry
// left behind in an old square is found too. Being a set, the result does not show an index filed
// twice in one square.
Buckets buckets_holding(const Painter& p, std::uint32_t index) {
  Buckets found;
  for (const auto& [key, list] : p.buckets) {
    if (std::count(list.begin(), list.end(), index) > 0) found.insert({key.x, key.y});
  }
  return found;
}

struct RectCase {
  const char* what;
  StoredItem item;
  // An empty rectangle here means the item draws nothing.
  ScreenRect expected;
};

class ScreenRectOfItem : public ::testing::TestWithParam<RectCase> {};

TEST_P(ScreenRectOfItem, CoversItsFramesAroundTheProjectedPoint) {
  auto b = painter_builder();
  EXPECT_EQ(rect_of(b, GetParam().item), GetParam().expected) << GetParam().what;
}

// Projected point: (x/4 - y/4, x/8 + y/8 - z), each division truncating.
INSTANTIATE_TEST_SUITE_P(
    Painter, ScreenRectOfItem,
    ::testing::Values(
        RectCase{"plain frame", stored_at(kPlain, 400, 0), {97, 48, 10, 4}},
        RectCase{"mirrored frame spans px - 6 to px + 3",
                 stored_at(kPlain, 400, 0, 0, itemflag::kMirrored),
                 {94, 48, 10, 4}},
        RectCase{"height lifts the point", stored_at(kPlain, 400, 0, 30), {97, 18, 10, 4}},
        RectCase{"negative screen x", stored_at(kPlain, 0, 400), {-103, 48, 10, 4}},
        RectCase{"divisions truncate toward zero", stored_at(kPlain, -5, 0), {-4, -2, 10, 4}},
        RectCase{"animated shape: union of every drawn frame",
                 stored_at(kAnimated, 400, 0),
                 {85, 47, 22, 5}},
        RectCase{"animated and mirrored",
                 stored_at(kAnimated, 400, 0, 0, itemflag::kMirrored),
                 {94, 47, 22, 5}},
        RectCase{"frame past the shape's frames", stored_at(kPlain, 400, 0, 0, 0, 3), {}},
        RectCase{"empty frame", stored_at(kWeapon, 400, 0, 0, 0, 1), {}},
        RectCase{"shape past the archive", stored_at(900, 400, 0), {}}));

TEST(Painter, ItemInsideAContainerHasNoRectangle) {
  auto b = painter_builder();
  const ItemNumber bag = b.add(kBag, 400, 0);
  const ItemNumber coin = b.put(bag, kPlain);
  EXPECT_EQ(painter::item_screen_rect(b.data(), b.world(), *world::index_of(b.world(), coin)),
            ScreenRect{});
}

// The overlay's values are shape, frame, x and y offset from the actor's point, and a last one
// that is 0 for a plain overlay, 1 for a flipped one and 2 for none.
struct OverlayCase {
  const char* what;
  ActorOverlay overlay;
  ScreenRect expected;
};

class ScreenRectWithOverlay : public ::testing::TestWithParam<OverlayCase> {};

// The actor's own box is (97, 48, 10, 4); the weapon's frame is 6 x 10 with
// its hotspot at (1, 9).
TEST_P(ScreenRectWithOverlay, JoinsTheOverlayBox) {
  auto b = painter_builder();
  b.npc(5, kPlain, 400, 0);
  actors::set_overlay(b.world(), 5, GetParam().overlay);
  EXPECT_EQ(painter::item_screen_rect(b.data(), b.world(), *world::index_of(b.world(), 5)),
            GetParam().expected)
      << GetParam().what;
}

// With the actor's point at (100, 50), offset (2, -5) and hotspot (1, 9) put the weapon at 101 to
// 107 by 36 to 46, and joined with the actor's box that is (97, 36, 10, 16). Flipped at offset 12
// it starts at 112 + 1 - 6 + 1 = 108 and ends at 114, hence the width of 17. The last two cases
// use offsets of 50 so that a box wrongly counted for an undrawn frame would show.
INSTANTIATE_TEST_SUITE_P(
    Painter, ScreenRectWithOverlay,
    ::testing::Values(
        OverlayCase{"no overlay", {kWeapon, 0, 0, 0, 2}, {97, 48, 10, 4}},
        OverlayCase{"overlay above", {kWeapon, 0, 2, -5, 0}, {97, 36, 10, 16}},
        OverlayCase{"flipped overlay to the right", {kWeapon, 0, 12, 0, 1}, {97, 41, 17, 11}},
        OverlayCase{"empty overlay frame", {kWeapon, 1, 50, 50, 0}, {97, 48, 10, 4}},
        OverlayCase{"missing overlay frame", {kWeapon, 7, 50, 50, 0}, {97, 48, 10, 4}}));

struct BucketCase {
  ScreenRect rect;
  Buckets expected;
};

class BucketsOfRect : public ::testing::TestWithParam<BucketCase> {};

TEST_P(BucketsOfRect, FilesEverySquareTheRectangleTouches) {
  Painter p = painter::make();
  // Index 0 is a filler that is never filed, so the rectangle under test sits at an index other
  // than zero.
  p.rects = {ScreenRect{}, GetParam().rect};
  painter::bucket_insert(p, 1);
  EXPECT_EQ(buckets_holding(p, 1), GetParam().expected);
}

// Squares are 128 pixels wide and numbered by rounding down, so -1 falls in square -1 and -129 in
// -2. The far edge, x + width, counts as touched: a width of 128 from 0 reaches square 1, and an
// empty rectangle is still filed in (0, 0).
INSTANTIATE_TEST_SUITE_P(Painter, BucketsOfRect,
                         ::testing::Values(BucketCase{{10, 10, 20, 20}, {{0, 0}}},
                                           BucketCase{{-6, 10, 10, 4}, {{-1, 0}, {0, 0}}},
                                           BucketCase{{-128, -129, 0, 1}, {{-1, -2}, {-1, -1}}},
                                           BucketCase{{0, 0, 128, 0}, {{0, 0}, {1, 0}}},
                                           BucketCase{{-1, -1, 1, 1},
                                                      {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}},
                                           BucketCase{{}, {{0, 0}}}));

TEST(Painter, FirstUpdateRebuildsInFullAndTakesTheChangedList) {
  auto b = painter_builder();
  const ItemNumber far = b.add(kPlain, 40000, 0);  // far off the view
  ASSERT_FALSE(b.world().changed().empty());
  Painter p = painter::make();
  // The first update returns true although the only item is far outside the view, because a full
  // rebuild counts as a change.
  EXPECT_TRUE(painter::update_rects(p, b.data(), b.world(), kView));
  EXPECT_THAT(b.world().changed(), IsEmpty());
  EXPECT_EQ(p.rects_world, b.world().generation());
  EXPECT_EQ(p.rects.size(), b.world().items().size());
  EXPECT_EQ(painter::item_rect(p, b.world(), far), (ScreenRect{9997, 4998, 10, 4}));
  EXPECT_FALSE(painter::update_rects(p, b.data(), b.world(), kView));
}

TEST(Painter, AnotherWorldIsRebuiltInFull) {
  auto first = painter_builder();
  first.add(kPlain, 400, 0);
  auto second = painter_builder();
  second.add(kPlain, 800, 0);
  second.add(kPlain, 1200, 0);
  Painter p = painter::make();
  painter::update_rects(p, first.data(), first.world(), kView);
  EXPECT_TRUE(painter::update_rects(p, second.data(), second.world(), kView));
  EXPECT_EQ(p.rects.size(), 2u);
  // Item 1 is the one at x 1200: its point is (300, 150), its rectangle (297, 148, 10, 4), and 297
  // / 128 and 148 / 128 give square (2, 1).
  EXPECT_EQ(buckets_holding(p, 1), (Buckets{{2, 1}}));
}

struct MoveCase {
  const char* what;
  std::int32_t from_x;
  std::int32_t to_x;
  // What the update should return: true if the item's old or new rectangle is in the view. An item
  // that leaves must count, or its old picture would stay on screen.
  bool seen;
};

class PainterMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PainterMove, RefilesTheItemAndTellsWhetherTheViewChanged) {
  auto b = painter_builder();
  const ItemNumber n = b.add(kPlain, GetParam().from_x, 0);
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), kView);
  const std::uint32_t index = *world::index_of(b.world(), n);
  const Buckets before = buckets_holding(p, index);

  world::set_record_of(b.world(), b.data(), n, stored_at(kPlain, GetParam().to_x, 0));
  EXPECT_EQ(painter::update_rects(p, b.data(), b.world(), kView), GetParam().seen)
      << GetParam().what;
  const ScreenRect now = painter::item_screen_rect(b.data(), b.world(), index);
  EXPECT_EQ(p.rects[index], now);
  // A new painter given the same rectangles files the item from nothing, so equal squares mean
  // that the old entries were removed as well as the new ones added.
  Painter fresh = painter::make();
  fresh.rects = p.rects;
  painter::bucket_insert(fresh, index);
  EXPECT_EQ(buckets_holding(p, index), buckets_holding(fresh, index));
  // Guards the cases themselves: each move must cross into other squares, or the comparison above
  // would pass without any refiling. Moving from 400 to 2000 goes from (0, 0) to (3, 1).
  EXPECT_NE(buckets_holding(p, index), before);
}

INSTANTIATE_TEST_SUITE_P(Painter, PainterMove,
                         ::testing::Values(MoveCase{"off screen to off screen", 40000, 44000,
                                                    false},
                                           MoveCase{"off screen into the view", 40000, 400, true},
                                           MoveCase{"out of the view", 400, 40000, true},
                                           MoveCase{"within the view", 400, 2000, true}));

TEST(Painter, ItemAddedAfterTheRebuildGetsItsRectangle) {
  auto b = painter_builder();
  b.add(kPlain, 400, 0);
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), kView);
  // Added after the rectangles were built, so the update has to lengthen the painter's list as
  // well as fill in the new entry.
  const ItemNumber late = b.add(kPlain, 800, 0);
  EXPECT_TRUE(painter::update_rects(p, b.data(), b.world(), kView));
  EXPECT_EQ(painter::item_rect(p, b.world(), late), (ScreenRect{197, 98, 10, 4}));
  EXPECT_EQ(buckets_holding(p, *world::index_of(b.world(), late)), (Buckets{{1, 0}}));
}

TEST(Painter, ItemRectIsNoneForUnknownRemovedAndUndrawnItems) {
  auto b = painter_builder();
  const ItemNumber shown = b.add(kPlain, 400, 0);
  const ItemNumber gone = b.add(kPlain, 800, 0);
  const ItemNumber bag = b.add(kBag, 1200, 0);
  const ItemNumber inside = b.put(bag, kPlain);
  // Removed before the painter's first update, so this item never had a rectangle in it.
  world::remove_item(b.world(), gone);
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), kView);
  EXPECT_TRUE(painter::item_rect(p, b.world(), shown).has_value());
  EXPECT_FALSE(painter::item_rect(p, b.world(), gone).has_value());
  EXPECT_FALSE(painter::item_rect(p, b.world(), inside).has_value());
  EXPECT_FALSE(painter::item_rect(p, b.world(), 4000).has_value());
  // A painter that has not been updated has no rectangles yet and must answer none, even for an
  // item that is drawn.
  EXPECT_FALSE(painter::item_rect(painter::make(), b.world(), shown).has_value());
}

TEST(Painter, BoundsSpanTheDrawableItemsOnly) {
  auto b = painter_builder();
  b.add(kPlain, 400, 0);                                      // (97, 48) to (107, 52)
  b.add(kPlain, 0, 400, 100);                                 // (-103, -52) to (-93, -48)
  // Each item left out lies well beyond the two that count, so including it would widen the
  // bounds; this one alone would push the right edge to 1007.
  b.add(stored_at(kPlain, 4000, 0, 0, itemflag::kNoVolume));  // invisible
  b.add(kEgg, 8000, 0);
  b.add(kPlain, 0, 8000, 0, false);  // off the map
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), kView);
  EXPECT_EQ(p.bounds, (ScreenBounds{-103, -52, 107, 52}));

  // With nothing drawable the bounds stay at their default value.
  auto empty = painter_builder();
  empty.add(kEgg, 400, 0);
  Painter q = painter::make();
  painter::update_rects(q, empty.data(), empty.world(), kView);
  EXPECT_EQ(q.bounds, ScreenBounds{});
}

TEST(Painter, ChangedRoofInvalidatesTheViewKeyAndOtherItemsResetOnlyTheirMemo) {
  auto b = painter_builder();
  const ItemNumber roof = b.add(kRoof, 400, 0);
  const ItemNumber plain = b.add(kPlain, 800, 0);
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), kView);
  // Both memos are filled in by hand, as if a view had been worked out, so that whatever the next
  // update resets stands out. The covered list goes by item index: the roof is 0, the plain item
  // 1.
  p.view_key = {0, 0, b.world().generation(), 0};
  p.covered = {painter::covered::kCovered, painter::covered::kCovered};

  world::set_record_of(b.world(), b.data(), plain, stored_at(kPlain, 900, 0));
  painter::update_rects(p, b.data(), b.world(), kView);
  EXPECT_EQ(p.view_key.cut_away_tag, 0);
  // Only the moved item's entry is forgotten; the roof's answer and the view key survive.
  EXPECT_THAT(p.covered, ElementsAre(painter::covered::kCovered, painter::covered::kUnknown));

  world::set_record_of(b.world(), b.data(), roof, stored_at(kRoof, 500, 0));
  painter::update_rects(p, b.data(), b.world(), kView);
  EXPECT_EQ(p.view_key.cut_away_tag, ViewKey::kInvalid);
}

}  // namespace
