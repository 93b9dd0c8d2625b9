/*
 * Loads one map into a World of its own and reports on it as a painted PNG, as the items under a
 * point or as a list of its eggs. Each report parses the map number first and stops at the first
 * error. The picture takes the longest path: the painter's rectangles give the bounds, the bounds
 * settle the area, the area and the scale size the pixel buffer, and the items left out are
 * counted after painting. The egg report loads further maps when its teleporters name them.
 */
#include "tqtool/src/world_reports.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "tqdata/src/image.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/eggs.hpp"
#include "tqengine/src/world/load.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/paint.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/point_query.hpp"
#include "tqrender/src/upscale.hpp"
#include "tqrender/src/visibility.hpp"
#include "tqtool/src/export_images.hpp"
#include "tqtool/src/png.hpp"
#include "tqtool/src/refusals.hpp"

namespace cli {

namespace {

// The area to paint in unscaled screen pixels. The corner can be negative; map_area lets only
// sizes from 1 to kMaxMapSide through.
struct MapArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Sizes are parsed before positions because centring needs them. An "all" size also settles the
// position on its axis: the area then starts at the lower bound and the position argument is not
// read.
ErrorResult<MapArea> map_area(const Args& args, const ScreenBounds& b) {
  // Widened before subtracting, since two 32-bit bounds can lie further apart than 32 bits hold.
  auto width = parse_size(args, 5, "640", std::int64_t{b.max_x} - b.min_x);
  if (!width) return fail(std::move(width).error());
  auto height = parse_size(args, 6, "480", std::int64_t{b.max_y} - b.min_y);
  if (!height) return fail(std::move(height).error());
  const bool all_x = args.size() > 5 && args[5] == "all";
  const bool all_y = args.size() > 6 && args[6] == "all";
  auto x = parse_position(args, 3, b.min_x, b.max_x, *width, all_x);
  if (!x) return fail(std::move(x).error());
  auto y = parse_position(args, 4, b.min_y, b.max_y, *height, all_y);
  if (!y) return fail(std::move(y).error());
  return MapArea{*x, *y, *width, *height};
}

// The optional words start at argument 9, and "editor" counts at any place from there on.
ErrorResult<PaintOptions> map_options(const Args& args) {
  auto cut = cut_arg(args, 9);
  if (!cut) return fail(std::move(cut).error());
  PaintOptions options;
  options.cut_away = *cut;
  // Hidden items are asked for in each export, with or without the "editor" word.
  options.show_hidden = true;
  options.editor =
      args.size() > 9 &&
      std::any_of(args.begin() + 9, args.end(), [](const std::string& a) { return a == "editor"; });
  return options;
}

// The braces fill the source by position, so this order has to follow the one SpriteSource
// declares.
SpriteSource source_of(const GameData& data) {
  return {data.shapes, data.palette, data.transforms, data.shape_info};
}

// Whether the sprite of a frame the decoder kept would pass the picture
// limit at the cache's scale.
bool too_large(const GameData& data, const SpriteCache& cache, std::uint32_t shape,
               std::uint32_t frame) {
  const ShapeRef decoded = shape::get_shape(data.shapes, shape);
  // A frame number past the shape's end has no size to test, so it does not count as too large.
  if (frame >= decoded->frames.size()) return false;
  const Frame& f = decoded->frames[frame];
  return f.width != 0 && !upscale::fits(f.width, f.height, cache.scale);
}

// Whether a refused frame, at the size its header gives with its hotspot on
// the item's point, meets the area.
bool meets(const shape::Refusal& r, const Frame& f, painter::ScreenPoint at, bool mirrored,
           const ScreenRect& area) {
  // Flipping a picture moves column c to width - 1 - c, and the hotspot with it: width 10 and
  // offset 3 give 6. Rows are not flipped, so the top needs no such step.
  const std::int64_t hot_x = mirrored ? std::int64_t{r.width} - 1 - f.x_offset : f.x_offset;
  const std::int64_t left = at.x - hot_x;
  const std::int64_t top = at.y - f.y_offset;
  return left < std::int64_t{area.x} + area.w && left + r.width > area.x &&
         top < std::int64_t{area.y} + area.h && top + r.height > area.y;
}

// The items in the area that limits kept from being drawn; a line for each
// frame concerned goes to err.
std::uint64_t items_not_drawn(Painter& p, const WorldData& view, const GameData& data, World& w,
                              SpriteCache& cache, const ScreenRect& area,
                              const PaintOptions& options, std::ostream& err) {
  // A set, because both passes below can meet the same item and it must count once.
  std::set<std::uint32_t> items;
  // Sprites too large at the scale: the painter placed these items.
  for (const std::uint32_t i : painter::visible_items(p, view, w, area, options)) {
    const StoredItem& s = w.item(i).stored;
    // An actor can be drawn as two sprites, its own and an overlay; one of them being too large is
    // enough to count the item.
    const ActorOverlay over = actors::overlay(w, w.numbers()[i]);
    if (too_large(data, cache, s.shape, s.frame) ||
        (actors::has_overlay(over) && too_large(data, cache, over.shape, over.frame)))
      items.insert(i);
  }
  // Frames the decoder refused have no rectangle in the painter.
  std::set<std::pair<std::uint32_t, std::uint32_t>> frames;
  // This pass therefore goes through the whole World, with meets doing the area test that
  // visible_items did above.
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const Item& it = w.item(i);
    if (!painter::drawable(it)) continue;
    const ShapeRef decoded = shape::get_shape(data.shapes, it.stored.shape);
    const shape::Refusal* r = refusal_of(*decoded, it.stored.frame);
    const bool mirrored = (it.stored.flags & itemflag::kMirrored) != 0;
    if (r == nullptr ||
        !meets(*r, decoded->frames[r->frame], painter::item_point(w, i, 1), mirrored, area))
      continue;
    items.insert(i);
    // Each item counts, but each refused frame is told once: ten items sharing one bad frame add
    // ten to the result and print one line here.
    if (frames.emplace(it.stored.shape, r->frame).second)
      err << refusal_line(fmt::format("shape {}", it.stored.shape), *r);
  }
  write_sprite_refusals(cache, err);
  return items.size();
}

// The start of every egg line. npc_array packs both ranges, the first above the low four bits:
// 0x35 prints as 3×5.
std::string egg_prefix(ItemNumber n, const StoredItem& s) {
  return fmt::format("{:5} ({:5}, {:5}, {:3}) range {}×{}", n, s.x, s.y, s.z, s.npc_array >> 4,
                     s.npc_array & 0xF);
}

// The Worlds of the maps that teleporters lead to, each built on first need.
class OtherMaps {
 public:
  OtherMaps(const GameData& data, const WorldData& view) : data_(data), view_(view) {}
  // The returned reference stays good while further maps are added, because each World sits behind
  // its own pointer and is not moved again.
  const World& get(std::uint16_t map) {
    auto found = worlds_.find(map);
    if (found == worlds_.end()) {
      // A map that does not read has no destinations: its eggs show MISSING.
      auto loaded = world::load_map(data_, view_, map);
      World w = loaded ? std::move(*loaded) : world::empty_world(map);
      // The empty World of a failed load is kept too, so a bad map is tried once however many eggs
      // name it.
      found = worlds_.emplace(map, std::make_unique<World>(std::move(w))).first;
    }
    return *found->second;
  }

