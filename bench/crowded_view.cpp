#include "bench/crowded_view.hpp"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/dense_view.hpp"
#include "bench/largest_map.hpp"
#include "tests/support/full_game.hpp"
#include "tqengine/src/world/load.hpp"

namespace bench {

namespace {

constexpr std::int32_t kLot = 256;            // world units a side: 8 x 8 cells
constexpr std::int32_t kStreetHalf = 160;     // of x + y either side of the walk
constexpr std::uint32_t kFirstScenery = 100;  // below: containers, eggs, animated shapes
constexpr std::size_t kPoolShapes = 8;

// The shapes of one part of the town and the frames of each it uses.
struct Pool {
  std::vector<std::uint32_t> shapes;
  std::vector<std::vector<std::uint32_t>> frames;  // by pool position
};

struct Piece {
  std::uint32_t shape = 0;
  std::uint32_t frame = 0;
  std::int32_t height = 0;  // world units
};

// The game's flags that keep a shape out of a plain view (hidden, or only
// felt), or make it a roof in the painter's roof map.
constexpr std::uint16_t kNotDrawn = (1u << 10) | (1u << 12);

template <class Fits, class FrameFits>
Pool pool_of(const WorldData& data, Fits fits, FrameFits frame_fits) {
  Pool pool;
  for (std::uint32_t s = kFirstScenery; data.has_info(s) && pool.shapes.size() < kPoolShapes; ++s) {
    const ShapeInfo& info = data.info(s);
    if ((info.flags & kNotDrawn) != 0 || data.animates(s) || !fits(info)) continue;
    std::vector<std::uint32_t> frames;
    const Shape& shape = data.shape(s);
    for (std::uint32_t f = 0; f < shape.frames.size(); ++f) {
      if (shape.frames[f].width != 0 && frame_fits(shape.frames[f])) frames.push_back(f);
    }
    if (frames.empty()) continue;
    pool.shapes.push_back(s);
    pool.frames.push_back(std::move(frames));
  }
  if (pool.shapes.empty()) {
    std::fprintf(stderr, "tqbench: the game has no shapes for a part of the town\n");
    std::exit(1);
  }
  return pool;
}

Piece pick(const WorldData& data, const Pool& pool, std::mt19937& rng) {
  const std::size_t k = rng() % pool.shapes.size();
  const std::uint32_t shape = pool.shapes[k];
  return {shape, pool.frames[k][rng() % pool.frames[k].size()],
          std::int32_t{data.info(shape).z_size} * 8};
}

struct Town {
  World& w;
  const WorldData& data;
  std::int64_t street = 0;  // x + y of the walk
  std::size_t added = 0;

