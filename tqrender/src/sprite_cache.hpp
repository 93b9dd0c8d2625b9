#pragma once
// The sprite cache: sprites made once per (shape, frame, mirrored) at the
// cache's integer scale through its scaler, kept within a byte budget that
// is checked once a paint.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqrender/src/sprite.hpp"
#include "tqrender/src/upscale.hpp"

// What sprites are made from: the game's shapes, colours and shape flags
// (a shape beyond the flag table has no flags).
struct SpriteSource {
  const ShapeArchive& shapes;
  const Palette& palette;
  const ColourTransforms& transforms;
  const std::vector<ShapeInfo>& shape_info;
};

struct SpriteKey {
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  bool flipped = false;  // mirrored left to right

  bool operator==(const SpriteKey&) const = default;
};

struct SpriteKeyHash {
  std::size_t operator()(const SpriteKey& k) const noexcept {
    // One multiply mixes the packed key well enough for a table of frames.
    const std::uint64_t packed =
        (std::uint64_t{k.shape} << 33) ^ (std::uint64_t{k.frame} << 1) ^ k.flipped;
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> 16);
  }
};

struct SpriteCacheEntry {
  SpriteRef sprite;  // null: the frame cannot be had, and is not retried
  std::uint64_t last_use = 0;
};

// A sprite left unmade because its scaled picture would pass the picture
// limit: the frame's unscaled size and the scale asked for.
struct SpriteRefusal {
  SpriteKey key;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t scale = 1;

  bool operator==(const SpriteRefusal&) const = default;
};

// The refusals since their owner last took them: the first ones listed, all
// of them counted, so that a long-lived cache nobody reads stays small.
struct SpriteRefusals {
  std::vector<SpriteRefusal> listed;
  std::uint64_t count = 0;
};

// The first frame asked for whose shape's bytes are damaged, and why (the
// data layer's reason), for the owner to say so once.
struct SpriteDamage {
  SpriteKey key;
  std::string reason;
};

struct SpriteCache {
  Scaler scaler = Scaler::nearest();
  std::unordered_map<SpriteKey, SpriteCacheEntry, SpriteKeyHash> entries;
  std::uint64_t total_bytes = 0;  // pixel buffers of the cached sprites
  std::uint64_t budget = 0;
  std::uint64_t frame_counter = 0;
  std::uint32_t scale = 1;  // never 0
  // Counts the emptyings: sprites of one key are the same picture while it
  // stands, so that a paint may tell what it drew by the keys alone.
  std::uint64_t generation = 0;
  SpriteRefusals refusals;
  std::optional<SpriteDamage> damage;  // since the owner last took it
};

// A picture's size in pixels.
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

namespace sprite {

constexpr std::uint64_t kCacheBudget = 0x20000000;  // 512 MiB
constexpr std::size_t kMaxRefusalsListed = 1024;

SpriteCache cache_new();
// Stores max(scale, 1) and the scaler and empties the cache, even when
// nothing changed.
void cache_set_scale(SpriteCache& cache, std::uint32_t scale, Scaler scaler);
// The start of a paint: when the cache is over its budget, every entry not
// asked for during the previous paint goes.
void cache_begin_frame(SpriteCache& cache);
// The sprite at the cache's scale; nothing when the frame does not exist,
// cannot be decoded or would be too large (a refusal, listed in the cache).
// The handle is the cache's own: copy it to keep the sprite; it stays valid
// until the cache next lets sprites go (cache_begin_frame, cache_clear,
// cache_set_scale), so a paint may hold the sprite itself without copying.
const SpriteRef& cache_get(SpriteCache& cache, const SpriteSource& source, std::uint32_t shape,
                           std::uint32_t frame, bool flipped);
// Releases the cache's hold on every sprite; the total is the caller's.
void cache_clear(SpriteCache& cache);
// The refusals since the last call; the cache's list starts again empty.
SpriteRefusals take_refusals(SpriteCache& cache);
// The first damaged frame asked for since the last call, if any; a frame
// that cannot be had for other reasons (no such shape or frame, an empty
// frame, a refusal) is not damage.
std::optional<SpriteDamage> take_damage(SpriteCache& cache);

// For exports that show only the top-left corner of frames of any size,
// without keeping them:
//
// The size cache_get's unmirrored sprite would have; nothing where it would
// give nothing. Nothing is made or recorded.
std::optional<PictureSize> planned_size(const SpriteCache& cache, const SpriteSource& source,
                                        std::uint32_t shape, std::uint32_t frame);
// A sprite made outside the cache whose top-left `side` x `side` pixels are
// those of cache_get's unmirrored sprite, converted from only the source
// pixels they depend on; nothing, and the same refusal, where cache_get
// would give nothing.
SpriteRef corner_sprite(SpriteCache& cache, const SpriteSource& source, std::uint32_t shape,
                        std::uint32_t frame, std::uint32_t side);

// The steps of making a sprite, for the tests and the tool.
//
// Each transparent pixel takes the average colour of its opaque neighbours
// (alpha stays 0), so that scalers blending across the edge do not pull in
// black.
Bytes bleed(ByteView rgba, std::uint32_t width, std::uint32_t height);
// Scaled alpha becomes 255 under an opaque source pixel, else 0 or 255 by
// the threshold 128.
void repair_alpha(Bytes& scaled, ByteView source, std::uint32_t width, std::uint32_t height,
                  std::uint32_t scale);
void mirror_rows(Bytes& pixels, std::uint32_t width, std::uint32_t height);

}  // namespace sprite
