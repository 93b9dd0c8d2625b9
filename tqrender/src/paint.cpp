#include "tqrender/src/paint.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "tqengine/src/world/actor_queries.hpp"
#include "tqrender/src/order_graph.hpp"
#include "tqrender/src/thread_choice.hpp"
#include "tqrender/src/visibility.hpp"
#include "tqrender/src/worker_pool.hpp"

namespace painter {

namespace {

std::int32_t clip32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The Avatar under the invisibility flag shows only as a shimmer.
bool remapped(const Item& it, ItemNumber n, const PaintOptions& o) {
  return n == kAvatar && !it.removed && !it.off_map &&
         (it.stored.flags & itemflag::kNoVolume) != 0 && !o.editor;
}

constexpr std::uint32_t kBlack = 0xFF000000u;

// The sprite of the item (or of its overlay) with its hotspot at (x, y).
void place(std::vector<PlacedSprite>& list, const Sprite& sprite, std::int64_t x, std::int64_t y,
           PlacedSprite what) {
  what.sprite = &sprite;
  what.left = clip32(x - sprite.hotspot_x);
  what.top = clip32(y - sprite.hotspot_y);
  what.right = std::int64_t{what.left} + sprite.width;
  what.bottom = std::int64_t{what.top} + sprite.height;
  list.push_back(what);
}

// Clears the canvas's band and draws every sprite in order into it.
void draw_band(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source) {
  canvas::clear(canvas, kBlack);
  const std::int64_t band_top = canvas.band_top;
  const std::int64_t band_bottom = canvas.band_bottom;
  for (const PlacedSprite& p : list) {
    if (p.top >= band_bottom || p.bottom <= band_top) continue;
    kept_paint::draw_placed(canvas, p, source);
  }
}

// Draws a large canvas a band of rows at a time, so that the band's pixels
// stay in the core's cache while every sprite that meets it is drawn: drawn
// at once, the five or six layers of sprites fetched each pixel of a
// 2560 x 1600 canvas from memory again (a whole frame 11% slower there; at
// 1280 x 800 bands measured no faster). Every pixel sees the same draws in
// the same order.
void draw_bands(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source) {
  constexpr std::uint64_t kBandedBytes = 8 << 20;
  constexpr std::uint32_t kBandRows = 32;  // a whole number of the clear's tile rows
  static_assert(kBandRows % DrawnTiles::kTileHeight == 0);
  if (std::uint64_t{canvas.width} * canvas.height * 4 <= kBandedBytes)
    return draw_band(canvas, list, source);
  canvas::settle(canvas, kBlack);
  const std::uint32_t bottom = std::min(canvas.band_bottom, canvas.height);
  for (std::uint32_t top = canvas.band_top; top < bottom; top += kBandRows) {
    Canvas part = canvas;
    part.band_top = top;
    part.band_bottom = std::min(bottom, top + kBandRows);
    draw_band(part, list, source);
  }
}

std::atomic<unsigned> thread_limit = 0;

// The most threads that may paint a canvas: one for every 2 MB of it, up to
// half the CPUs this process may run on, but none of its own for fewer than
// three. A large canvas and the sprites drawn into it leave one core's
// cache, and the cost of a megapixel grew with the window. More than half
// the CPUs measured slower than half: they share cores with the thread that
// prepares the next frame. How many of them paint is the painter's choice,
// by how fast each count painted lately. The load of other processes is
// not read: /proc/loadavg counts runnable tasks on the whole machine, not
// on the CPUs this process may use nor within its container's share, and a
// sample of it between two frames says little of the next; a compile at
// low priority leaves cores a woken helper gets at once. The paint times
// show what the load costs.
unsigned threads_for(const Canvas& canvas) {
  constexpr std::uint64_t kShareBytes = 2 << 20;
  constexpr std::uint64_t kFewest = 3;
  const std::uint64_t bytes = std::uint64_t{canvas.width} * canvas.height * 4;
  const std::uint64_t tile_rows = canvas.height / DrawnTiles::kTileHeight;
  const unsigned limit = thread_limit.load(std::memory_order_relaxed);
  const std::uint64_t cpus = limit != 0 ? limit : std::max(worker_pool::usable_cpus() / 2, 1u);
  const std::uint64_t threads =
      std::min({limit != 0 ? cpus : bytes / kShareBytes, cpus, tile_rows});
  return threads >= (limit != 0 ? 2 : kFewest) ? static_cast<unsigned>(threads) : 1;
}

// Clears the canvas and draws the sprites in order in bands of rows, handed
// to the threads one at a time: four bands a thread, so that a thread the
// machine runs late takes fewer, and one that never comes leaves its bands
// to the others. Every pixel sees the same draws in the same order as on one.
void draw_all(Canvas& canvas, const std::vector<PlacedSprite>& list, const SpriteSource& source,
              unsigned threads) {
  if (threads == 1) return draw_bands(canvas, list, source);
  canvas::settle(canvas, kBlack);
  // Whole rows of the clear's tiles, so that no two threads mark or clear
  // the same tile.
  const std::uint64_t tile_rows =
      (std::uint64_t{canvas.height} + DrawnTiles::kTileHeight - 1) / DrawnTiles::kTileHeight;
  const auto bands = static_cast<unsigned>(std::min<std::uint64_t>(tile_rows, threads * 4u));
  const auto edge = [&](unsigned band) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(tile_rows * band / bands * DrawnTiles::kTileHeight, canvas.height));
  };
  const auto band_task = [&](unsigned band) {
    Canvas part = canvas;
    part.band_top = edge(band);
    part.band_bottom = edge(band + 1);
    draw_band(part, list, source);
  };
  // Handed by reference: a std::function of the lambda itself would be
  // allocated every frame.
  worker_pool::run(bands, threads, std::cref(band_task));
}

