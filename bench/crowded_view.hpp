#pragma once
// A town as crowded as the busiest a player has reported: about 5,200
// items drawn in a 1280 x 800 view at scale 1, each screen pixel drawn five
// to six times. The full-size synthetic game scatters its items over the
// whole map and holds no such place (its densest 1280 x 800 view draws a
// few hundred), so the town is built into a World from the game's own
// shapes: lots of floor tiles with walls along their back edges, piles of
// objects stacked on them and roofs over some, and a street left clear
// through the middle for the Avatar to walk along.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqrender/src/screen_rects.hpp"

namespace bench {

// The size of screen, at scale 1 and height 0, the town fills: the largest
// window benchmarked and what a walk of 90 frames either way adds to it.
constexpr std::int32_t kTownWidth = 2560 + 512;
constexpr std::int32_t kTownHeight = 1600 + 384;

// Adds the town to the World, centred on the world point at height 0 whose
// projection is `centre`, the same for the same World and data. Returns the
// number of items added. Given the shape table `data` reads, a few of the
// town's shapes are made to animate first, each kind of scenery step with
// its own period, so that about a fifth of the items drawn step by
// themselves; the items are the same either way.
std::size_t build_crowded_town(World& w, const WorldData& data, painter::ScreenPoint centre,
                               std::vector<ShapeInfo>* animated = nullptr);

// The screen point the town of the largest map is centred on: the middle of
// its densest 1280 x 800 view, where the map's own items crowd most.
painter::ScreenPoint town_centre(const World& w);

// The largest map of the full-size game with the town built in, loaded once.
World& crowded_map();

}  // namespace bench
