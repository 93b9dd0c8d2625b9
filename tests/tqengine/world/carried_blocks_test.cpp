// A lift's carried items are tested against one search of the cells and a
// tree of what is solid there: the lift leaves the World as testing each
// item with blocked_at did, and costs about what it carries, where testing
// each searched the pile's cell again for every item of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/collision.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/sweep.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {
// Named: the test files are built together, and their names would meet.
namespace carried_blocks {

// --- the lift as it first was: blocked_at for each carried item ---------------

collision::CheckedMove plain_lift(World& w, const WorldData& data, ItemNumber item,
                                  std::int32_t dz) {
  if (dz == 0) return {true, {}};
  if (!world::index_of(w, item)) return {};
  struct Carried {
    ItemNumber number;
    StoredItem stored;
  };
  std::vector<ItemNumber> above;
  actors::touching(w, item, true, false, false, above);
  std::vector<Carried> carried;
  for (const ItemNumber n : above) {
    const Item* it = world::find(w, n);
    if (!it || (data.info(it->stored.shape).flags & shapeflag::kRoofMap)) continue;
    carried.push_back({n, it->stored});
  }
  for (const Carried& c : carried) world::set_off_map(w, c.number, true);
  const StoredItem before = world::find(w, item)->stored;
  const collision::MoveAlong move = collision::move_along(
      w, data, item, {before.x, before.y, clamp32(std::int64_t{before.z} + dz)});
  const std::int64_t shift = std::int64_t{world::find(w, item)->stored.z} - before.z;
  collision::CheckedMove out{!move.hit, {}};
  for (const Carried& c : carried) {
    const StoredItem& s = c.stored;
    const WorldPoint to{s.x, s.y, clamp32(s.z + shift)};
    if (collision::blocked_at(w, data, s.shape, to, world::index_of(w, c.number)).blocked) {
      world::place_in_world(w, data, c.number, s.x, s.y, s.z);
      if (dz < 0) out.left_behind.push_back(c.number);
    } else {
      world::place_in_world(w, data, c.number, to.x, to.y, to.z);
    }
  }
  return out;
}

// --- scenes ----------------------------------------------------------------------

constexpr std::uint16_t kSolid = shapeflag::kSolid;
constexpr std::uint32_t kLift = 1;  // 6 x 6 x 1, solid: x and y 640..832

// Solid and not, footprints of no area, items of no height, an egg, one
// never carried, and one of several cells.
void declare_shapes(support::WorldBuilder& b) {
  b.shape(kLift, {.flags = kSolid, .x_size = 6, .y_size = 6, .z_size = 1});
  const ShapeInfo shapes[] = {
      {.flags = kSolid, .x_size = 1, .y_size = 1, .z_size = 1},
      {.x_size = 1, .y_size = 1, .z_size = 1},
      {.flags = kSolid, .x_size = 2, .y_size = 1, .z_size = 2},
      {.flags = kSolid, .x_size = 0, .y_size = 1, .z_size = 1},
      {.flags = kSolid, .x_size = 2, .y_size = 2, .z_size = 0},
      {.flags = kSolid, .family = 4, .x_size = 1, .y_size = 1, .z_size = 1},
      {.flags = kSolid | shapeflag::kRoofMap, .x_size = 1, .y_size = 1, .z_size = 1},
      {.flags = kSolid, .x_size = 9, .y_size = 1, .z_size = 1},
  };
  for (std::uint32_t s = 0; s < std::size(shapes); ++s) b.shape(s + 2, shapes[s]);
}

std::int32_t pick(std::mt19937& rng, std::int32_t lo, std::int32_t hi) {
  return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
}

struct Scene {
  support::WorldBuilder b;
  ItemNumber lift = 0;
};

// The lift at height 40 with items crowded on its top (many overlapping
// each other) and around it above and below, at heights that meet often.
void lay(Scene& s, std::uint32_t seed) {
  declare_shapes(s.b);
  std::mt19937 rng(seed);
  s.lift = s.b.add(kLift, 832, 832, 40);
  const int count = pick(rng, 10, 60);
  for (int i = 0; i < count; ++i) {
    const bool on_top = pick(rng, 0, 2) != 0;
    StoredItem it =
        support::stored_at(static_cast<std::uint32_t>(pick(rng, 2, 9)), pick(rng, 40, 54) * 16,
                           pick(rng, 40, 54) * 16, on_top ? 48 : pick(rng, 2, 10) * 8);
    if (pick(rng, 0, 5) == 0) it.flags = itemflag::kMirrored;
    s.b.add(it);
  }
}

// Every record as it lies.
std::vector<std::string> records(const World& w) {
  std::vector<std::string> out;
  for (const Item& it : w.items()) {
    const StoredItem& s = it.stored;
    out.push_back(std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.z) +
                  " off " + std::to_string(it.off_map) + " seq " + std::to_string(it.sequence));
  }
  return out;
}

TEST(CarriedBlocks, LiftsAsTestingEachItemDidUpAndDown) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const std::int32_t dz : {-24, -8, 8, 16, 40}) {
      Scene plain, ours;
      lay(plain, seed);
      lay(ours, seed);
      const auto expected = plain_lift(plain.b.world(), plain.b.data(), plain.lift, dz);
      const auto got = collision::move_checked(ours.b.world(), ours.b.data(), ours.lift, dz);
      const std::string what = "seed " + std::to_string(seed) + " dz " + std::to_string(dz);
      ASSERT_EQ(got, expected) << what;
      ASSERT_EQ(records(ours.b.world()), records(plain.b.world())) << what;
    }
  }
}

// A lift standing inside forty solid items passes over them all (a long
// list, looked up sorted) and stops under the slab above it.
TEST(CarriedBlocks, LiftInsideACrowdPassesOverWhatItStandsIn) {
  support::WorldBuilder b;
  declare_shapes(b);
  const ItemNumber lift = b.add(kLift, 832, 832, 40);
  // Solid, inside the lift, the first ones in the farther cell: listed out
  // of record order.
  for (int i = 0; i < 40; ++i) b.add(2, 840 - 4 * i, 700, 40);
  b.add(kLift, 832, 832, 72);  // a slab 24 above its top
  const auto moved = collision::move_checked(b.world(), b.data(), lift, 40);
  EXPECT_FALSE(moved.moved);
  EXPECT_EQ(b.item(lift).stored.z, 64);
}

// 2,000 items on the lift's top, solid or not: testing each searched the
// crowded cell again, some four million looks; the lift looks at some
// dozens a record (a search of the tree is some dozen nodes).
TEST(CarriedBlocksCost, GrowsWithThePileNotWithItsSquare) {
  for (const std::uint32_t shape : {2u, 3u}) {
    support::WorldBuilder b;
    declare_shapes(b);
    const ItemNumber lift = b.add(kLift, 832, 832, 40);
    for (int i = 0; i < 2000; ++i) b.add(shape, 700, 700, 48);
    const std::uint64_t before = b.world().walked;
    collision::move_checked(b.world(), b.data(), lift, 8);
    const std::uint64_t looks = (b.world().walked - before) / world::kCellWork;
    EXPECT_LT(looks, 100 * b.world().items().size()) << shape;
    EXPECT_EQ(b.item(static_cast<ItemNumber>(lift + 1)).stored.z, shape == 2 ? 48 : 56) << shape;
  }
}

}  // namespace carried_blocks
}  // namespace
