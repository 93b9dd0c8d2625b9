// The player's throw: what goes before the launch, where the item starts,
// the aim's spread from the Avatar's dexterity and the launch itself.
#include "tqengine/src/items/throw.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/tqengine/items/carry_game.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/items/throw_start.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/throw_arc.hpp"

namespace {

using namespace carrytest;

// The spread is 120 less four times the dexterity, never under 20: 24 gives 120 - 96 = 24, while
// 30 would give 0 and is held at 20. In the last case the table has no record for the Avatar, so
// the 25 is lost and 10 gives 80.
TEST(AimSpread, NarrowsWithDexterityDownTo20) {
  struct Case {
    std::size_t stats;
    std::uint8_t dexterity;
    std::int32_t spread;
  };
  const Case cases[] = {
      {256, 0, 120}, {256, 5, 100},  {256, 10, 80}, {256, 25, 20},
      {256, 30, 20}, {256, 255, 20}, {2, 24, 24},   {1, 25, 80},  // 10 without a record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.dexterity} << " of " << c.stats);
    Game g = carry_game(false);
    // Written before the resize, because a table of one record has no entry for the Avatar to
    // write to.
    g.npc_stats[kAvatar].dexterity = c.dexterity;
    g.npc_stats.resize(c.stats);
    EXPECT_EQ(items::aim_spread(g), c.spread);
  }
}

// The launch of a throw from the backpack toward the target, with the
// offsets that the World's generator gives from `seed`.
struct Launch {
  ThrowStart start;
  std::int64_t ox = 0;
  std::int64_t oy = 0;
};

// Works out what throw_item should do from the same state. It has to run before the throw, which
// moves the item and advances the generator, and it needs both the Avatar and the item, since the
// start is dereferenced unchecked.
Launch expected_launch(const Game& g, ItemNumber n, WorldPoint target) {
  Launch out{*items::throw_start(g, n, target.x, target.y)};
  // A copy, so that these draws leave the World's generator where the throw will find it.
  XorShift32 rng = g.world.rng;
  // Counts both ends and zero: a spread of 100 gives 201 values, from -100 to 100.
  const std::uint32_t width = 2u * static_cast<std::uint32_t>(items::aim_spread(g)) + 1u;
  // The x offset takes the first draw and y the second; swapping them would swap the offsets.
  // Widening to a signed 64-bit value before the subtraction lets the result go below zero.
  out.ox = std::int64_t{rng.next() % width} - items::aim_spread(g);
  out.oy = std::int64_t{rng.next() % width} - items::aim_spread(g);
  return out;
}

TEST(Throw, PlacesTheItemAtItsStartAndLaunchesItAtTheSpreadAim) {
  const WorldPoint target{4600, 4100, 0};
  for (const std::uint8_t dexterity : {5, 25}) {
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
      SCOPED_TRACE(testing::Message() << "dexterity " << int{dexterity} << " seed " << seed);
      Game g = carry_game(false);
      g.npc_stats[kAvatar].dexterity = dexterity;
      // The multiplier is odd, so no seed from 1 to 19 becomes zero in 32 bits, a state that an
      // xorshift generator can't leave.
      g.world.rng.state = seed * 2654435761u;
      const ItemNumber coin = put(g, kBackpack, kCoinShape);
      world::set_record_of(g.world, *g.world_data, coin, [&] {
        StoredItem s = world::find(g.world, coin)->stored;
        // Both bits are set beforehand so that the check after the throw can show they were
        // cleared.
        s.flags = 0x0082;
        return s;
      }());
      const Launch l = expected_launch(g, coin, target);
      const std::int64_t bound = dexterity >= 25 ? 20 : 100;
      EXPECT_LE(std::abs(l.ox), bound);
      EXPECT_LE(std::abs(l.oy), bound);
      // A copy moved on by two draws. Equal states afterwards show that the throw drew for x and y
      // and for nothing else.
      XorShift32 after = g.world.rng;
      after.next();
      after.next();

      items::throw_item(g, coin, target, items::before_move(g, coin));
      EXPECT_EQ(g.world.rng.state, after.state) << "two draws";
      const StoredItem& s = world::find(g.world, coin)->stored;
      EXPECT_EQ((WorldPoint{s.x, s.y, s.z}), (WorldPoint{l.start.x, l.start.y, l.start.z}));
      EXPECT_EQ(s.flags & 0x0082, 0);
      // The arc runs from the start to the shifted aim. Only x and y are shifted; the target's
      // height is used as given.
      const items::ThrowArc arc =
          items::throw_arc({l.start.x, l.start.y, l.start.z},
                           {static_cast<std::int32_t>(target.x + l.ox),
                            static_cast<std::int32_t>(target.y + l.oy), target.z},
                           l.start.speed, items::kMoveGravity);
      const MovingItem* flying = game::moving_items::find(g.moving_items, coin);
      // Stops the test here when the item isn't moving, because the next lines read through the
      // pointer.
      ASSERT_NE(flying, nullptr);
      EXPECT_EQ((WorldPoint{flying->vx, flying->vy, flying->vz}),
                (WorldPoint{arc.vx, arc.vy, arc.vz}));
      EXPECT_EQ(flying->gravity, items::kMoveGravity);
    }
  }
}