// The visible items of the view in draw order: the last paint's when
// nothing that decides them changed since (painter::update_rects drops the
// order when a changed item was or is in its view).
const std::vector<std::uint32_t>& ordered_items(Painter& p, const WorldData& data, const World& w,
                                                const ScreenRect& view,
                                                const PaintOptions& options) {
  OrderMemo& m = p.memo;
  const bool roofs = options.editor || roofs_current(p, w, options);
  const bool same = m.valid && roofs && m.view == view && m.options == options &&
                    m.rects_world == p.rects_world && m.roof_map_builds == p.roof_map_builds;
  if (same && !m.recheck) return m.order;
  std::vector<std::uint32_t>& items = p.scratch.visible;
  visible_items(p, data, w, view, options, items);
  // Items that only took another frame: the same items in view and the
  // same edges between them give the same order, without a search.
  const bool checked = same && m.changes_taken == p.changes_taken;
  const bool moved = order_graph::take_changes(p, data, w, view);
  if (!checked || moved || items != m.items) {
    order_graph::order(p, data, w, items, m.order);
    m.items = items;
    ++p.order_builds;
  }
  m.valid = true;
  m.recheck = false;
  m.view = view;
  m.options = options;
  m.rects_world = p.rects_world;
  m.roof_map_builds = p.roof_map_builds;
  m.changes_taken = p.changes_taken;
  return m.order;
}

std::uint64_t now_nanos() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::nanoseconds(since).count());
}

// Clears the canvas and draws every sprite, on as many threads as gave the
// fastest frames lately.
void paint_whole(Painter& p, Canvas& canvas, const std::vector<PlacedSprite>& list,
                 const SpriteSource& source, std::uint64_t frame_start) {
  const unsigned most = threads_for(canvas);
  const unsigned threads = thread_choice::pick(p.threads, most);
  draw_all(canvas, list, source, threads);
  if (most > 1) thread_choice::painted(p.threads, threads, frame_start, now_nanos());
}

// The still sprites into the layer's picture, repainting only what changed
// where it can, and the animated ones over a copy of it into the canvas;
// true when the picture was kept.
bool paint_layered(Painter& p, Canvas& canvas, std::vector<PlacedSprite>& list,
                   const KeptPaintView& seen, const SpriteSource& source,
                   std::uint64_t frame_start) {
  StillLayer& layer = p.still;
  Canvas still = still_layer::still_canvas(layer, canvas, list);
  bool kept = kept_paint::plan(layer.kept, still, layer.still, seen);
  kept = still_layer::give_keys(layer, list, kept);
  if (kept) {
    still = still_layer::step(layer, layer.kept.step_x, layer.kept.step_y);
    kept_paint::finish(layer.kept, still, layer.still, source, kept_paint::Step::kMoved);
  } else {
    paint_whole(p, still, layer.still, source, frame_start);
  }
  still_layer::find_lowest(layer, !kept);
  kept_paint::remember(layer.kept, still, layer.still, seen);
  still_layer::compose(layer, canvas, list, source, seen.camera_x, seen.camera_y, kept);
  return kept;
}

