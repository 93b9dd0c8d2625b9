// The walk along stacks gives the list of the plain walk, which searches the
// cells under every item it follows and keeps a set of the items it met,
// however it turns to the index of the World; and it costs about what it
// takes, where the plain walk searched a whole pile again for each item.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/stack_index.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {
// Named: the test files are built together, and their names would meet.
namespace stacked_walk {

using Numbers = std::vector<ItemNumber>;

// --- the plain walk, as the engine first had it --------------------------------

struct PlainLevel {
  Numbers candidates;
  WorldBox box;
  bool on_top = false;
  bool below = false;
  std::size_t next = 0;
  int stage = 0;
};

std::optional<PlainLevel> plain_level(const World& w, ItemNumber item, bool on_top, bool below) {
  const auto box = world::box_in_world(w, item);
  const auto index = world::index_of(w, item);
  if (!box || !index) return std::nullopt;
  const std::vector<std::uint32_t> found =
      search::CellQuery(w, search::footprint_of(*box), [&](std::uint32_t i, const Item& it) {
        return search::is_stacked_with(i, it, *index, *box, on_top, below);
      }).collect();
  return PlainLevel{search::numbers_in_order(w, found), *box, on_top, below};
}

Numbers plain_walk(const World& w, ItemNumber item, bool on_top, bool below, bool recursive) {
  Numbers out;
  std::vector<PlainLevel> levels;
  if (auto first = plain_level(w, item, on_top, below)) levels.push_back(std::move(*first));
  std::set<ItemNumber> seen{item};
  while (!levels.empty()) {
    PlainLevel& l = levels.back();
    if (l.next == l.candidates.size()) {
      levels.pop_back();
      continue;
    }
    const ItemNumber m = l.candidates[l.next];
    const auto mbox = world::box_in_world(w, m);
    if (!mbox || (l.stage == 0 && !seen.insert(m).second)) {
      ++l.next;
      continue;
    }
    const int stage = l.stage++;
    const bool deeper_allowed = recursive && levels.size() < actors::kMaxStackDepth;
    std::optional<PlainLevel> deeper;
    if (stage == 0 && deeper_allowed && l.on_top && mbox->z0 == l.box.z1 && mbox->z1 != l.box.z1) {
      deeper = plain_level(w, m, true, false);
    } else if (stage == 1 && deeper_allowed && l.below && mbox->z1 == l.box.z0 &&
               mbox->z0 != l.box.z0) {
      deeper = plain_level(w, m, false, true);
    } else if (stage == 2) {
      out.push_back(m);
      ++l.next;
      l.stage = 0;
    }
    if (deeper) levels.push_back(std::move(*deeper));
  }
  return out;
}

// --- worlds --------------------------------------------------------------------

constexpr std::uint32_t kBag = 9;  // a container

// Footprints of no area, of one or several cells, and items of no height;
// shape s is kShapes[s - 1].
constexpr ShapeInfo kShapes[] = {
    {.x_size = 1, .y_size = 1, .z_size = 1}, {.x_size = 2, .y_size = 1, .z_size = 2},
    {.x_size = 0, .y_size = 0, .z_size = 1}, {.x_size = 1, .y_size = 0, .z_size = 1},
    {.x_size = 3, .y_size = 3, .z_size = 0}, {.x_size = 10, .y_size = 2, .z_size = 1},
    {.x_size = 2, .y_size = 2, .z_size = 4}, {.x_size = 20, .y_size = 20, .z_size = 1},
};

void declare_shapes(support::WorldBuilder& b) {
  for (std::uint32_t s = 0; s < std::size(kShapes); ++s) b.shape(s + 1, kShapes[s]);
  b.shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 50});
}

std::int32_t pick(std::mt19937& rng, std::int32_t lo, std::int32_t hi) {
  return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
}

// Items crowded around a corner of four cells, at heights that meet often;
// a few in bags, removed, off the map, mirrored, or where the box's corners
// wrap past the ends of the range.
void crowd(support::WorldBuilder& b, std::mt19937& rng, int count) {
  std::vector<ItemNumber> added;
  for (int i = 0; i < count; ++i) {
    StoredItem s =
        support::stored_at(static_cast<std::uint32_t>(pick(rng, 1, 8)), pick(rng, 15, 26) * 16,
                           pick(rng, 15, 26) * 16, pick(rng, 0, 8) * 8);
    if (pick(rng, 0, 9) == 0) s.flags = itemflag::kMirrored;
    const int kind = pick(rng, 0, 39);
    if (kind == 0) {
      s.x = std::numeric_limits<std::int32_t>::min() + pick(rng, 0, 40);
      s.z = std::numeric_limits<std::int32_t>::max() - pick(rng, 0, 12);
    } else if (kind == 1) {
      s.z = std::numeric_limits<std::int32_t>::min() + pick(rng, 0, 12);
    }
    added.push_back(b.add(s));
    if (kind == 2 && added.size() > 1) b.put(added[added.size() - 2], kBag);
  }
  for (const ItemNumber n : added) {
    const int fate = pick(rng, 0, 29);
    if (fate == 0) world::remove_item(b.world(), n);
    if (fate == 1) world::set_off_map(b.world(), n, true);
  }
}