 private:
  const GameData& data_;
  const WorldData& view_;
  std::map<std::uint16_t, std::unique_ptr<World>> worlds_;
};

// For a teleporter, map_array is the target map and the low byte of quality the destination's
// number: quality 0x0205 looks for number 5. The text ends its own line.
std::string teleport_text(const WorldData& view, const World& here, OtherMaps& others,
                          const StoredItem& s) {
  const std::uint16_t map = s.map_array;
  const auto number = static_cast<std::uint8_t>(s.quality & 0xFF);
  // A teleporter within the map uses the World already at hand instead of loading it a second
  // time.
  const World& target = map == here.map() ? here : others.get(map);
  const auto at = travel::find_destination(view, target, number);
  const std::string where = at ? fmt::format("({}, {}, {})", at->x, at->y, at->z) : "MISSING";
  return fmt::format(" teleport → map {} #{} {}\n", map, number, where);
}

// The shape's family decides how quality and map_array are read, so the same fields mean different
// things in each case.
std::string egg_line(const WorldData& view, const World& w, OtherMaps& others, std::uint32_t i) {
  const StoredItem& s = w.item(i).stored;
  const std::string prefix = egg_prefix(w.numbers()[i], s);
  switch (view.info(s.shape).family) {
    case 7:
      // Both fields are packed. Quality 0x1923 is shape 291 (the low 11 bits) with chance 3;
      // map_array 42 is id 5 with activity 2.
      return fmt::format("{} monster shape {} chance {} id {} activity {} (hatched by scripts)\n",
                         prefix, s.quality & 0x7FF, s.quality >> 11, s.map_array >> 3,
                         s.map_array & 7);
    case world::kTeleportFamily:
      // Both ends of a teleport share the family, and the frame alone tells a destination from a
      // teleporter.
      if (s.frame == world::kDestinationFrame)
        return fmt::format("{} destination #{}\n", prefix, s.quality & 0xFF);
      return prefix + teleport_text(view, w, others, s);
    default:
      // Takes every family not handled above, so an unexpected one is listed here rather than left
      // out.
      return fmt::format("{} usecode egg shape {} id {} quality {:#x}\n", prefix, s.shape,
                         s.map_array, s.quality);
  }
}

}  // namespace

