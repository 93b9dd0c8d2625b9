#include <gtest/gtest.h>

#include <random>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/order_shapes.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/order_graph.hpp"
#include "tqrender/src/visibility.hpp"

namespace {

using order_shapes::kBox;
using order_shapes::kFlat;
using order_shapes::kPost;
using order_shapes::kSheet;
constexpr std::uint32_t kCoverRoof = 14;  // 8 x 8 cells, flat, covers what lies under it
constexpr std::uint32_t kTwinFrames =
    15;  // two frames of one size: a frame change keeps the rectangle
constexpr std::uint32_t kGrowing = 16;  // a small frame and a large one
constexpr std::uint32_t kSceneShapes[] = {kBox,        kFlat,    kPost, kSheet,
                                          kTwinFrames, kGrowing, kPost, kCoverRoof};

using order_shapes::frame;

support::WorldBuilder scene_builder() {
  support::WorldBuilder b = order_shapes::crowd_builder();
  b.shape_frames(kCoverRoof,
                 {.flags = shapeflag::kRoofMap | shapeflag::kBit4, .x_size = 8, .y_size = 8},
                 {frame(130, 66)});
  b.shape_frames(kGrowing, {.x_size = 2, .y_size = 2, .z_size = 1},
                 {frame(30, 30), frame(90, 100)});
  b.shape_frames(kTwinFrames, {.x_size = 2, .y_size = 2, .z_size = 1},
                 {frame(40, 44), frame(40, 44)});
  return b;
}

StoredItem random_scene_item(std::mt19937& rng, std::int32_t spread) {
  const std::uint32_t shape = kSceneShapes[rng() % 8];
  StoredItem s = order_shapes::scattered(
      rng, shape, spread, shape == kFlat || shape == kTwinFrames || shape == kGrowing ? 2 : 1);
  if (shape == kCoverRoof) s.z = 40;
  return s;
}

// What a painter that keeps nothing makes of the view: its visible items in
// start order and their draw order from a search anew.
struct Fresh {
  std::vector<std::uint32_t> items;
  std::vector<std::uint32_t> order;
};

Fresh fresh(support::WorldBuilder& b, const ScreenRect& view, const PaintOptions& options) {
  Painter p = painter::make();
  painter::update_rects(p, b.data(), b.world(), view);
  Fresh f;
  f.items = painter::visible_items(p, b.data(), b.world(), view, options);
  f.order = painter::draw_order(std::as_const(p), b.data(), b.world(), f.items);
  return f;
}

// How the view moves from one frame to the next.
struct ViewStep {
  std::int32_t dx, dy, dw, dh;
};

struct ViewWalk {
  const char* name;
  std::uint32_t items;
  std::int32_t spread;  // world units the items are scattered over
  PaintOptions options;
  ViewStep steps[4];  // taken in turn
};

// The view scrolls, now and then jumps or changes size, items move, change
// frame, come and go, roofs among them; between some frames the search
// takes changes the view has not yet seen. Frame after frame the kept
// painter's visible items and draw order are those of a painter anew.
TEST(KeptView, GivesWhatAFreshPainterGivesFrameByFrame) {
  const ViewWalk walks[] = {
      {"scroll east", 700, 1400, {}, {{3, 0, 0, 0}, {2, 1, 0, 0}, {5, 0, 0, 0}, {1, 2, 0, 0}}},
      {"scroll back and forth",
       500,
       1200,
       {},
       {{-4, -2, 0, 0}, {7, 3, 0, 0}, {0, -5, 0, 0}, {-2, 9, 0, 0}}},
      {"view grows and shrinks",
       500,
       1200,
       {},
       {{1, 1, 6, 4}, {-3, 0, -9, 2}, {0, 2, 3, -5}, {2, -1, 0, 0}}},
      {"cut away, hidden shown",
       500,
       1200,
       {.cut_away = 24, .show_hidden = true},
       {{3, 1, 0, 0}, {-1, 2, 0, 0}, {4, 0, 0, 0}, {0, -3, 0, 0}}},
      {"editor",
       400,
       1000,
       {.editor = true},
       {{2, 2, 0, 0}, {-3, 1, 0, 0}, {5, -2, 0, 0}, {1, 0, 0, 0}}},
  };
  for (const ViewWalk& walk : walks) {
    SCOPED_TRACE(walk.name);
    support::WorldBuilder b = scene_builder();
    std::mt19937 rng(83);
    std::vector<ItemNumber> placed;
    for (std::uint32_t k = 0; k < walk.items; ++k)
      placed.push_back(b.add(random_scene_item(rng, walk.spread)));
    // Heaps of one shape at one place, told apart by their frames alone.
    for (std::uint32_t k = 0; k < walk.items / 20; ++k) {
      StoredItem s = random_scene_item(rng, walk.spread);
      s.shape = kTwinFrames;
      for (std::uint32_t f = 0; f < 3; ++f, s.frame ^= 1) placed.push_back(b.add(s));
    }
    const auto shuffle_some = [&](std::uint32_t moves) {
      for (std::uint32_t m = 0; m < moves; ++m) {
        const ItemNumber n = placed[rng() % placed.size()];
        const Item* it = world::find(b.world(), n);
        if (it == nullptr) continue;
        StoredItem s = it->stored;
        if (rng() % 2 == 0 && (s.shape == kFlat || s.shape == kTwinFrames || s.shape == kGrowing)) {
          s.frame ^= 1;  // the same place, another frame
        } else if (rng() % 3 == 0) {
          // Elsewhere in the World, the same place on the screen.
          s.x += 8;
          s.y += 8;
          s.z += 2;
        } else {
          s = random_scene_item(rng, walk.spread);
        }
        world::set_record_of(b.world(), b.data(), n, s);
      }
    };
    Painter p = painter::make();
    ScreenRect view{-250, 240, 260, 180};
    std::vector<std::uint32_t> items;
    std::vector<std::uint32_t> order;
    for (int f = 0; f < 60; ++f) {
      SCOPED_TRACE(f);
      if (f % 7 == 3) {
        // The search takes the changes before the view looks.
        painter::update_rects(p, b.data(), b.world(), view);
        order_graph::order(p, b.data(), b.world(), items, order);
        shuffle_some(3);
      }
      if (f % 11 == 5) {
        // A look at another view between two paints.
        const ScreenRect elsewhere{view.x + 40, view.y - 30, 100, 90};
        painter::update_rects(p, b.data(), b.world(), elsewhere);
        EXPECT_EQ(painter::visible_items(p, b.data(), b.world(), elsewhere, walk.options),
                  fresh(b, elsewhere, walk.options).items);
      }
      painter::update_rects(p, b.data(), b.world(), view);
      painter::visible_items(p, b.data(), b.world(), view, walk.options, items);
      order_graph::order(p, b.data(), b.world(), items, order);
      const Fresh anew = fresh(b, view, walk.options);
      ASSERT_EQ(items, anew.items);
      ASSERT_EQ(order, anew.order);
      shuffle_some(6);
      // Frames changed among the items in view.
      for (std::uint32_t m = 0; m < 4 && !items.empty(); ++m) {
        const std::uint32_t i = items[rng() % items.size()];
        StoredItem s = b.world().item(i).stored;
        if (s.shape != kFlat && s.shape != kTwinFrames && s.shape != kGrowing) continue;
        s.frame ^= 1;
        world::set_record_of(b.world(), b.data(), b.world().numbers()[i], s);
      }
      const ItemNumber gone = placed[rng() % placed.size()];
      if (f % 5 == 0 && world::find(b.world(), gone) != nullptr)
        world::remove_item(b.world(), gone);
      if (f % 4 == 0) placed.push_back(b.add(random_scene_item(rng, walk.spread)));
      const ViewStep& s = walk.steps[f % 4];
      view.x += s.dx;
      view.y += s.dy;
      view.w += s.dw;
      view.h += s.dh;
      if (f % 13 == 12) view.x += 500;  // a jump the kept view cannot follow
    }
  }
}

}  // namespace