// The sprites of the view's items and their overlays, in draw order.
void place_all(Painter& p, const World& w, const std::vector<std::uint32_t>& order,
               const SpriteSource& source, SpriteCache& cache, std::int64_t camera_x,
               std::int64_t camera_y, const PaintOptions& options) {
  const std::int64_t s = std::max<std::uint32_t>(cache.scale, 1);
  std::vector<PlacedSprite>& list = p.scratch.placed;
  list.clear();
  for (const std::uint32_t i : order) {
    const Item& it = w.item(i);
    const bool mirrored = (it.stored.flags & itemflag::kMirrored) != 0;
    const SpriteRef& sprite =
        sprite::cache_get(cache, source, it.stored.shape, it.stored.frame, mirrored);
    if (!sprite) continue;
    const ItemNumber n = w.numbers()[i];
    const ScreenPoint at = item_point(w, i, s);
    const std::int64_t x = at.x - camera_x;
    const std::int64_t y = at.y - camera_y;
    const bool remap = remapped(it, n, options);
    place(list, *sprite, x, y,
          {.item = i,
           .shape = it.stored.shape,
           .frame = it.stored.frame,
           .mirrored = mirrored,
           .remap = remap,
           .animated = it.animated != 0});
    const ActorOverlay over = actors::overlay(w, n);
    if (!actors::has_overlay(over)) continue;
    const bool flipped = over.mirrored == 1;
    const SpriteRef& top = sprite::cache_get(cache, source, over.shape, over.frame, flipped);
    if (!top) continue;
    place(list, *top, x + std::int64_t{over.dx} * s, y + std::int64_t{over.dy} * s,
          {.item = i,
           .shape = over.shape,
           .frame = over.frame,
           .mirrored = flipped,
           .overlay = true,
           .remap = remap});
  }
}

}  // namespace

ScreenPoint item_point(const World& w, std::uint32_t index, std::int64_t scale) {
  const Item& it = w.item(index);
  const StoredItem& s = it.stored;
  if (it.actor == 1) {
    const DrawOffset off = actors::draw_offset(w, w.numbers()[index]);
    const std::int64_t x = (std::int64_t{s.x} + off.dx) * scale;
    const std::int64_t y = (std::int64_t{s.y} + off.dy) * scale;
    const std::int64_t z = (std::int64_t{s.z} + off.dz) * scale;
    return {x / 4 - y / 4, x / 8 + y / 8 - z};
  }
  const ScreenPoint at = project(s);
  return {at.x * scale, at.y * scale};
}

void paint(Painter& p, const WorldData& data, const SpriteSource& source, World& w,
           SpriteCache& cache, std::int32_t camera_x, std::int32_t camera_y, Canvas& canvas,
           const PaintOptions& options, KeptPaint* kept) {
  // The frame of the last whole paint ends here, and this one's begins.
  const std::uint64_t start = now_nanos();
  thread_choice::paint_begins(p.threads, start);
  const std::int64_t s = std::max<std::uint32_t>(cache.scale, 1);
  const ScreenRect view{camera_x, camera_y, clip32((canvas.width + s - 1) / s),
                        clip32((canvas.height + s - 1) / s)};
  update_rects(p, data, w, view);
  sprite::cache_begin_frame(cache);
  const std::vector<std::uint32_t>& order = ordered_items(p, data, w, view, options);
  const KeptPaintView seen{.camera_x = camera_x * s,
                           .camera_y = camera_y * s,
                           .scale = static_cast<std::uint32_t>(s),
                           .cache_generation = cache.generation,
                           .cache = &cache,
                           .palette = &source.palette,
                           .transforms = &source.transforms};
  place_all(p, w, order, source, cache, seen.camera_x, seen.camera_y, options);
  std::vector<PlacedSprite>& list = p.scratch.placed;
  const bool whole_band = canvas.band_top == 0 && canvas.band_bottom >= canvas.height;
  if (kept != nullptr && whole_band && still_layer::wanted(p.still, list)) {
    // A frame between two ticks, the view standing, changes nothing.
    if (kept_paint::holds(*kept, canvas, list, seen) ||
        paint_layered(p, canvas, list, seen, source, start))
      ++kept->repaints;
  } else if (kept == nullptr || !kept_paint::repaint(*kept, canvas, list, seen, source)) {
    paint_whole(p, canvas, list, source, start);
  }
  if (kept != nullptr) kept_paint::remember(*kept, canvas, list, seen);
}

void limit_threads(unsigned most) { thread_limit.store(most, std::memory_order_relaxed); }

}  // namespace painter