struct Ways {
  bool on_top;
  bool below;
};
constexpr Ways kWays[] = {{true, false}, {false, true}, {true, true}};

// Every item of the World asked every way: the walk turning at once, early,
// late and never gives the plain walk's list.
void expect_as_plain(const World& w, const std::string& where) {
  constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t turns[] = {0, 100, kNever};
  for (std::uint32_t i = 0; i < w.items().size(); ++i) {
    const ItemNumber n = w.numbers()[i];
    for (const Ways& way : kWays) {
      const std::string what = where + " item " + std::to_string(n) + " up " +
                               std::to_string(way.on_top) + " down " + std::to_string(way.below);
      const Numbers plain = plain_walk(w, n, way.on_top, way.below, true);
      for (const std::uint64_t turn : turns) {
        Numbers got;
        actors::stacked_walk(w, n, way.on_top, way.below, turn, got);
        ASSERT_EQ(got, plain) << what << " turning after " << turn;
      }
      Numbers flat;
      actors::touching(w, n, way.on_top, way.below, false, flat);
      ASSERT_EQ(flat, plain_walk(w, n, way.on_top, way.below, false)) << what << " not recursive";
    }
  }
}

TEST(StackedWalk, GivesThePlainWalksListInCrowdsOfEveryKind) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    support::WorldBuilder b;
    declare_shapes(b);
    std::mt19937 rng(seed);
    crowd(b, rng, 30 + static_cast<int>(seed) * 3);
    expect_as_plain(b.world(), "seed " + std::to_string(seed));
  }
}

// Layers of two crates, each resting on both below it; towers past the
// depth limit; and both beside a column whose tops wrap past the largest z.
TEST(StackedWalk, GivesThePlainWalksListOnLatticesTowersAndWrappedHeights) {
  support::WorldBuilder b;
  declare_shapes(b);
  for (std::int32_t layer = 0; layer < 12; ++layer) {
    b.add(7, 700, 700, layer * 32);
    b.add(7, 720, 720, layer * 32);
    b.add(7, 740, 700, layer * 32);
  }
  for (std::int32_t level = 0; level < 66; ++level) b.add(1, 2000, 2000, level * 8);
  for (std::int32_t level = 0; level < 66; ++level) b.add(7, 2010, 2000, 16 + level * 32);
  const auto top = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() - 20);
  for (std::uint32_t level = 0; level < 6; ++level) {
    b.add(support::stored_at(1, 3000, 3000, static_cast<std::int32_t>(top + 8 * level)));
  }
  expect_as_plain(b.world(), "lattice");
}

// Layers of items on a grid closer than their footprints, each resting on
// several below: the walk from the base opens a level for nearly every item,
// most finding one or two the levels before did not take.
struct LatticeCase {
  const char* name;
  std::uint32_t shapes[2];  // of the even and the odd layers
  std::int32_t x0, y0;      // the first item's place
  std::int32_t step;        // the grid
  std::int32_t shift;       // each layer's grid moved by this along x and y
  std::int32_t side, layers;
  bool mirror_odd;  // the odd layers' items turned a quarter
};

constexpr std::uint32_t kSlab = 8;  // 640 x 640 x 8

// The base, a slab under the lattice, and the lattice.
ItemNumber lay_lattice(support::WorldBuilder& b, const LatticeCase& c) {
  declare_shapes(b);
  const ItemNumber base = b.add(kSlab, c.x0 + 600, c.y0 + 600, 0);
  std::int32_t z = 8;
  for (std::int32_t layer = 0; layer < c.layers; ++layer) {
    const std::uint32_t shape = c.shapes[layer % 2];
    for (std::int32_t i = 0; i < c.side * c.side; ++i) {
      StoredItem s = support::stored_at(shape, c.x0 + c.step * (i % c.side) + c.shift * layer,
                                        c.y0 + c.step * (i / c.side) + c.shift * layer, z);
      if (c.mirror_odd && layer % 2 == 1) s.flags = itemflag::kMirrored;
      b.add(s);
    }
    z += 8 * kShapes[shape - 1].z_size;
  }
  return base;
}

// clang-format off
const LatticeCase kLattices[] = {
    {"24-unit grid, each on up to nine", {1, 1}, 600, 600, 24, 0, 5, 4, false},
    {"7-unit grid, each on up to 25", {1, 1}, 600, 600, 7, 0, 5, 4, false},
    {"bricks shifted half a step a layer", {2, 2}, 600, 600, 40, 20, 4, 5, false},
    {"across a corner of four cells", {7, 1}, 230, 230, 20, 3, 4, 4, false},
    {"mirrored odd layers of long items", {2, 6}, 700, 700, 30, -10, 4, 4, true},
};
// clang-format on

