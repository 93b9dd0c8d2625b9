/*
 * Makes sprites from shape frames when first asked for and keeps them by key until the byte budget
 * pushes some out. cache_get answers from the entries, or has the frame checked, converted,
 * scaled, mirrored and stored; a failure is stored too, as a null sprite. The counter raised by
 * cache_begin_frame stamps the entries used, which decides what goes when the cache is over
 * budget. corner_sprite and planned_size go through the same frame check but add no entry.
 * Refusals and damage wait in the cache until taken.
 */
#include "tqrender/src/sprite_cache.hpp"

#include <algorithm>
#include <utility>

#include "tqdata/src/shape_damage.hpp"

namespace sprite {

namespace {

bool is_translucent(const SpriteSource& source, std::uint32_t shape) {
  return (gamedata::shape_info_or_zero(source.shape_info, shape).flags & shapeflag::kTranslucent) !=
         0;
}

// The picture of a frame at the scale, before mirroring; the caller has
// checked that it fits the picture limit.
std::optional<RgbaImage> scaled_picture(const SpriteCache& cache, const SpriteSource& source,
                                        const Frame& frame, bool translucent) {
  RgbaImage rgba =
      shape::frame_to_rgba(frame, source.palette, translucent ? &source.transforms : nullptr);
  const std::uint32_t s = cache.scale;
  // At scale 1 the picture skips the bleed, the scaler and the alpha repair.
  if (s == 1) return rgba;
  const Bytes bled = bleed(rgba.pixels, frame.width, frame.height);
  Bytes scaled = cache.scaler.scale(bled, frame.width, frame.height, s);
  // The product is taken in 64 bits. A scaler that returns any other size yields no picture, which
  // sprite_of passes on as a null sprite.
  if (scaled.size() != std::uint64_t{frame.width} * s * frame.height * s * 4) return std::nullopt;
  // The repair leaves only alpha 0 and 255, so a translucent shape is spared it and keeps the
  // partial alphas the scaler gave.
  if (!translucent) repair_alpha(scaled, rgba.pixels, frame.width, frame.height, s);
  return RgbaImage{std::move(scaled), frame.width * s, frame.height * s};
}

// The shape's frame when a sprite can be made of it: none for a missing or
// empty frame, or one whose scaled picture would pass the limit (that one
// recorded as a refusal when `refusals` is given).
const Frame* usable_frame(const SpriteCache& cache, const ShapeRef& shape, const SpriteKey& key,
                          SpriteRefusals* refusals) {
  if (key.frame >= shape->frames.size()) return nullptr;
  const Frame& frame = shape->frames[key.frame];
  if (frame.width == 0 || frame.height == 0) return nullptr;
  if (upscale::fits(frame.width, frame.height, cache.scale)) return &frame;
  if (refusals != nullptr) {
    if (refusals->listed.size() < kMaxRefusalsListed)
      refusals->listed.push_back({key, frame.width, frame.height, cache.scale});
    // Counted even when the list is full, so count may exceed the entries listed.
    ++refusals->count;
  }
  return nullptr;
}

SpriteRef sprite_of(const SpriteCache& cache, const SpriteSource& source, const Frame& frame,
                    const SpriteKey& key) {
  std::optional<RgbaImage> picture =
      scaled_picture(cache, source, frame, is_translucent(source, key.shape));
  if (!picture) return nullptr;
  std::int32_t hot_x = frame.x_offset;
  if (key.flipped) {
    mirror_rows(picture->pixels, picture->width, picture->height);
    // Mirroring sends column x to width - 1 - x: in a frame 10 wide, an offset of 3 becomes 6. The
    // offset is still in source pixels here and is multiplied by the scale below, so at scale 2
    // the hotspot is column 12, the left one of that pixel's block.
    hot_x = static_cast<std::int32_t>(frame.width) - 1 - frame.x_offset;
  }
  const auto scale = static_cast<std::int32_t>(cache.scale);
  return std::make_shared<const Sprite>(
      make(std::move(*picture), hot_x * scale, frame.y_offset * scale));
}

SpriteRef make_sprite(SpriteCache& cache, const SpriteSource& source, const SpriteKey& key) {
  const ShapeRef shape = shape::get_shape(source.shapes, key.shape);
  const Frame* frame = usable_frame(cache, shape, key, &cache.refusals);
  return frame != nullptr ? sprite_of(cache, source, *frame, key) : nullptr;
}

// Every source pixel within this distance of a scaled pixel may colour it:
// the bleed reads one pixel around, the xBRZ stage a few.
constexpr std::uint32_t kCornerMargin = 8;

// The top-left columns x rows of a frame.
Frame top_left(const Frame& frame, std::uint32_t columns, std::uint32_t rows) {
  Frame cut;
  cut.width = columns;
  cut.height = rows;
  // The cut keeps the frame's top-left corner in place, so the offsets hold unchanged.
  cut.x_offset = frame.x_offset;
  cut.y_offset = frame.y_offset;
  for (std::uint32_t y = 0; y < rows; ++y) {
    // Rows are found by the full frame's width but copied only columns wide, so columns and rows
    // must not exceed the frame's own size. Pixels and mask are cut alike to stay in step.
    const auto from = static_cast<std::ptrdiff_t>(std::size_t{y} * frame.width);
    const auto to = from + static_cast<std::ptrdiff_t>(columns);
    cut.pixels.insert(cut.pixels.end(), frame.pixels.begin() + from, frame.pixels.begin() + to);
    cut.mask.insert(cut.mask.end(), frame.mask.begin() + from, frame.mask.begin() + to);
  }
  return cut;
}

// Only the first damaged frame is kept until taken: its owner says so once,
// and the data layer is asked again only for frames that give nothing.
void note_damage(SpriteCache& cache, const SpriteSource& source, const SpriteKey& key) {
  if (cache.damage) return;
  auto reason = shape::damage(source.shapes, key.shape);
  if (reason) cache.damage = SpriteDamage{key, std::move(*reason)};
}

}  // namespace

SpriteCache cache_new() {
  SpriteCache cache;
  cache.budget = kCacheBudget;
  return cache;
}

void cache_set_scale(SpriteCache& cache, std::uint32_t scale, Scaler scaler) {
  // The scale is a divisor in corner_sprite, so 0 is stored as 1.
  cache.scale = std::max(scale, 1u);
  cache.scaler = std::move(scaler);
  cache_clear(cache);
  // cache_clear leaves the total alone, so it is reset here along with the entries it counted.
  cache.total_bytes = 0;
}

void cache_begin_frame(SpriteCache& cache) {
  const std::uint64_t previous = cache.frame_counter;
  cache.frame_counter = previous + 1;
  if (cache.total_bytes <= cache.budget) return;
  // With the counter going from 7 to 8, entries stamped 7 stay and those stamped 6 or less go.
  // Null entries go by the same rule, so a failed frame may be tried again later. What the last
  // paint used stays even if it alone is over the budget.
  std::erase_if(cache.entries,
                [previous](const auto& item) { return item.second.last_use < previous; });
  cache.total_bytes = 0;
  for (const auto& [key, entry] : cache.entries) {
    if (entry.sprite) cache.total_bytes += entry.sprite->pixels.size();
  }
}

const SpriteRef& cache_get(SpriteCache& cache, const SpriteSource& source, std::uint32_t shape,
                           std::uint32_t frame, bool flipped) {
  const SpriteKey key{shape, frame, flipped};
  if (const auto found = cache.entries.find(key); found != cache.entries.end()) {
    // Without this stamp, a sprite in steady use would be dropped at the next trim.
    found->second.last_use = cache.frame_counter;
    return found->second.sprite;
  }
  SpriteRef made = make_sprite(cache, source, key);
  if (made) cache.total_bytes += made->pixels.size();
  if (!made) note_damage(cache, source, key);
  // Entries live in nodes of their own: the handle outlasts later inserts.
  return cache.entries.emplace(key, SpriteCacheEntry{std::move(made), cache.frame_counter})
      .first->second.sprite;
}

void cache_clear(SpriteCache& cache) {
  cache.entries.clear();
  ++cache.generation;
}

SpriteRefusals take_refusals(SpriteCache& cache) { return std::exchange(cache.refusals, {}); }

std::optional<SpriteDamage> take_damage(SpriteCache& cache) {
  return std::exchange(cache.damage, std::nullopt);
}

std::optional<PictureSize> planned_size(const SpriteCache& cache, const SpriteSource& source,
                                        std::uint32_t shape, std::uint32_t frame) {
  // The null refusals keep this query from recording anything. Mirroring does not change the size,
  // so the unmirrored key serves.
  const Frame* usable =
      usable_frame(cache, shape::get_shape(source.shapes, shape), {shape, frame, false}, nullptr);
  if (usable == nullptr) return std::nullopt;
  return PictureSize{usable->width * cache.scale, usable->height * cache.scale};
}

SpriteRef corner_sprite(SpriteCache& cache, const SpriteSource& source, std::uint32_t shape,
                        std::uint32_t frame, std::uint32_t side) {
  const SpriteKey key{shape, frame, false};
  const ShapeRef decoded = shape::get_shape(source.shapes, shape);
  const Frame* usable = usable_frame(cache, decoded, key, &cache.refusals);
  if (usable == nullptr) return nullptr;
  // Source pixels to convert: the side divided by the scale, rounded up, plus the margin. A side
  // of 100 at scale 3 needs 34 + 8 = 42, so a frame of 50 x 20 is cut to 42 x 20. The 64-bit sum
  // keeps a very large side from wrapping.
  const std::uint64_t needed =
      (std::uint64_t{side} + cache.scale - 1) / cache.scale + kCornerMargin;
  if (usable->width <= needed && usable->height <= needed)
    return sprite_of(cache, source, *usable, key);
  const Frame cut =
      top_left(*usable, static_cast<std::uint32_t>(std::min<std::uint64_t>(usable->width, needed)),
               static_cast<std::uint32_t>(std::min<std::uint64_t>(usable->height, needed)));
  return sprite_of(cache, source, cut, key);
}

Bytes bleed(ByteView rgba, std::uint32_t width, std::uint32_t height) {
  // Neighbours are read from the input and results written to this copy, so a filled pixel never
  // feeds the next one and the colour spreads by one pixel only.
  Bytes out(rgba.begin(), rgba.end());
  const std::int64_t w = width;
  const std::int64_t h = height;
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      if (rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] != 0) continue;
      unsigned count = 0, r = 0, g = 0, b = 0;
      for (std::int64_t ny = std::max<std::int64_t>(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
        for (std::int64_t nx = std::max<std::int64_t>(x - 1, 0); nx <= std::min(x + 1, w - 1);
             ++nx) {
          const std::uint8_t* p = rgba.data() + (ny * w + nx) * 4;
          // Partly transparent neighbours are left out of the average, as are transparent ones.
          if (p[3] != 255) continue;
          ++count;
          r += p[0];
          g += p[1];
          b += p[2];
        }
      }
      // Without an opaque neighbour the pixel keeps its colour, and the divisions below never see
      // a zero count.
      if (count == 0) continue;
      std::uint8_t* q = out.data() + (y * w + x) * 4;
      q[0] = static_cast<std::uint8_t>(r / count);
      q[1] = static_cast<std::uint8_t>(g / count);
      q[2] = static_cast<std::uint8_t>(b / count);
    }
  }
  return out;
}

