// The moving items' tick over a heap: items hovering in it cost about
// nothing and keep no lists; a falling heap moves, strikes and lands as it
// would without the bound on the tick's work while the bound is not
// reached; past it the rest of the list waits unmoved, first in line, and
// is carried out on later ticks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/contact_strikes.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/gravity/gravity.hpp"
#include "tqengine/src/gravity/tick_steps.hpp"

namespace {
// Named: the test files of a unity build are compiled together.
namespace heap_step {

using Numbers = std::vector<ItemNumber>;

constexpr std::uint32_t kPiece = 1;  // 1 x 1 x 1
constexpr std::uint32_t kFloor = 2;  // 8 x 8 x 1, solid
constexpr ItemNumber kFirst = 400;
constexpr std::int32_t kAt = 1100;
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// A floor (top at 8) under n pieces on one spot at height z, each with an
// NPC word so that it rests where it first lands. Every piece answers hit,
// gotHit and release, and so does the floor.
Game heap_game(std::uint32_t n, std::int32_t z) {
  Game g = support::GameBuilder()
               .shape(kPiece, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1})
               .shape(kFloor, {.flags = shapeflag::kSolid, .x_size = 8, .y_size = 8, .z_size = 1})
               .scripts()
               .build();
  std::string classes;
  for (const auto& [name, shape] : {std::pair{"Piece", kPiece}, {"Floor", kFloor}})
    classes +=
        fmt::format("class {} {}\nevent 5\n  end\nevent 6\n  end\nevent 9\n  end\n", name, shape);
  support::load_scripts(g, classes);
  support::lay(g, g.world, kFirst - 1, support::stored_at(kFloor, kAt + 100, kAt + 100, 0));
  for (std::uint32_t i = 0; i < n; ++i) {
    StoredItem s = support::stored_at(kPiece, kAt, kAt, z);
    s.npc = 1;
    support::lay(g, g.world, static_cast<ItemNumber>(kFirst + i), s);
  }
  return g;
}

void push_all(Game& g, std::uint32_t n, game::Velocity v, std::int32_t gravity) {
  for (std::uint32_t i = 0; i < n; ++i)
    game::push_item(g, static_cast<ItemNumber>(kFirst + i), v, gravity, std::nullopt);
}

// n items 40 units up in one heap, all falling with gravity 4.
Game falling_heap(std::uint32_t n) {
  Game g = heap_game(n, 40);
  push_all(g, n, {}, 4);
  return g;
}

// The tick's moving-item steps: the snapshot, the step within `work`, the
// contacts.
game::TickScratch tick_moving(Game& g, std::uint64_t work) {
  game::TickScratch scratch;
  gravity::settle(g, scratch);
  gravity::step_moving_within(g, scratch, work);
  game::strike_contacts(g, scratch);
  return scratch;
}

Numbers listed(const Game& g) { return game::moving_items::numbers(g.moving_items); }

std::vector<WorldPoint> places(const Game& g, std::uint32_t n) {
  std::vector<WorldPoint> out;
  for (std::uint32_t i = 0; i < n; ++i) {
    const StoredItem& s = world::find(g.world, static_cast<ItemNumber>(kFirst + i))->stored;
    out.push_back({s.x, s.y, s.z});
  }
  return out;
}

TEST(HeapStep, HoveringItemsCostLittleAndKeepNoLists) {
  constexpr std::uint32_t kCount = 400;
  Game g = heap_game(kCount, 8);
  push_all(g, kCount, {}, 0);
  const std::vector<WorldPoint> before = places(g, kCount);
  for (int tick = 0; tick < 3; ++tick) {
    const std::uint64_t walked = g.world.walked;
    const game::TickScratch scratch = tick_moving(g, gravity::kTickWork);
    // Each piece touches all the others: a list of them each would be the
    // heap's square (160,000), as would a sweep through the heap each.
    EXPECT_LT(g.world.walked - walked, 16u * kCount);
    EXPECT_EQ(scratch.settled.size(), kCount);
    EXPECT_TRUE(scratch.contacts.empty());
    EXPECT_TRUE(scratch.landings.empty());
  }
  EXPECT_LE(sizeof(collision::Settling), 64u) << "a snapshot entry holds no list";
  EXPECT_EQ(places(g, kCount), before);
  EXPECT_EQ(listed(g).size(), kCount);
  EXPECT_TRUE(support::process_items(g).empty());
}

TEST(HeapStep, AFallingHeapWithinTheBoundMovesStrikesAndLandsAsWithout) {
  constexpr std::uint32_t kCount = 64;
  Game bounded = falling_heap(kCount);
  Game unbounded = falling_heap(kCount);
  int ticks = 0;
  while (!unbounded.moving_items.list.empty() && ticks++ < 20) {
    const game::TickScratch a = tick_moving(bounded, gravity::kTickWork);
    const game::TickScratch b = tick_moving(unbounded, kUnbounded);
    EXPECT_EQ(a.contacts, b.contacts) << "tick " << ticks;
    EXPECT_EQ(a.landings, b.landings) << "tick " << ticks;
    EXPECT_EQ(listed(bounded), listed(unbounded)) << "tick " << ticks;
    EXPECT_EQ(places(bounded, kCount), places(unbounded, kCount)) << "tick " << ticks;
    EXPECT_EQ(support::process_items(bounded), support::process_items(unbounded));
  }
  EXPECT_TRUE(bounded.moving_items.list.empty());
  // They met the floor and struck it, each its own way.
  EXPECT_EQ(support::process_items(bounded).size(), 2u * kCount);
}

TEST(HeapStep, PastTheBoundTheRestWaitUnmovedAndGoFirstNextTick) {
  constexpr std::uint32_t kCount = 6;
  Game g = heap_game(kCount, 40);
  push_all(g, kCount, {0, 0, -4}, 4);
  const std::vector<MovingItem> records = g.moving_items.list;
  // The least work there is: one record a tick, the first in line.
  const game::TickScratch first = tick_moving(g, 1);
  std::vector<WorldPoint> expected = places(g, kCount);
  EXPECT_EQ(expected[0].z, 36);
  for (std::uint32_t i = 1; i < kCount; ++i) {
    EXPECT_EQ(expected[i].z, 40) << i;
    EXPECT_EQ(g.moving_items.list[i - 1], records[i]) << "untouched while waiting";
  }
  EXPECT_EQ(listed(g),
            (Numbers{kFirst + 1, kFirst + 2, kFirst + 3, kFirst + 4, kFirst + 5, kFirst}));
  EXPECT_EQ(first.settled.size(), kCount);
  EXPECT_TRUE(first.contacts.empty());

  tick_moving(g, 1);
  EXPECT_EQ(places(g, kCount)[1].z, 36);
  EXPECT_EQ(places(g, kCount)[0].z, 36) << "stepped last tick, it waits its turn";
  EXPECT_EQ(listed(g).front(), kFirst + 2);
}

TEST(HeapStep, PastTheBoundEveryItemStillLandsWhereItWouldHave) {
  constexpr std::uint32_t kCount = 12;
  Game slow = falling_heap(kCount);
  Game fast = falling_heap(kCount);
  std::vector<Landing> slow_landings, fast_landings;
  int slow_ticks = 0, fast_ticks = 0;
  for (; !fast.moving_items.list.empty() && fast_ticks < 100; ++fast_ticks) {
    for (Landing& l : tick_moving(fast, kUnbounded).landings) fast_landings.push_back(l);
  }
  for (; !slow.moving_items.list.empty() && slow_ticks < 1000; ++slow_ticks) {
    for (Landing& l : tick_moving(slow, 1).landings) slow_landings.push_back(l);
  }
  EXPECT_TRUE(slow.moving_items.list.empty());
  EXPECT_GT(slow_ticks, fast_ticks);
  EXPECT_EQ(places(slow, kCount), places(fast, kCount));
  auto by_item = [](const Landing& a, const Landing& b) { return a.item < b.item; };
  std::sort(slow_landings.begin(), slow_landings.end(), by_item);
  std::sort(fast_landings.begin(), fast_landings.end(), by_item);
  EXPECT_EQ(slow_landings, fast_landings) << "each once, from the same height";
  EXPECT_EQ(fast_landings.size(), kCount);
}

}  // namespace heap_step
}  // namespace