TEST(StackedWalk, GivesThePlainWalksListOnLatticesOfEveryGrid) {
  for (const LatticeCase& c : kLattices) {
    support::WorldBuilder b;
    lay_lattice(b, c);
    expect_as_plain(b.world(), c.name);
  }
}

// --- cost ----------------------------------------------------------------------

constexpr std::uint32_t kPlain = 1;  // 1 x 1 x 1
constexpr std::uint32_t kPoint = 3;  // no footprint

struct Pile {
  support::WorldBuilder b;
  ItemNumber base = 0;
};

// The base, and on its top `count` items of the shape on one spot, then as
// many again right above them.
void pile(Pile& p, std::uint32_t shape, std::int32_t count, bool second_layer) {
  declare_shapes(p.b);
  p.base = p.b.add(kPlain, 1000, 1000, 0);
  for (std::int32_t i = 0; i < count; ++i) p.b.add(shape, 990, 990, 8);
  if (second_layer) {
    for (std::int32_t i = 0; i < count; ++i) p.b.add(shape, 990, 990, 16);
  }
}

// What the walk over the base charges, in looks at a cell entry, turning to
// the index where touching does, or at once.
std::uint64_t charge(const World& w, ItemNumber base, bool index_at_once, Numbers& out) {
  const std::uint64_t before = w.walked;
  if (index_at_once) {
    actors::stacked_walk(w, base, true, false, 0, out);
  } else {
    actors::touching(w, base, true, false, true, out);
  }
  return (w.walked - before) / world::kCellWork;
}

// The plain walk searched the pile's cell again for each item, some four
// million looks for 2,000 items; the walk looks at a few dozen a record.
TEST(StackedWalkCost, GrowsWithThePileNotWithItsSquare) {
  struct Case {
    const char* name;
    std::uint32_t shape;
    bool second_layer;
    std::size_t listed;
  };
  const Case cases[] = {
      {"one layer", kPlain, false, 2000},
      {"two layers", kPlain, true, 4000},
      {"points under points", kPoint, true, 2000},
  };
  for (const Case& c : cases) {
    for (const bool at_once : {false, true}) {
      Pile p;
      pile(p, c.shape, 2000, c.second_layer);
      Numbers out;
      const std::uint64_t looks = charge(p.b.world(), p.base, at_once, out);
      const std::size_t records = p.b.world().items().size();
      EXPECT_EQ(out.size(), c.listed) << c.name << at_once;
      EXPECT_LT(looks, 64 * records) << c.name << at_once;
      // Honest: at least a look at every record, to index them.
      EXPECT_GT(looks, records) << c.name << at_once;
    }
  }
}

// A walk through a lattice or a field of towers opens a level for every
// item it lists, each a search of the index and a read of the item's record
// scattered through the World's; the walk is charged for each beyond the
// index's making, where it once was charged about the nodes it looked at
// and ran several times slower than its charge.
TEST(StackedWalkCost, ALatticeIsChargedForEveryLevelItOpens) {
  // Looks at a cell entry for each level, at least: the measured cost of a
  // level, 0.1 to 0.3 microseconds, is some 40 to 100 such looks.
  constexpr std::uint64_t kLevelLooks = 40;
  // clang-format off
  const LatticeCase cases[] = {
      {"towers", {1, 1}, 600, 600, 32, 0, 10, 8, false},
      {"24-unit grid", {1, 1}, 600, 600, 24, 0, 10, 8, false},
      {"7-unit grid", {1, 1}, 600, 600, 7, 0, 8, 6, false},
  };
  // clang-format on
  for (const LatticeCase& c : cases) {
    support::WorldBuilder b;
    const ItemNumber base = lay_lattice(b, c);
    const World& w = b.world();
    // The index the walk makes, made alone to see what it charges.
    stacks::Taken taken(w.items().size());
    taken.add(*world::index_of(w, base));
    const std::uint64_t before = w.walked;
    const stacks::StackIndex index(w, stacks::Face::kBottom, taken);
    const std::uint64_t making = (w.walked - before) / world::kCellWork;
    Numbers out;
    const std::uint64_t walk = charge(w, base, true, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.side * c.side * c.layers)) << c.name;
    EXPECT_GE(walk - making, kLevelLooks * out.size())
        << c.name << " per level " << (walk - making) / out.size();
  }
}

// A small pile is walked through its cells alone: no index of the World.
TEST(StackedWalkCost, ASmallStackCostsItsCellsOnly) {
  support::WorldBuilder b;
  declare_shapes(b);
  b.floor(kPlain, 0, 40);  // 1,600 items elsewhere
  const ItemNumber base = b.add(kPlain, 5000, 5000, 0);
  for (std::int32_t i = 0; i < 3; ++i) b.add(kPlain, 5000, 5000, 8 + 8 * i);
  Numbers out;
  EXPECT_LT(charge(b.world(), base, false, out), 40u);
  EXPECT_EQ(out.size(), 3u);
}

}  // namespace stacked_walk
}  // namespace
