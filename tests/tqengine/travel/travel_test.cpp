/*
 * Checks the Avatar's travel, from finding a destination egg to arriving beside it on the same or
 * another map. A teleport needs an Avatar and a map on the game's list, then looks for the egg in
 * that map's World, loading it if needed, and only then moves the Avatar. Within a map the World
 * and its item numbers stay; across maps the inventory is renumbered and only the combat mode
 * follows. The last test steps through the map list in both directions.
 */
#include "tqengine/src/travel/travel.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "tests/support/world_builder.hpp"
#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

constexpr std::uint32_t kTeleport = 5;  // family 8: frame 0 teleporter, 1 destination
// The fixture uses 6 for its own teleporter shape. The two do not clash, because the egg test
// builds a World with its own shape table.
constexpr std::uint32_t kOtherEgg = 6;  // family 4

StoredItem egg(std::uint32_t shape, std::int32_t x, std::uint32_t frame, std::uint16_t quality) {
  StoredItem s;
  s.shape = shape;
  // Only x differs between the eggs in place, so the x of the result tells which egg was taken.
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
  // A removed egg would match in family, frame and number; it must be passed over like the one off
  // the map.
  world::remove_item(b.world(), gone);
  b.add(egg(kTeleport, 50, 1, 0x0203));  // the low byte is the number
  b.add(egg(kTeleport, 60, 1, 3));
  // The egg at 50 has quality 0x0203, whose low byte is 3, and it comes before the one at 60.
  EXPECT_EQ(travel::find_destination(b.data(), b.world(), 3), (WorldPoint{50, 100, 8}));
  // The high byte of 0x0203 is 2, but it is not part of the number, so no egg answers to 2.
  EXPECT_EQ(travel::find_destination(b.data(), b.world(), 2), std::nullopt);
}

}  // namespace