ErrorResult<std::int32_t> parse_size(const Args& args, std::size_t index, std::string_view fallback,
                                     std::int64_t extent) {
  const std::string text = arg_text(args, index, fallback);
  // Kept in 64 bits so that a huge extent reaches the range check unchanged. That check also
  // covers "all", so a map wider than the limit is refused, and it makes the final narrowing
  // lossless.
  std::int64_t size = extent;
  if (text != "all") {
    auto value = parse_i32(text, "size");
    if (!value) return fail(std::move(value).error());
    size = *value;
  }
  if (size < 1 || size > kMaxMapSide) {
    return fail(Error(fmt::format("size must be 1–16384, got {}", size)));
  }
  return static_cast<std::int32_t>(size);
}

ErrorResult<std::int32_t> parse_position(const Args& args, std::size_t index, std::int32_t low,
                                         std::int32_t high, std::int32_t size, bool all) {
  if (all) return low;
  const std::string text = arg_text(args, index, "c");
  if (text == "c") {
    // The middle of the bounds less half the size: bounds -100 to 300 with size 640 give 100 - 320
    // = -220. An area larger than the map is thus centred as well.
    return static_cast<std::int32_t>((std::int64_t{low} + high) / 2 - size / 2);
  }
  return parse_i32(text, "position");
}

// The unit is chosen before rounding, so 0.99996 seconds prints as "1000.0ms" and not "1.0s". Zero
// falls through to "0ns".
std::string elapsed_text(double seconds) {
  if (seconds >= 1) return fmt::format("{:.1f}s", seconds);
  if (seconds >= 1e-3) return fmt::format("{:.1f}ms", seconds * 1e3);
  if (seconds >= 1e-6) return fmt::format("{:.1f}µs", seconds * 1e6);
  return fmt::format("{:.0f}ns", seconds * 1e9);
}

