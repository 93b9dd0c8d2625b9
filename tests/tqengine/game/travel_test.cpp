/*
 * Lays eggs into a small world and checks which of them find_destination picks for a number. Each
 * egg has its own x, so the point returned tells which one was taken.
 */
#include "tqengine/src/game/travel.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"

namespace {

constexpr std::uint32_t kTeleport = 5;  // family 8: frame 0 teleporter, 1 destination
constexpr std::uint32_t kOtherEgg = 6;  // family 4

StoredItem egg(std::uint32_t shape, std::int32_t x, std::uint32_t frame, std::uint16_t quality) {
  StoredItem s;
  s.shape = shape;
  s.x = x;
  s.y = 100;
  s.z = 8;
  s.frame = frame;
  s.quality = quality;
  return s;
}

TEST(FindDestination, TakesTheFirstLiveDestinationEggWithTheNumber) {
  support::WorldBuilder b;
  b.shape(kTeleport, {.family = 8}, {8, 8});
  b.shape(kOtherEgg, {.family = 4}, {8, 8});
  b.add(egg(kTeleport, 10, 0, 3));         // a teleporter, not a destination
  b.add(egg(kOtherEgg, 20, 1, 3));         // another family
  b.add(egg(kTeleport, 30, 1, 3), false);  // off the map
  const ItemNumber gone = b.add(egg(kTeleport, 40, 1, 3));
  world::remove_item(b.world(), gone);
  // 0x0203 has the low byte 3, so this egg wins over the one at 60 added after it. The high byte 2
  // does not count: asking for 2 finds nothing.
  b.add(egg(kTeleport, 50, 1, 0x0203));  // the low byte is the number
  b.add(egg(kTeleport, 60, 1, 3));
  EXPECT_EQ(travel::find_destination(b.data(), b.world(), 3), (WorldPoint{50, 100, 8}));
  EXPECT_EQ(travel::find_destination(b.data(), b.world(), 2), std::nullopt);
}

}  // namespace
