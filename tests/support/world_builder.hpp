#pragma once
// Small hand-built Worlds for tests and benchmarks: declare a few shapes, then
// add items in a line each.
//
//   support::WorldBuilder b;
//   b.shape(10, {.family = 6, .volume = 10});
//   const ItemNumber bag = b.add(10, 1000, 1000, 8);
//   const ItemNumber coin = b.put(bag, 20);

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/shape_writer.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqdata/src/weapons.hpp"
#include "tqengine/src/world/data.hpp"
#include "tqengine/src/world/world.hpp"

namespace support {

class WorldBuilder {
 public:
  explicit WorldBuilder(std::uint16_t map = 0);

  // Declares a shape's information and the widths of its frames (one frame
  // 8 wide unless given; a width of 0 is an empty frame). Shapes must be
  // declared before the first item is added.
  WorldBuilder& shape(std::uint32_t number, const ShapeInfo& info,
                      std::vector<std::uint32_t> frame_widths = {8});
  // The same with whole frames, for tests of sizes and hotspots.
  WorldBuilder& shape_frames(std::uint32_t number, const ShapeInfo& info,
                             std::vector<FramePicture> frames);
  WorldBuilder& weapons(WeaponTable table);

  // An item lying in the world (or off the map) under the next free number.
  ItemNumber add(std::uint32_t shape, std::int32_t x, std::int32_t y, std::int32_t z = 0,
                 bool on_map = true);
  ItemNumber add(const StoredItem& stored, bool on_map = true);
  // The shape at every 64 units of the square [from, to) x [from, to), in
  // units of 64: a floor under the rest.
  void floor(std::uint32_t shape, std::int32_t from, std::int32_t to);
  // Where scatter puts items: `count` of them at places of [0, extent] x
  // [0, extent] and heights of 0 to `steps` steps of `step`.
  struct Scatter {
    int count = 0;
    int extent = 0;
    int step = 0;
    int steps = 0;
  };
  // Items of the shapes in turn as `how` says, on frames 0 to 2, each
  // place, height and frame drawn from `rng` (a std::mt19937) in turn.
  template <class Rng>
  void scatter(const std::vector<std::uint32_t>& shapes, const Scatter& how, Rng& rng);
  // An NPC under its slot number.
  ItemNumber npc(ItemNumber slot, std::uint32_t shape, std::int32_t x, std::int32_t y,
                 std::int32_t z = 0);
  // A new item inside a container.
  ItemNumber put(ItemNumber container, std::uint32_t shape, std::uint16_t quality = 0);
  ItemNumber put(ItemNumber container, const StoredItem& stored);

  World& world() { return world_; }
  const WorldData& data();
  // The shapes declared, as an archive.
  const ShapeArchive& shapes() {
    data();
    return shapes_;
  }
  const Item& item(ItemNumber n) const;

 private:
  void freeze();

  std::vector<ShapeInfo> infos_;
  std::map<std::uint32_t, std::vector<FramePicture>> frames_;  // width 0: empty frame
  WeaponTable weapons_;
  ShapeArchive shapes_;
  std::unique_ptr<WorldData> data_;
  World world_;
};

// A stored record of a shape at a position, for tests to hand to a World.
inline StoredItem stored_at(std::uint32_t shape, std::int32_t x, std::int32_t y, std::int32_t z = 0,
                            std::uint16_t flags = 0, std::uint32_t frame = 0) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = y;
  s.z = z;
  s.flags = flags;
  s.frame = frame;
  return s;
}

template <class Rng>
void WorldBuilder::scatter(const std::vector<std::uint32_t>& shapes, const Scatter& how, Rng& rng) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < how.count; ++i) {
    const std::uint32_t shape = shapes[static_cast<std::size_t>(i) % shapes.size()];
    const std::int32_t x = pick(0, how.extent);
    const std::int32_t y = pick(0, how.extent);
    StoredItem s = stored_at(shape, x, y, how.step * pick(0, how.steps));
    s.frame = static_cast<std::uint32_t>(pick(0, 2));
    add(s);
  }
}

}  // namespace support
