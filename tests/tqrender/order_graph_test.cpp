#include "tqrender/src/order_graph.hpp"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "tests/support/world_builder.hpp"
#include "tests/tqrender/order_shapes.hpp"
#include "tqrender/src/draw_order.hpp"
#include "tqrender/src/visibility.hpp"

namespace {

using order_shapes::kBox;
using order_shapes::kFlat;
using order_shapes::kPost;
using order_shapes::kSheet;
constexpr std::uint32_t kShapes[] = {kBox, kFlat, kPost, kSheet};

using order_shapes::crowd_builder;

StoredItem random_item(std::mt19937& rng, std::int32_t spread) {
  const std::uint32_t shape = kShapes[rng() % 4];
  return order_shapes::scattered(rng, shape, spread, shape == kFlat ? 2 : 1);
}

// Whether the order draws some overlapping pair against the pairwise test:
// the search cut a cycle there.
bool cuts_a_cycle(const Painter& p, support::WorldBuilder& b,
                  const std::vector<std::uint32_t>& order) {
  std::vector<SortEntry> entries;
  painter::fill_sort_entries(entries, b.data(), b.world(), order);
  for (std::size_t a = 0; a < order.size(); ++a) {
    for (std::size_t later = a + 1; later < order.size(); ++later) {
      if (painter::overlaps(p.rects[order[a]], p.rects[order[later]]) &&
          painter::draws_before(entries[later], entries[a]))
        return true;
    }
  }
  return false;
}

struct Walk {
  const char* name;
  std::uint32_t items;
  std::int32_t spread;  // world units the items are scattered over
  ScreenRect view;      // the first frame's
  std::int32_t scroll_x, scroll_y;
  std::uint32_t moves;  // items moved each frame
};

// Frame after frame some items move, one is taken away and one added, and
// the view scrolls: the order from the kept edges is each time the order a
// search anew gives, cuts of cycles included.
TEST(KeptDrawOrder, IsTheOrderOfASearchAnewWhileItemsMoveAndTheViewScrolls) {
  const Walk walks[] = {
      // A few items heaped on one spot, their cycles cut in most frames.
      {"small heap", 12, 96, {-100, 150, 200, 160}, 1, 0, 2},
      {"scrolling crowd", 600, 1200, {-300, 250, 240, 160}, 9, 4, 6},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    support::WorldBuilder b = crowd_builder();
    std::mt19937 rng(61);
    std::vector<ItemNumber> placed;
    for (std::uint32_t k = 0; k < walk.items; ++k)
      placed.push_back(b.add(random_item(rng, walk.spread)));
    Painter p = painter::make();
    ScreenRect view = walk.view;
    std::vector<std::uint32_t> items;
    std::vector<std::uint32_t> kept;
    std::size_t cycles = 0;
    for (int f = 0; f < 40; ++f) {
      SCOPED_TRACE(f);
      painter::update_rects(p, b.data(), b.world(), view);
      painter::visible_items(p, b.data(), b.world(), view, {}, items);
      order_graph::order(p, b.data(), b.world(), items, kept);
      const Painter& anew = p;
      const std::vector<std::uint32_t> fresh =
          painter::draw_order(anew, b.data(), b.world(), items);
      ASSERT_EQ(kept, fresh);
      cycles += cuts_a_cycle(p, b, fresh) ? 1 : 0;
      for (std::uint32_t m = 0; m < walk.moves; ++m) {
        const ItemNumber n = placed[rng() % placed.size()];
        if (world::find(b.world(), n) == nullptr) continue;
        world::set_record_of(b.world(), b.data(), n, random_item(rng, walk.spread));
      }
      // The painter takes these changes apart from the next ones, so the
      // edges are mended from two lots of notes.
      painter::update_rects(p, b.data(), b.world(), view);
      const std::size_t gone = rng() % placed.size();
      if (world::find(b.world(), placed[gone]) != nullptr)
        world::remove_item(b.world(), placed[gone]);
      placed.push_back(b.add(random_item(rng, walk.spread)));
      view.x += walk.scroll_x;
      view.y += walk.scroll_y;
    }
    EXPECT_GT(cycles, 0u);
  }
}

}  // namespace
