// Actors whose death animation has ended: what they carry falls at their
// feet with new sequence numbers, and they are struck down into bodies.
#include "tqengine/src/combat/collapses.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/search.hpp"

namespace {

constexpr std::uint32_t kPerson = 2;
constexpr std::uint32_t kSword = 3;
constexpr std::uint32_t kBag = 4;
constexpr std::uint32_t kCoin = 5;
constexpr ItemNumber kNpc = 7;
constexpr std::uint16_t kBodyFlags = 0x0880;

struct Fallen {
  Game g;
  ItemNumber sword;
  ItemNumber bag;
  ItemNumber coin;
};

// An NPC standing at (1000, 1000, 16) that wields a sword and carries a bag
// (a temporary item) with a coin in it.
Fallen fallen() {
  Game g = support::GameBuilder()
               .shape(kPerson, {.x_size = 2, .y_size = 2, .z_size = 8})
               .shape(kSword, {.x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kBag, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1})
               .shape(kCoin, {.family = 2, .x_size = 1, .y_size = 1, .z_size = 1})
               .build();
  StoredItem body = support::stored_at(kPerson, 1000, 1000, 16);
  body.npc = kNpc;
  support::lay(g, g.world, kNpc, body);
  const ItemNumber sword =
      support::put(g, g.world, kNpc, support::stored_at(kSword, 30, 20, 0, itemflag::kWorn));
  const ItemNumber bag =
      support::put(g, g.world, kNpc, support::stored_at(kBag, 40, 20, 0, itemflag::kTemporary));
  const ItemNumber coin = support::put(g, g.world, bag, support::stored_at(kCoin, 5, 5));
  return {std::move(g), sword, bag, coin};
}

TEST(Collapse, WhatTheDeadCarriedLiesAtItsFeetAndTheBodyIsStruckDown) {
  Fallen f = fallen();
  const std::int32_t low = f.g.world.seq_low();
  const std::int32_t high = f.g.world.seq_high();
  f.g.world.death_queue.push_back(kNpc);
  game::TickScratch scratch;
  EXPECT_TRUE(combat::collapse_dead(f.g, scratch));

  EXPECT_TRUE(f.g.world.death_queue.empty());
  for (const ItemNumber n : {f.sword, f.bag}) {
    const Item* it = world::find(f.g.world, n);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->holder.kind, holder::kWorld) << n;
    EXPECT_EQ(it->off_map, 0) << n;
    EXPECT_EQ((WorldPoint{it->stored.x, it->stored.y, it->stored.z}), (WorldPoint{1000, 1000, 16}));
    EXPECT_EQ(it->stored.flags & (itemflag::kContained | itemflag::kWorn), 0) << n;
  }
  // Both lie in the cells at the feet, where searches find them.
  EXPECT_EQ(search::items_in_square(f.g.world, 990, 990, 4),
            (std::vector<ItemNumber>{f.sword, f.bag}));
  // One new number each: the temporary bag after everything, the sword
  // before.
  EXPECT_EQ(world::find(f.g.world, f.sword)->sequence, low - 1);
  EXPECT_EQ(world::find(f.g.world, f.bag)->sequence, high + 1);
  EXPECT_EQ(f.g.world.seq_low(), low - 1);
  EXPECT_EQ(f.g.world.seq_high(), high + 1);
  EXPECT_EQ(contents::children(f.g.world, f.bag), (std::vector<ItemNumber>{f.coin}))
      << "only what the body held directly falls";

  const Item* body = world::find(f.g.world, kNpc);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->stored.flags & kBodyFlags, kBodyFlags);
  EXPECT_EQ(body->off_map, 1);
  EXPECT_TRUE(contents::children(f.g.world, kNpc).empty());
}

TEST(Collapse, AnActorGoneOrOffTheMapIsLeftAlone) {
  Fallen f = fallen();
  world::set_off_map(f.g.world, kNpc, true);
  f.g.world.death_queue = {kNpc, 90};  // 90 is not in the World at all
  game::TickScratch scratch;
  combat::collapse_dead(f.g, scratch);
  EXPECT_TRUE(f.g.world.death_queue.empty());
  EXPECT_EQ(contents::children(f.g.world, kNpc), (std::vector<ItemNumber>{f.sword, f.bag}));
  EXPECT_EQ(world::find(f.g.world, kNpc)->stored.flags & kBodyFlags, 0);
}

TEST(Collapse, TheTickCollapsesTheDeadItsAnimationsQueued) {
  Fallen f = fallen();
  f.g.world.death_queue.push_back(kNpc);
  game::tick(f.g);
  EXPECT_EQ(world::find(f.g.world, f.sword)->holder.kind, holder::kWorld);
  EXPECT_EQ(world::find(f.g.world, kNpc)->stored.flags & kBodyFlags, kBodyFlags);
}

}  // namespace