void repair_alpha(Bytes& scaled, ByteView source, std::uint32_t width, std::uint32_t height,
                  std::uint32_t scale) {
  const std::size_t out_width = std::size_t{width} * scale;
  for (std::size_t y = 0; y < std::size_t{height} * scale; ++y) {
    // Each scaled pixel looks up the source pixel whose block it lies in: at scale 3, scaled row 7
    // reads source row 2. The source must therefore be the unscaled picture of this width and
    // height.
    const std::uint8_t* src_row = source.data() + (y / scale) * width * 4;
    std::uint8_t* row = scaled.data() + y * out_width * 4;
    for (std::size_t x = 0; x < out_width; ++x) {
      std::uint8_t& alpha = row[x * 4 + 3];
      // An opaque source pixel makes its whole block opaque, even where the scaler faded its edge;
      // elsewhere 127 becomes 0 and 128 becomes 255.
      alpha = (src_row[(x / scale) * 4 + 3] == 255 || alpha >= 128) ? 255 : 0;
    }
  }
}

void mirror_rows(Bytes& pixels, std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = std::size_t{width} * 4;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.data() + y * stride;
    // Whole 4-byte pixels are swapped from both ends inwards: in a row of 5, columns 0 and 4, then
    // 1 and 3, while 2 stays. Width 0 is set apart because width - 1 would wrap to a huge column.
    for (std::size_t a = 0, b = width == 0 ? 0 : width - 1; a < b; ++a, --b) {
      std::swap_ranges(row + a * 4, row + a * 4 + 4, row + b * 4);
    }
  }
}

}  // namespace sprite
