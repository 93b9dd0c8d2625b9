// Runs the renderer's sprite path over a shape made from the input: the
// sprite cache at a scale with the nearest or the xBRZ scaler, mirrored and
// not, translucent and not, and eviction under a tiny budget. Byte 0 picks
// the scale, byte 1 the scaler, the translucency and the budget; the rest is
// the shape. Frames whose sprite would pass a million pixels are skipped to
// keep runs short (the size limit itself is upscale::fits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tqdata/src/flex.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace {

constexpr std::uint64_t kMaxSpritePixels = 1 << 20;
constexpr std::uint32_t kMaxFrames = 32;

Palette test_palette() {
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.rgba[4 * i] = static_cast<std::uint8_t>(i * 37);
    palette.rgba[4 * i + 1] = static_cast<std::uint8_t>(i * 91);
    palette.rgba[4 * i + 2] = static_cast<std::uint8_t>(255 - i);
    palette.rgba[4 * i + 3] = 255;
  }
  return palette;
}

void check(const Sprite& s, const Frame& f, std::uint32_t scale) {
  const std::uint64_t w = std::uint64_t{f.width} * scale;
  const std::uint64_t h = std::uint64_t{f.height} * scale;
  if (s.width != w || s.height != h || s.pixels.size() != w * h * 4) std::abort();
  for (const OpaqueRun& r : s.runs) {
    if (r.row < 0 || r.row >= static_cast<std::int64_t>(h) || r.first < 0 || r.first >= r.end ||
        r.end > static_cast<std::int64_t>(w))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t scale = data[0] % 6 + 1;
  const std::uint8_t mode = data[1];
  const ByteView shape_bytes(data + 2, size - 2);
  auto flex_bytes = flex::write(std::nullopt, {shape_bytes});
  if (!flex_bytes) return 0;
  auto archive = flex::parse(std::move(*flex_bytes));
  if (!archive) return 0;
  const ShapeArchive shapes = shape::new_archive(std::move(*archive));
  static const Palette palette = test_palette();
  static const ColourTransforms transforms = palette::builtin_transforms();
  std::vector<ShapeInfo> info(1);
  if (mode & 2) info[0].flags = shapeflag::kTranslucent;
  const SpriteSource source{shapes, palette, transforms, info};

  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(cache, scale, (mode & 1) ? Scaler::xbrz() : Scaler::nearest());
  if (mode & 4) cache.budget = 1;
  const ShapeRef shape = shape::get_shape(shapes, 0);
  const auto frames =
      static_cast<std::uint32_t>(std::min<std::size_t>(shape->frames.size(), kMaxFrames));
  for (int paint = 0; paint < 2; ++paint) {
    sprite::cache_begin_frame(cache);
    for (std::uint32_t f = 0; f < frames; ++f) {
      const Frame& frame = shape->frames[f];
      if (std::uint64_t{frame.width} * frame.height * scale * scale > kMaxSpritePixels) continue;
      for (const bool flipped : {false, true}) {
        const SpriteRef s = sprite::cache_get(cache, source, 0, f, flipped);
        if (s) check(*s, frame, scale);
        if (!s && !frame.empty()) std::abort();
      }
    }
  }
  return 0;
}