TEST(Throw, ReleasesWhatTouchedAndDropsWhatRestedBeforeItFlies) {
  Game g = carry_game(true);
  // Gives the game an Avatar state, whose facing is read at the end of the test.
  g.avatar = AvatarState{};
  const ItemNumber chest = lay(g, 700, kChestShape, 4100, 4000);  // 4036..4100 x 3936..4000
  // Inside the chest's footprint and at z 32, so it rests on the chest and has to fall once that
  // leaves.
  const ItemNumber bottle = lay(g, 701, kCoinShape, 4080, 3980, 32);
  const ItemNumber beside = lay(g, 702, kCoinShape, 4110, 3990, 4);  // reaches into it
  // Taken while the neighbours are still in contact with the chest; once it has moved, the World
  // no longer shows what touched it.
  const MoveSnapshot s = items::before_move(g, chest);
  items::throw_item(g, chest, {4100, 4600, 0}, s);
  const std::vector<Started> events = started(g);
  ASSERT_GE(events.size(), 2u);
  // The last argument is compared with itself, so this pins the item and the event alone, and that
  // the release comes first.
  EXPECT_EQ(events[0], (Started{beside, items::kReleaseEvent, events[0].last_arg}));
  EXPECT_EQ(started(g, items::kJustMovedEvent).size(), 1u);
  EXPECT_EQ(started(g, items::kJustMovedEvent)[0].item, chest);
  EXPECT_TRUE(game::moving_items::contains(g.moving_items, bottle));
  EXPECT_TRUE(game::moving_items::contains(g.moving_items, chest));
  EXPECT_EQ(g.avatar->facing, 4u) << "toward the chosen point";
}

// Without the Avatar there is no start to throw from. The supported bottle has been dropped by
// then, but the item keeps its place, nothing is drawn from the generator and no "just moved"
// event starts.
TEST(Throw, AnItemWhoseStartIsGoneStaysWhereItWas) {
  Game g = carry_game(true);
  lay(g, 700, kChestShape, 4100, 4000);
  const ItemNumber bottle = lay(g, 701, kCoinShape, 4080, 3980, 32);
  const MoveSnapshot s = items::before_move(g, 700);
  world::remove_item(g.world, kAvatar);
  // Kept to show that the aim's two draws are not made when there is no launch.
  const std::uint32_t state = g.world.rng.state;
  items::throw_item(g, 700, {4100, 4600, 0}, s);
  EXPECT_EQ(world::find(g.world, 700)->stored.x, 4100);
  EXPECT_FALSE(game::moving_items::contains(g.moving_items, 700));
  EXPECT_TRUE(game::moving_items::contains(g.moving_items, bottle)) << "it fell all the same";
  EXPECT_EQ(g.world.rng.state, state);
  EXPECT_TRUE(started(g, items::kJustMovedEvent).empty());
}

}  // namespace