  // Files the item unless its footprint reaches into the street.
  void add(const Piece& p, std::int32_t x, std::int32_t y, std::int32_t z) {
    const ShapeInfo& info = data.info(p.shape);
    const std::int64_t near = std::int64_t{x} + y;
    const std::int64_t far = near - 32 * (std::int64_t{info.x_size} + info.y_size);
    if (near > street - kStreetHalf && far < street + kStreetHalf) return;
    StoredItem s;
    s.x = x;
    s.y = y;
    s.z = z;
    s.shape = p.shape;
    s.frame = p.frame;
    if (world::add_item(w, data, s, true)) ++added;
  }
};

struct Pools {
  Pool floors;   // flat, 4 x 4 cells
  Pool objects;  // low and small, to pile up
  Pool walls;    // tall, one cell
  Pool roofs;    // in the roof map, 4 x 4 cells
};

Pools pools_of(const WorldData& data) {
  const auto any = [](const Frame&) { return true; };
  const auto plain = [](const ShapeInfo& i) { return (i.flags & shapeflag::kRoofMap) == 0; };
  return {
      pool_of(
          data, [&](const ShapeInfo& i) { return plain(i) && i.z_size == 0 && i.x_size == 4; },
          [](const Frame& f) { return f.width >= 32; }),
      pool_of(
          data,
          [&](const ShapeInfo& i) {
            return plain(i) && i.z_size >= 1 && i.z_size <= 3 && i.x_size <= 2;
          },
          any),
      pool_of(
          data, [&](const ShapeInfo& i) { return plain(i) && i.z_size >= 5 && i.x_size == 1; },
          [](const Frame& f) { return f.height >= 40; }),
      pool_of(
          data,
          [](const ShapeInfo& i) {
            return (i.flags & shapeflag::kRoofMap) != 0 && i.x_size == 4 && i.z_size <= 1;
          },
          [](const Frame& f) { return f.width >= 40; }),
  };
}

// One lot whose nearest corner is (x, y): four floor tiles, a wall along
// its back edge (two storeys on two lots in three), piles of objects, and on
// one lot in four a roof over its front half.
void build_lot(Town& t, const Pools& pools, std::mt19937& rng, std::int32_t x, std::int32_t y) {
  for (const std::int32_t dx : {0, 128}) {
    for (const std::int32_t dy : {0, 128})
      t.add(pick(t.data, pools.floors, rng), x - dx, y - dy, 0);
  }
  const bool two_storeys = rng() % 3 != 0;
  for (std::int32_t k = 0; k < 4; ++k) {
    const Piece wall = pick(t.data, pools.walls, rng);
    t.add(wall, x - 64 * k, y - kLot + 32, 0);
    if (two_storeys) t.add(pick(t.data, pools.walls, rng), x - 64 * k, y - kLot + 32, wall.height);
  }
  const std::uint32_t piles = 1 + rng() % 6;
  for (std::uint32_t k = 0; k < piles; ++k) {
    const std::int32_t px = x - 32 * static_cast<std::int32_t>(rng() % 6);
    const std::int32_t py = y - 32 * static_cast<std::int32_t>(rng() % 6);
    std::int32_t z = 0;
    for (std::uint32_t level = 1 + rng() % 4; level > 0; --level) {
      const Piece object = pick(t.data, pools.objects, rng);
      t.add(object, px, py, z);
      z += object.height;
    }
  }
  if (rng() % 4 == 0) {
    t.add(pick(t.data, pools.roofs, rng), x, y, 64);
    t.add(pick(t.data, pools.roofs, rng), x - 128, y, 64);
  }
}

// How a shape of the town steps by itself: the kind, its parameter and
// the ticks between steps.
struct Stepping {
  std::uint8_t kind = 0;
  std::uint8_t param = 0;
  std::uint8_t period = 0;
};

void animate(std::vector<ShapeInfo>& infos, const Pool& pool, std::size_t k, Stepping how) {
  if (k >= pool.shapes.size() || pool.shapes[k] >= infos.size()) return;
  ShapeInfo& info = infos[pool.shapes[k]];
  info.anim_kind = how.kind;
  info.anim_param = how.param;
  info.anim_period = how.period;
}

// A few of the town's shapes made scenery that moves by itself, every kind
// with a period of its own, so that about a fifth of the items drawn
// animate: water on the ground; among the small things piled at every
// height, some under roofs, flames, flickers and things whose first frame
// rests; and roofs that turn, twitch or are left to their scripts.
void animate_pools(std::vector<ShapeInfo>& infos, const Pools& pools) {
  animate(infos, pools.floors, 0, {1, 4, 4});   // in groups of four frames, every fourth tick
  animate(infos, pools.objects, 0, {1, 0, 1});  // every frame in turn, every tick
  animate(infos, pools.objects, 1, {2, 0, 2});  // a frame at random on odd draws
  animate(infos, pools.objects, 2, {6, 0, 2});  // frame 0 rests, the others cycle
  animate(infos, pools.roofs, 0, {3, 0, 3});    // every frame in turn, every third tick
  animate(infos, pools.roofs, 1, {4, 6, 2});    // frame 0 left at random
  animate(infos, pools.roofs, 2, {5, 0, 4});    // left to its script
}

}  // namespace

std::size_t build_crowded_town(World& w, const WorldData& data, painter::ScreenPoint centre,
                               std::vector<ShapeInfo>* animated) {
  const Pools pools = pools_of(data);
  if (animated != nullptr) animate_pools(*animated, pools);
  const WorldPoint base = world_point_at(centre, 0);
  Town town{w, data, std::int64_t{base.x} + base.y};
  std::mt19937 rng(5200);
  // Lot (i, j) lies (i - j) * 64 pixels right of the centre and
  // (i + j) * 32 below it.
  const std::int32_t across = kTownWidth / 2 / 64;
  const std::int32_t down = kTownHeight / 2 / 32;
  for (std::int32_t i = -(across + down); i <= across + down; ++i) {
    for (std::int32_t j = -(across + down); j <= across + down; ++j) {
      if (std::abs(i - j) > across || std::abs(i + j) > down) continue;
      build_lot(town, pools, rng, base.x + i * kLot + kLot / 2, base.y + j * kLot + kLot / 2);
    }
  }
  return town.added;
}

painter::ScreenPoint town_centre(const World& w) {
  const ScreenRect dense = densest_view(w, 1280, 800);
  return {dense.x + dense.w / 2, dense.y + dense.h / 2};
}

World& crowded_map() {
  static World* w = [] {
    auto* loaded = new World(
        std::move(world::load_map(full_game(), largest_map_data(), support::full_game::kLargestMap))
            .value());
    build_crowded_town(*loaded, largest_map_data(), town_centre(*loaded));
    return loaded;
  }();
  return *w;
}

}  // namespace bench