namespace {

using namespace travel_fixture;

constexpr std::uint16_t kTravelWindowOpen = 0x0100;

// The numbers are those on map 3. After a move to another map they no longer name the Avatar's
// things there.
struct Carrying {
  ItemNumber bag = 0;
  ItemNumber coin = 0;
};

// The Avatar at (100, 100) on map 3 with a bag holding a coin, in combat.
Carrying avatar_with_bag(Game& g) {
  StoredItem a = record(kAvatarShape, 100);
  a.npc = 1;
  a.frame = 5;
  a.map_array = 3;
  world::insert_item(g.world, *g.world_data, a, 1, true);
  const ItemNumber bag = put(g, g.world, 1, kBag, kTravelWindowOpen);
  const ItemNumber coin = put(g, g.world, bag, kCoin);
  combat::set_in_combat(g.world, 1, true);
  return {bag, coin};
}

TEST(MoveAvatar, WithinItsMapKeepsInventoryNumbersCombatAndFrame) {
  Game g = bare_game();
  const Carrying c = avatar_with_bag(g);
  // Map 3 is the current map, so no World is exchanged and the bag and coin can keep their
  // numbers. The arrival flag is set all the same.
  ASSERT_TRUE(travel::move_avatar(g, 3, {700, 800, 8}, std::nullopt));
  const Item* a = world::find(g.world, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((WorldPoint{a->stored.x, a->stored.y, a->stored.z}), (WorldPoint{700, 800, 8}));
  EXPECT_EQ(a->stored.frame, 5u);
  EXPECT_EQ(contents::children(g.world, 1), std::vector<ItemNumber>{c.bag});
  EXPECT_EQ(contents::children(g.world, c.bag), std::vector<ItemNumber>{c.coin});
  EXPECT_TRUE(combat::in_combat(g.world, 1));
  EXPECT_EQ(g.flags.teleport_arrival, 1);
  EXPECT_TRUE(g.maps.left.empty());
}

TEST(MoveAvatar, ToAnotherMapCarriesItsInventoryUnderNewNumbers) {
  Game g = bare_game();
  const Carrying c = avatar_with_bag(g);
  World& seven = stored_map(g, 7, 1);
  // Takes an item number on map 7 beforehand, so the arriving bag must be given another.
  const ItemNumber busy = *world::add_item(seven, *g.world_data, record(kCoin, 10), true);
  npc(g, seven, 1, 2000);  // an Avatar record left behind there, with a stale pack
  const ItemNumber stale = put(g, seven, 1, kCoin);

  ASSERT_TRUE(travel::move_avatar(g, 7, {700, 800, 8}, std::nullopt));
  ASSERT_EQ(g.world.map(), 7);
  EXPECT_EQ(world::find(g.maps.left.at(3), 1), nullptr);
  EXPECT_EQ(world::find(g.maps.left.at(3), c.bag), nullptr);
  const Item* a = world::find(g.world, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->stored.x, 700);
  EXPECT_EQ(a->stored.frame, 5u);
  EXPECT_EQ(a->stored.map_array, 7);
  EXPECT_EQ(world::find(g.world, stale), nullptr);
  const std::vector<ItemNumber> pack = contents::children(g.world, 1);
  // One item means that the stale coin went away with the old Avatar record and was not added to
  // the arriving pack.
  ASSERT_EQ(pack.size(), 1u);
  EXPECT_NE(pack[0], busy);
  const Item* bag = world::find(g.world, pack[0]);
  EXPECT_EQ(bag->stored.shape, kBag);
  // The bag was open on map 3 and must arrive closed.
  EXPECT_EQ(bag->stored.flags & kTravelWindowOpen, 0);
  ASSERT_EQ(contents::children(g.world, pack[0]).size(), 1u);
  EXPECT_TRUE(combat::in_combat(g.world, 1));
  EXPECT_EQ(g.flags.teleport_arrival, 1);
}

TEST(MoveAvatar, ToAnotherMapTakesItsCombatModeAndNoneOfItsOtherState) {
  struct Case {
    const char* what;
    bool fighting;                          // on map 3, with targets (9, 9)
    std::optional<CombatTargets> there;     // its targets kept by map 7's World
    std::optional<CombatTargets> expected;  // its targets on map 7 after the move
  };
  const Case cases[] = {
      {"fighting, new to combat there", true, std::nullopt, CombatTargets{}},
      {"fighting, fought there before", true, CombatTargets{4, 4}, CombatTargets{4, 4}},
      {"at peace, fought there before", false, CombatTargets{4, 4}, std::nullopt},
      {"at peace", false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Game g = bare_game();
    avatar_with_bag(g);
    // avatar_with_bag leaves the Avatar in combat, so that is undone first; the peaceful cases
    // would otherwise start out fighting.
    combat::set_in_combat(g.world, 1, false);
    // Setting a target also puts the Avatar into combat, with targets (9, 9). These must not reach
    // map 7: there it gets the targets kept there, (4, 4), or fresh ones.
    if (c.fighting) combat::set_target(g.world, 1, 9);
    actors::set_overlay(g.world, 1, {300, 4, 0, 0, 0});
    world::change_actor(g.world, 1, [](ActorState& s) {
      s.last_action = 5;
      s.last_direction = 3;
      s.blocked_count = 2;
      s.half_toggle = true;
    });
    World& seven = stored_map(g, 7, 1);
    npc(g, seven, 1, 2000);
    if (c.there) combat::restore_targets(seven, 1, *c.there);
    ASSERT_TRUE(travel::move_avatar(g, 7, {700, 800, 8}, std::nullopt)) << c.what;
    // The whole state is compared, so a leftover overlay, last action, direction, blocked count or
    // half toggle from map 3 would fail the test, not just wrong targets.
    EXPECT_EQ(world::actor_state(g.world, 1), ActorState{.combat = c.expected}) << c.what;
    EXPECT_EQ(world::find_actor(g.maps.left.at(3), 1), nullptr) << c.what;
  }
}

TEST(MoveAvatar, WithoutAnAvatarChangesNothing) {
  Game g = bare_game();
  stored_map(g, 7, 1);
  // Map 7 is ready to be entered, so only the missing Avatar can stop the move, and it must do so
  // before the map changes.
  EXPECT_FALSE(travel::move_avatar(g, 7, {1, 2, 3}, std::nullopt));
  EXPECT_EQ(g.world.map(), 3);
  EXPECT_EQ(g.flags.teleport_arrival, 0);
}

TEST(Teleport, GoesToTheFirstDestinationWithTheNumberOnAMapLeftEarlier) {
  Game g = bare_game();
  avatar_with_bag(g);
  World& seven = stored_map(g, 7, 1);
  destination(g, seven, 4, 300);
  // 261 is 0x0105, so its low byte is 5. It comes before the egg at 600, which is why the Avatar
  // ends up at x 500.
  destination(g, seven, 261, 500);  // low byte 5
  destination(g, seven, 5, 600);
  ASSERT_TRUE(travel::teleport(g, 7, 5));
  EXPECT_EQ(g.world.map(), 7);
  EXPECT_EQ(world::find(g.world, 1)->stored.x, 500);
  EXPECT_EQ(world::find(g.world, 1)->stored.z, 16);
}

TEST(Teleport, AMissingDestinationSaysSoAndKeepsTheMapItLoaded) {
  Game g = bare_game();
  avatar_with_bag(g);
  testing::internal::CaptureStderr();
  // No World is stored for map 7 yet, so looking for the egg has to load one. It stays among the
  // maps left although the Avatar never goes there.
  EXPECT_FALSE(travel::teleport(g, 7, 5));
  EXPECT_FALSE(travel::teleport(g, 3, 2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "teleport: no destination 5 on map 7\nteleport: no destination 2 on map 3\n");
  EXPECT_EQ(g.world.map(), 3);
  EXPECT_TRUE(g.maps.left.contains(7));
  EXPECT_EQ(world::find(g.world, 1)->stored.x, 100);
  EXPECT_EQ(g.flags.teleport_arrival, 0);
}

TEST(Teleport, ToAMapTheGameDoesNotHaveIsRefusedWithoutBuildingAWorld) {
  Game g = bare_game();
  avatar_with_bag(g);
  testing::internal::CaptureStderr();
  // Map 9 is not in the list 2, 3, 7. The list is checked first, so no World for it is left
  // behind.
  EXPECT_FALSE(travel::teleport(g, 9, 5));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "teleport: no map 9\n");
  EXPECT_FALSE(g.maps.left.contains(9));
  EXPECT_EQ(g.world.map(), 3);
}

TEST(Teleport, WithoutAnAvatarDoesNothing) {
  Game g = bare_game();
  destination(g, g.world, 5, 300);
  // The destination exists on the current map, so only the missing Avatar can make this fail.
  EXPECT_FALSE(travel::teleport(g, 3, 5));
  EXPECT_FALSE(travel::teleport(g, 7, 5));
  // The Avatar is checked before the target map is loaded; otherwise a World for map 7 would be
  // here.
  EXPECT_TRUE(g.maps.left.empty());
}

// Positions in the list 2, 3, 7 count from 0 and wrap modulo 3. From map 3, four steps give 1 + 4
// = 5, which wraps to 2, map 7. Map 5 is not listed and counts as position 0, so one step leads to
// map 3. The smallest 64-bit step has no positive counterpart, so the wrap must work without
// negating it.
TEST(StepMap, WrapsBothWaysAndCountsFromTheFirstMapWhenOffTheList) {
  struct Case {
    std::uint16_t from;
    std::int64_t step;
    std::uint16_t to;
  };
  const Case cases[] = {
      {7, 1, 2},  {2, -1, 7}, {3, 1, 7},  {5, 1, 3},
      {5, -1, 7}, {3, 4, 7},  {2, -7, 7}, {3, std::numeric_limits<std::int64_t>::min(), 7},
  };
  for (const Case& c : cases) {
    Game g = bare_game();
    g.world = world::empty_world(c.from);
    // Each other listed map gets a visited World, so a step always finds its target stored.
    for (const std::uint16_t m : g.maps.list) {
      if (m != c.from) stored_map(g, m, 1);
    }
    travel::step_map(g, c.step);
    EXPECT_EQ(g.world.map(), c.to) << c.from << " by " << c.step;
  }
}

}  // namespace