ErrorResult<Unit> report_map(const Args& args, const GameData& data, std::ostream& out,
                             std::ostream& err) {
  auto map = arg_u16(args, 2, "3", "map");
  if (!map) return fail(std::move(map).error());
  // The time covers the WorldData, the map's loading and the painter's rectangles, but not the
  // painting.
  const auto started = std::chrono::steady_clock::now();
  const WorldData view(data);
  auto loaded = world::load_map(data, view, *map);
  if (!loaded) return fail(Error(std::move(loaded).error()));
  World& w = *loaded;
  // Has to come before the bounds are used: a World without items has no rectangles to take them
  // from.
  if (w.items().empty()) return fail(Error(fmt::format("map {} has nothing to draw", *map)));
  Painter p = painter::make();
  // Sets the bounds that map_area reads below.
  painter::update_rects(p, view, w, ScreenRect{});
  const std::chrono::duration<double> built = std::chrono::steady_clock::now() - started;
  const ScreenBounds& b = p.bounds;
  // Printed before the area arguments are parsed, so a user whose position or size is refused
  // still sees which bounds to choose from.
  out << fmt::format("map {}: {} items, built in {}, bounds [{}, {}, {}, {}]\n", *map,
                     w.items().size(), elapsed_text(built.count()), b.min_x, b.min_y, b.max_x,
                     b.max_y);
  auto area = map_area(args, b);
  if (!area) return fail(std::move(area).error());
  auto scale = parse_scale(arg_text(args, 7, "1"));
  if (!scale) return fail(std::move(scale).error());
  // The sides are at least 1 here, so the step through unsigned keeps their value, and the product
  // is formed in 64 bits.
  const std::uint64_t width =
      std::uint64_t{static_cast<std::uint32_t>(area->width)} * scale->factor;
  const std::uint64_t height =
      std::uint64_t{static_cast<std::uint32_t>(area->height)} * scale->factor;
  // Must precede the buffer: an area of 16384 by 16384 at scale 1 would already ask for 1 GiB of
  // pixels.
  if (width * height > image::kMaxPixels) {
    return fail(
        Error(fmt::format("output {}x{} is too large; lower the scale or area", width, height)));
  }
  auto options = map_options(args);
  if (!options) return fail(std::move(options).error());
  // Four bytes a pixel, so 640 by 480 at factor 2 takes 4,915,200 bytes. The canvas draws into
  // this buffer, which is why it is moved away only in the last call.
  Bytes pixels(width * height * 4, 0);
  SpriteCache cache = exports::cache_for(*scale);
  auto canvas =
      canvas::make(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  if (!canvas) return fail(std::move(canvas).error());
  painter::paint(p, view, source_of(data), w, cache, area->x, area->y, *canvas, *options);
  const ScreenRect painted{area->x, area->y, area->width, area->height};
  // Uses the cache, area and options of the paint above, so the count belongs to this picture.
  const std::uint64_t left_out = items_not_drawn(p, view, data, w, cache, painted, *options, err);
  if (left_out > 0) out << fmt::format("items not drawn: {}\n", left_out);
  return write_png(arg_text(args, 8, "map.png"), static_cast<std::uint32_t>(width),
                   static_cast<std::uint32_t>(height), std::move(pixels), out);
}

// Prints one line for each item found, in the order items_at gives. A point with nothing under it
// prints nothing and still succeeds.
ErrorResult<Unit> report_items(const Args& args, const GameData& data, std::ostream& out) {
  auto map = arg_u16(args, 2, "3", "map");
  if (!map) return fail(std::move(map).error());
  auto x = arg_i32(args, 3, "0", "x");
  if (!x) return fail(std::move(x).error());
  auto y = arg_i32(args, 4, "0", "y");
  if (!y) return fail(std::move(y).error());
  const WorldData view(data);
  auto loaded = world::load_map(data, view, *map);
  if (!loaded) return fail(Error(std::move(loaded).error()));
  World& w = *loaded;
  Painter p = painter::make();
  const PaintOptions options{std::nullopt, true, true};
  for (const ItemNumber n : painter::items_at(p, view, data.shapes, w, *x, *y, true, options)) {
    const auto s = world::stored_record(w, n);
    if (!s) continue;
    // A shape without an info entry still gets its line, with the family and flags of a default
    // ShapeInfo.
    const ShapeInfo info = view.has_info(s->shape) ? view.info(s->shape) : ShapeInfo{};
    out << fmt::format(
        "shape {:4} frame {:2} @ ({}, {}, {}) family {:2} flags {:#06x} item-flags {:#06x} q {}\n",
        s->shape, s->frame, s->x, s->y, s->z, info.family, info.flags, s->flags, s->quality);
  }
  return Unit{};
}

ErrorResult<Unit> report_eggs(const Args& args, const GameData& data, std::ostream& out) {
  auto map = arg_u16(args, 2, "40", "map");
  if (!map) return fail(std::move(map).error());
  const WorldData view(data);
  auto loaded = world::load_map(data, view, *map);
  if (!loaded) return fail(Error(std::move(loaded).error()));
  const World& w = *loaded;
  // Lives for the whole loop, so teleporters that share a target map share one loaded World.
  OtherMaps others(data, view);
  for (const std::uint32_t i : w.eggs()) out << egg_line(view, w, others, i);
  return Unit{};
}

}  // namespace cli
