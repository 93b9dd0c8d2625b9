#pragma once
// The world-view painter of one World at a time. It keeps every item's
// screen rectangle at scale 1 and files the items into 128-pixel buckets, so
// that the items of any screen area are found without a walk over the whole
// World. A different World (another map, or one rebuilt by a load) is
// rebuilt in full; otherwise only the items on the World's changed list are
// looked at again. Which items a view shows: visibility.hpp.

#include <cstdint>
#include <optional>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/flat_lists.hpp"
#include "tqrender/src/paint_scratch.hpp"
#include "tqrender/src/roof_map.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/still_layer.hpp"
#include "tqrender/src/thread_choice.hpp"

// What a paint draws and what the point queries find.
struct PaintOptions {
  std::optional<std::int32_t> cut_away = std::nullopt;  // items above this z are cut away
  bool show_hidden = false;                             // also items of shapes with flag bit 10
  bool editor = false;                                  // eggs, invisible items, no roof culling

  bool operator==(const PaintOptions&) const = default;
};

// The options and World the roof map was built for.
struct ViewKey {
  static constexpr std::int32_t kInvalid = -1;

  std::int32_t cut_away_tag = kInvalid;  // 0 no cut-away, 1 cut away above cut_away_z
  std::int32_t cut_away_z = 0;           // 0 when there is no cut-away
  std::uint64_t world = 0;
  std::uint8_t show_hidden = 0;

  bool operator==(const ViewKey&) const = default;
};

// Min and max edges of the drawable items' rectangles; all zero for none.
struct ScreenBounds {
  std::int32_t min_x = 0;
  std::int32_t min_y = 0;
  std::int32_t max_x = 0;
  std::int32_t max_y = 0;

  bool operator==(const ScreenBounds&) const = default;
};

// The visible items of the last paint's view in draw order, kept while
// nothing that decides them changes: the view, the options, the World, the
// roof map, and every item whose old or new rectangle meets the view (the
// changed items are taken by painter::update_rects, whoever calls it). An
// item in the view that kept its rectangle, most often one that only took
// another frame, asks for a check instead: the order holds while the view
// lists the same items and the changes altered no edge between them.
struct OrderMemo {
  bool valid = false;
  bool recheck = false;  // changed items in the view kept their rectangles
  ScreenRect view;
  PaintOptions options;
  std::uint64_t rects_world = 0;
  std::uint64_t roof_map_builds = 0;
  std::uint64_t changes_taken = 0;   // the painter's count when the order was made
  std::vector<std::uint32_t> items;  // the visible items it was made from, in start order
  std::vector<std::uint32_t> order;  // World indices
};

// The visible items of the last view, in start order, kept beside the
// draw-order edges and dropped with them: the same notes of changed items
// tell what moved since. A view moved a little is mended from the strips
// it gains, the items that left it and the changed items, in place of a
// walk over all its buckets and a sort (visibility.cpp).
struct KeptView {
  struct Entry {
    StartKey key;
    ScreenRect rect;  // the item's, which holds while the item is not noted
  };

  bool valid = false;
  ScreenRect view;
  PaintOptions options;
  std::uint64_t rects_world = 0;
  std::uint64_t roof_map_builds = 0;
  std::vector<Entry> entries;         // by start key
  std::vector<Entry> spare;           // where the next entries are merged; kept for its room
  std::size_t noted = 0;              // the changes of the edges' list already taken in
  std::vector<std::uint32_t> missed;  // changed items the search took before the view
};

// The draw-order search's edges, kept between paints: for each item whose
// list holds, the items whose rectangles overlap its own and that are drawn
// before it, whether in a view or not. painter::update_rects notes each
// changed item with its old rectangle; the next search mends the lists from
// those notes (order_graph.hpp).
struct OrderGraph {
  static constexpr std::uint8_t kEntry = 1;   // entries[i] holds
  static constexpr std::uint8_t kBefore = 2;  // before[i] holds
  // Another item it overlaps, or did, lies at its place with its shape: a
  // pair whose order its frame may decide. Never missing for such a pair
  // while a list of either holds.
  static constexpr std::uint8_t kTwin = 4;
  static constexpr std::uint32_t kNowhere = 0xFFFFFFFFu;

  struct Change {
    std::uint32_t index = 0;
    ScreenRect old;
  };

  std::vector<std::uint8_t> holds;  // by item index; empty before the first search
  std::vector<SortEntry> entries;
  FlatLists before;                     // by item index
  std::vector<std::uint32_t> position;  // by item index: kNowhere outside a search
  std::vector<std::uint32_t> seen;      // by item index: the last candidate walk that met it
  std::uint32_t walk = 0;
  std::vector<Change> changed;  // since the last search, in the order taken
  // Around the rectangles of every item whose list was worked out: a change
  // whose rectangles lie outside it meets no list to mend.
  std::int64_t listed_x0 = INT64_MAX;
  std::int64_t listed_y0 = INT64_MAX;
  std::int64_t listed_x1 = INT64_MIN;
  std::int64_t listed_y1 = INT64_MIN;
  KeptView view;
};

struct Painter {
  std::vector<ScreenRect> rects;      // by World item index
  std::vector<std::uint8_t> covered;  // by item index: painter::covered bytes
  ViewKey view_key;
  RoofMap roofs;
  std::vector<RoofPart> roof_parts;  // by item index, as the roof map was built
  GridLists buckets;                 // item indices by 128-pixel square
  std::uint64_t rects_world = 0;     // the World's generation; 0 before the first
  ScreenBounds bounds;
  std::uint64_t roof_map_builds = 0;  // how often the roof map was built
  OrderMemo memo;
  OrderGraph graph;
  std::uint64_t order_builds = 0;  // how often a paint put its items in order
  // How often the noted changes were taken into the edges or dropped with
  // them: an order kept for a check needs every change since it was made.
  std::uint64_t changes_taken = 0;
  PaintScratch scratch;
  ThreadChoice threads;  // how many threads paint a large canvas
  StillLayer still;      // where much of a kept view animates (still_layer.hpp)
};

namespace painter {

constexpr std::int64_t kBucketSize = 128;

// Empty, with an invalid view key: the first update rebuilds in full.
inline Painter make() { return Painter{}; }

// Whether an item is drawn in play: live and on the map, marked drawable,
// and neither an egg, a collision-only item nor an invisible one.
bool drawable(const Item& it);

// Brings the rectangles and buckets up to date and takes the World's changed
// list. True after a full rebuild, or when the old or the new rectangle of a
// changed item meets the view.
bool update_rects(Painter& p, const WorldData& data, World& w, const ScreenRect& view);

// Files the item under every bucket its stored rectangle touches (an all
// zero one under bucket (0, 0)).
void bucket_insert(Painter& p, std::uint32_t index);

// The stored rectangle of a live item; none when the number names no live
// item, the item is past the rectangles or its rectangle is all zero.
std::optional<ScreenRect> item_rect(const Painter& p, const World& w, ItemNumber n);

}  // namespace painter
