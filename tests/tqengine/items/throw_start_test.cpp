// Where the Avatar's throws start and how fast they fly.
#include "tqengine/src/items/throw_start.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 5;   // 2 x 3 cells, 5 high: 64 x 96 x 20 units
constexpr std::uint32_t kRockShape = 6;     // 1 x 2 cells: 32 x 64 units
constexpr std::uint32_t kNoInfoShape = 40;  // past the table
constexpr ItemNumber kRock = 300;

constexpr std::int32_t kX = 1000;
constexpr std::int32_t kY = 2000;
constexpr std::int32_t kZ = 40;

// The rock lies inside the Avatar, as a carried item does, so a start near the Avatar can't come
// from the rock's own coordinates, which are 0, 0.
Game throw_game(std::uint8_t rock_weight = 0) {
  Game g = support::GameBuilder()
               .shape(kAvatarShape, {.x_size = 2, .y_size = 3, .z_size = 5})
               .shape(kRockShape, {.x_size = 1, .y_size = 2, .weight = rock_weight})
               .build();
  support::lay(g, g.world, kAvatar, support::stored_at(kAvatarShape, kX, kY, kZ));
  // Fixes the number that the next put hands out; the tests look the rock up as kRock.
  world::set_next_number(g.world, kRock);
  support::put(g, g.world, kAvatar, support::stored_at(kRockShape, 0, 0));
  return g;
}

// A position is the high corner of a footprint, so the Avatar covers kX - 64 to kX. Thrown toward
// +x, the 32-wide rock at kX + 32 covers kX to kX + 32 and just touches it; toward -x it ends at
// kX - 64. The x axis wins only when its distance is strictly larger, so ties go to y, and a y
// distance of zero counts as the low side.
TEST(ThrowStart, LeavesFromTheSideThatFacesTheTarget) {
  struct Case {
    const char* name;
    std::int32_t tx, ty;
    std::int32_t x, y;
  };
  // Halves of the footprint differences: (32 - 64) / 2 = -16 across x,
  // (64 - 96) / 2 = -16 across y.
  const Case cases[] = {
      {"mainly +x", kX + 100, kY + 10, kX + 32, kY - 16},
      {"mainly -x", kX - 100, kY - 10, kX - 64, kY - 16},
      {"mainly +y", kX + 10, kY + 100, kX - 16, kY + 64},
      {"mainly -y", kX - 10, kY - 100, kX - 16, kY - 96},
      {"diagonal, taken as y", kX + 50, kY + 50, kX - 16, kY + 64},
      {"diagonal away, taken as y", kX + 50, kY - 50, kX - 16, kY - 96},
      {"on the Avatar", kX, kY, kX - 16, kY - 96},
  };
  // One const game serves all cases, since throw_start reads the game and changes nothing.
  const Game g = throw_game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = items::throw_start(g, kRock, c.tx, c.ty);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->x, c.x);
    EXPECT_EQ(start->y, c.y);
    // The Avatar is 20 units high, so the start is level with its top on whichever side the item
    // leaves.
    EXPECT_EQ(start->z, kZ + 20);
  }
}

// With a size of zero the item sits on the Avatar's edge itself, and centring leaves half the
// Avatar's size: (0 - 96) / 2 = -48 across y and (0 - 64) / 2 = -32 across x.
TEST(ThrowStart, AShapeWithoutInformationHasNoFootprint) {
  Game g = throw_game();
  const ItemNumber stone =
      support::put(g, g.world, kAvatar, support::stored_at(kNoInfoShape, 0, 0));
  const auto along_x = items::throw_start(g, stone, kX + 100, kY);
  ASSERT_TRUE(along_x);
  EXPECT_EQ(along_x->x, kX);
  EXPECT_EQ(along_x->y, kY - 48);
  const auto along_y = items::throw_start(g, stone, kX, kY + 100);
  ASSERT_TRUE(along_y);
  EXPECT_EQ(along_y->x, kX - 32);
  EXPECT_EQ(along_y->y, kY);
}

TEST(ThrowStart, SpeedIsStrengthLessTheTenthOfTheWeightAboveABaseOf64) {
  struct Case {
    std::uint8_t shape_weight;             // the item weighs ten times this
    std::optional<std::uint8_t> strength;  // none: a short stats table
    std::int32_t speed;
  };
  // Strength less weight is held at -63 or more, so the speed stays at least 1 and the item still
  // flies. A strength of 255 gives 64 + 255 = 319, so the sum is not cut to a byte.
  const Case cases[] = {
      {5, 20, 79},            // 64 + 20 - 5
      {100, 0, 1},            // 64 - 100 held at -63
      {0, std::nullopt, 74},  // strength 10
      {3, std::nullopt, 71}, {0, 255, 319},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.shape_weight});
    Game g = throw_game(c.shape_weight);
    if (c.strength) {
      g.npc_stats[kAvatar].strength = *c.strength;
    } else {
      // Leaves record 0 alone, so the Avatar has none and strength counts as 10: with weight 3
      // that is 64 + 10 - 3 = 71.
      g.npc_stats.resize(1);
    }
    const auto start = items::throw_start(g, kRock, kX + 100, kY);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->speed, c.speed);
  }
}

TEST(ThrowStart, TheWeightCountsWhatTheItemHolds) {
  Game g = throw_game(2);
  g.npc_stats[kAvatar].strength = 10;
  // A second rock goes into the first. Each weighs 20, together 40, and a tenth of that takes 4
  // off the speed.
  support::put(g, g.world, kRock, support::stored_at(kRockShape, 0, 0));
  const auto start = items::throw_start(g, kRock, kX + 100, kY);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->speed, 64 + 10 - 4);
}

// The missing item is tried while the Avatar still stands; after the removal the first check would
// pass for the wrong reason.
TEST(ThrowStart, NothingWithoutTheAvatarOrTheItem) {
  Game g = throw_game();
  EXPECT_FALSE(items::throw_start(g, 999, kX, kY));
  world::remove_item(g.world, kAvatar);
  EXPECT_FALSE(items::throw_start(g, kRock, kX, kY));
}

}  // namespace
