#pragma once
// The densest view of a map: where its items crowd most, the view the
// player shows when it stands among them. The sparse benchmarks look at
// the middle of the map, where a 1280 x 800 view holds about 150 items.

#include <cstdint>

#include "tqengine/src/world/point.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/painter.hpp"
#include "tqrender/src/screen_rects.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace bench {

// The view of width x height at scale 1 whose rectangle holds the most
// items' projected points (the first such in row order, on a 32-pixel grid).
ScreenRect densest_view(const World& w, std::uint32_t width, std::uint32_t height);

// A world point at height z whose projection is the screen point (to
// within the projection's rounding).
WorldPoint world_point_at(painter::ScreenPoint at, std::int32_t z);

struct DrawnItems {
  std::size_t items = 0;
  std::uint64_t pixels = 0;  // of their sprites, clipped to the view's rows
};

// What a paint of the view at scale 1 draws, from the cache (warm after a
// paint of the view): the overdraw is the pixels over the view's area.
DrawnItems drawn_items(Painter& p, const WorldData& data, const SpriteSource& source,
                       const World& w, SpriteCache& cache, const ScreenRect& view);

}  // namespace bench
