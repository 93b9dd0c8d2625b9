// The game's script host over a small World: numbering of new items, actors
// created over removed NPCs, the ethereal stack, equipping, combat answers,
// NPC stats and the range between two items.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/objcache_writer.hpp"
#include "tests/tqengine/game/host_fixture.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/creatures.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

constexpr std::uint32_t kActorShape = 1;
constexpr std::uint32_t kBagShape = 10;
constexpr std::uint32_t kRockShape = 11;
constexpr std::uint32_t kHelmShape = 12;
constexpr std::uint32_t kBlockShape = 13;

// The starting point of the tests below. Family 6 makes the bag a container, a rock of volume 1
// fits its room of 200, and the block is the one shape with the solid flag. The Avatar stands at
// (1000, 1000, 0), from which other NPCs' distances are measured.
struct HostedGame : hosttest::HostGame {
  HostedGame() {
    shape(kActorShape, {.family = 0, .x_size = 1, .y_size = 1, .z_size = 4});
    shape(kBagShape, {.family = 6, .x_size = 1, .y_size = 1, .z_size = 1, .volume = 200});
    shape(kRockShape,
          {.family = 0, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1, .volume = 1});
    shape(kHelmShape, {.family = 0,
                       .x_size = 1,
                       .y_size = 1,
                       .z_size = 1,
                       .weight = 1,
                       .volume = 1,
                       .body_slot = 6});
    shape(kBlockShape, {.flags = shapeflag::kSolid, .x_size = 1, .y_size = 1, .z_size = 1});
    builder.npc(kAvatar, kActorShape, 1000, 1000, 0);
    stats[kAvatar].strength = 40;
  }
};

// A gap is the low edge of one box less the high edge of the other: gx2 is b.x0 - a.x1 and gy1 is
// a.y0 - b.y1. With b at x 30 to 40 and a at 0 to 10, gx2 is 30 - 10 = 20. With a at 50 to 60 and
// b at 0 to 10 the boxes are 40 apart, yet the answer is the y gap, 0 - 10 = -10. Callers must not
// take the result for a true distance.
TEST(GameHost, BoxRangeFollowsItsChainOfGapComparisonsEvenWhereItGoesNegative) {
  struct Range {
    WorldBox a, b;
    std::int32_t want;
  };
  // Boxes as x0, y0, z0, x1, y1, z1; only x and y count.
  const Range cases[] = {
      {{0, 0, 0, 10, 10, 0}, {5, 5, 0, 20, 20, 0}, 0},    // overlapping
      {{0, 0, 0, 10, 10, 0}, {30, 0, 0, 40, 10, 0}, 20},  // apart along +x: gx2
      {{0, 0, 0, 10, 10, 0}, {0, 25, 0, 10, 30, 0}, 15},  // apart along +y: gy2
      // Apart only toward -x or only toward -y, the chain ends on a
      // negative gap: the scripts get what the comparisons give.
      {{50, 0, 0, 60, 10, 0}, {0, 0, 0, 10, 10, 0}, -10},
      {{0, 50, 0, 10, 60, 0}, {0, 0, 0, 10, 10, 0}, -10},
      {{50, 50, 0, 60, 60, 0}, {0, 0, 0, 10, 30, 0}, 20},    // -x and -y: gy1 picked by c0
      {{0, 0, 0, 10, 10, 0}, {100, 20, 0, 110, 30, 0}, 90},  // +x and +y: the larger, gx2
      {{50, 0, 0, 60, 10, 0}, {0, 30, 0, 10, 40, 0}, 20},    // -x and +y: gy2
  };
  for (const Range& c : cases) {
    EXPECT_EQ(host::box_range(c.a, c.b), c.want)
        << c.a.x0 << "," << c.a.y0 << " / " << c.b.x0 << "," << c.b.y0;
  }
}

TEST(GameHost, CreatedItemsTakeNumbersFromTheCounterAndWrapTo256) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber first = host.create_item({.x = 900, .y = 900, .shape = kRockShape}, true);
  EXPECT_GE(first, kFirstItemNumber);
  // Moving the counter to the last number lets one more creation show the wrap, without making
  // thousands of items.
  world::set_next_number(g.world(), 65535);
  EXPECT_EQ(host.create_item({.shape = kRockShape}, true), 65535);
  const ItemNumber wrapped = host.create_item({.shape = kRockShape}, true);
  // A number in use is passed over: if the first item already holds 256, the counter goes on to
  // 257.
  EXPECT_EQ(wrapped, first == kFirstItemNumber ? 257 : kFirstItemNumber);
  EXPECT_GE(g.world().next_number(), kFirstItemNumber);
}

TEST(GameHost, CreateItemAnswersZeroWhenEveryNumberIsTaken) {
  HostedGame g;
  GameHost host = g.host();
  // The loop ends because create_item answers 0 when numbers run out. The count then shows that
  // none was skipped or left unused.
  std::uint32_t made = 0;
  while (host.create_item({.x = 900, .y = 900, .shape = kRockShape}, true) != 0) ++made;
  EXPECT_EQ(made, kItemNumberCount);
  EXPECT_EQ(host.create_item({.shape = kRockShape}, false), 0);
  // A creation that fails must not push an entry, or a later pop would find a number with no item
  // behind it.
  EXPECT_TRUE(g.world().ethereal.empty());
}

TEST(GameHost, ItemsCreatedOffTheWorldGoOnTheEtherealStack) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber a = host.create_item({.shape = kRockShape}, false);
  const ItemNumber b = host.create_item({.shape = kRockShape}, false);
  // The newest item is at the back, which is the end that ethereal_top and pop_ethereal work on.
  EXPECT_EQ(g.world().ethereal, (std::vector<ItemNumber>{a, b}));
  EXPECT_TRUE(world::find(g.world(), a)->off_map);
  host.destroy_item(b);
  // Destroying an item also takes it off the stack, so the one below becomes the top.
  EXPECT_EQ(host.ethereal_top(), a);
  // A request to destroy the Avatar is ignored.
  host.destroy_item(kAvatar);
  EXPECT_TRUE(host.item_on_map(kAvatar));
}

TEST(GameHost, PopIntoAVanishedContainerDeletesOnlyThePoppedItem) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber bag = g.builder.add(kBagShape, 1100, 1100, 0);
  const ItemNumber kept = host.create_item({.shape = kRockShape}, false);
  const ItemNumber popped = host.create_item({.shape = kRockShape}, false);
  // The bag goes after the items were pushed, so the pop is given a container number that no
  // longer leads anywhere.
  host.destroy_item(bag);
  // The number is still returned although its item has been deleted, so a caller has to check that
  // it exists before using it.
  EXPECT_EQ(host.pop_ethereal({.kind = 2, .container = bag}), popped);
  EXPECT_FALSE(host.item_on_map(popped));
  // item_on_map is true for an item waiting on the stack: it tells whether the item belongs to
  // this World, not whether it has been placed.
  EXPECT_TRUE(host.item_on_map(kept));
  EXPECT_EQ(g.world().ethereal, std::vector<ItemNumber>{kept});
}

TEST(GameHost, PopPlacesByKind) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber bag = g.builder.add(kBagShape, 1100, 1100, 0);
  const ItemNumber rock = g.builder.add(kRockShape, 1200, 1200, 0);
  // Pushed as a, b, c, they are popped as c, b, a.
  const ItemNumber a = host.create_item({.shape = kRockShape}, false);
  const ItemNumber b = host.create_item({.shape = kRockShape}, false);
  const ItemNumber c = host.create_item({.shape = kRockShape}, false);
  EXPECT_EQ(host.pop_ethereal({.kind = 2, .container = bag}), c);
  EXPECT_EQ(host.container_of(c), (ItemHolder{holder::kContainer, bag}));
  // Not a container: into the world at its x and y, the given z.
  EXPECT_EQ(host.pop_ethereal({.kind = 2, .container = rock, .point = {0, 0, 24}}), b);
  // The rock's own x and y are used, 1200 rather than the 0 in the point; z is the 24 that was
  // asked for.
  EXPECT_EQ(host.item_record(b)->x, 1200);
  EXPECT_EQ(host.item_record(b)->z, 24);
  EXPECT_EQ(host.pop_ethereal({.kind = 1, .point = {1300, 1310, 0}}), a);
  EXPECT_EQ(host.item_record(a)->y, 1310);
  EXPECT_FALSE(world::find(g.world(), a)->off_map);
  // All three items are placed by now, and an empty stack answers with no value instead of 0.
  EXPECT_EQ(host.pop_ethereal({.kind = 1}), std::nullopt);
}

TEST(GameHost, CreateActorRevivesARemovedNpcUnderItsNumber) {
  HostedGame g;
  g.builder.npc(5, kActorShape, 1010, 1010, 0);
  world::remove_item(g.world(), 5);
  // Removing an NPC leaves its record in the table and the index in the number map. raw still
  // reads that index, where index_of treats the NPC as gone.
  const std::uint32_t tombstone = g.world().number_map().raw(5);
  const std::size_t records = g.world().items().size();
  const std::uint64_t generation = g.world().generation();
  GameHost host = g.host();
  const CreatedActor made = host.create_actor(5, kActorShape, 3);
  ASSERT_TRUE(made.created);
  const auto index = world::index_of(g.world(), 5);
  ASSERT_TRUE(index.has_value());
  // Into its own record: an NPC may come back any number of times.
  EXPECT_EQ(*index, tombstone);
  EXPECT_EQ(g.world().items().size(), records);
  // The table does not grow on a revival, so its size cannot show the change; the generation has
  // to.
  EXPECT_NE(g.world().generation(), generation);
  EXPECT_EQ(host.item_record(5)->frame, 3u);
  EXPECT_EQ(host.item_record(5)->npc, 5);
  // A revived actor waits on the ethereal stack, like an item created off the World, until
  // something places it.
  EXPECT_EQ(host.ethereal_top(), 5);
  // Filed like any item lying in the world, and marked for redrawing.
  EXPECT_TRUE(g.world().changed_flags()[*index]);
  EXPECT_FALSE(world::find(g.world(), 5)->removed);
}

TEST(GameHost, RemovedItemNumbersAreNeverRevived) {
  HostedGame g;
  const ItemNumber rock = g.builder.add(kRockShape, 1100, 1100, 0);
  world::remove_item(g.world(), rock);
  GameHost host = g.host();
  // Revival is for NPC numbers; the rock had an item number. The refusal must also leave nothing
  // behind under that number, which the next check looks at.
  EXPECT_FALSE(host.create_actor(rock, kActorShape, 0).created);
  EXPECT_FALSE(world::index_of(g.world(), rock).has_value());
  EXPECT_FALSE(world::revive_npc(g.world(), g.builder.data(), rock, {}));
  // A live NPC is not revived either.
  EXPECT_FALSE(world::revive_npc(g.world(), g.builder.data(), kAvatar, {}));
}

TEST(GameHost, CreateActorDrawsStatsFromTheCreatureRow) {
  const combat::CreatureType& row = combat::creature_table().front();
  HostedGame g;
  GameHost host = g.host();
  // A copy of the generator, taken before create_actor draws from the real one, foretells its
  // numbers. The order matters: the first draw sets hit points and the second dexterity, so an
  // extra draw in between would break the test.
  XorShift32 rng = g.world().rng;
  const std::uint32_t r1 = rng.next();
  const std::uint32_t r2 = rng.next();
  const CreatedActor made = host.create_actor(7, row.shape, 0);
  ASSERT_TRUE(made.created);
  const NpcStats& s = g.stats[7];
  const auto in = [](std::uint32_t r, std::uint32_t lo, std::uint32_t hi) {
    // Both ends are included: with lo 10, hi 14 and r 7 the result is 10 + 7 % 5 = 12. A high end
    // below the low one gives lo, which also avoids a remainder by zero when hi is lo - 1.
    return hi < lo ? lo : lo + r % (hi - lo + 1);
  };
  EXPECT_EQ(s.hit_points,
            static_cast<std::int16_t>(in(r1, row.hit_points_low, row.hit_points_high)));
  EXPECT_EQ(s.dexterity, in(r2, row.dexterity_low, row.dexterity_high));
  EXPECT_EQ(made.dexterity, s.dexterity);
  // One byte holds both alignments, the NPC's own in the low four bits and its enemy's in the high
  // four: 0x21 would give 1 and 2.
  EXPECT_EQ(s.alignment, row.alignments & 0x0F);
  EXPECT_EQ(s.enemy_alignment, row.alignments >> 4);
  // A live NPC on the map is not replaced.
  EXPECT_FALSE(host.create_actor(7, row.shape, 0).created);
}

TEST(GameHost, EquipPlacesTheItemAtItsPaperDollSpot) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber helm = g.builder.add(kHelmShape, 1010, 1010, 0);
  ASSERT_TRUE(host.equip(kAvatar, helm));
  // Once worn, the record's coordinates are a spot on the wearer's paper doll, so 1010 becomes 16
  // and the old place in the World is overwritten.
  const StoredItem r = *host.item_record(helm);
  EXPECT_EQ(r.x, 16);
  EXPECT_EQ(r.y, 18);
  EXPECT_EQ(r.z, 5);
  EXPECT_TRUE(r.flags & itemflag::kWorn);
  EXPECT_EQ(host.container_of(helm), (ItemHolder{holder::kContainer, kAvatar}));
}

TEST(GameHost, CombatAndStatsAnswers) {
  HostedGame g;
  g.builder.npc(3, kActorShape, 1020, 1000, 0);
  GameHost host = g.host();
  // Setting a target also puts the actor in combat; no separate call is made here.
  host.set_target(kAvatar, 3);
  EXPECT_TRUE(host.in_combat(kAvatar));
  EXPECT_EQ(host.target_of(kAvatar), 3);
  g.stats[3].dead = true;
  EXPECT_EQ(host.target_of(kAvatar), 0);  // the combat map still names it
  EXPECT_EQ(combat::targets(g.world(), kAvatar).current, 3);
  EXPECT_EQ(host.npc_dead(3), 1);
  // Three answers are possible, so the result is not a plain yes or no: 1 is dead, and 300, which
  // is no NPC here, gives 2.
  EXPECT_EQ(host.npc_dead(300), 2);
  EXPECT_EQ(host.event_item(3), 0);
  EXPECT_EQ(host.event_item(kAvatar), 1);
  EXPECT_EQ(host.event_item(4), 2);
  // Asking about NPC 3 also left a mark on its item, so event_item is not a mere query.
  EXPECT_TRUE(world::find(g.world(), 3)->event_mark);

  g.stats[3].dead = false;
  // To count as an enemy nearby, NPC 3 is made alive again and put in combat.
  host.set_in_combat(3, true);
  // NPC 3 stands at x 1020 and the Avatar at 1000, so the distance is 20; the limit itself counts
  // as near.
  EXPECT_TRUE(host.enemies_near(kAvatar, 20));
  EXPECT_FALSE(host.enemies_near(kAvatar, 19));
  g.stats[3].feign_death = 5;
  EXPECT_FALSE(host.enemies_near(kAvatar, 20));

  EXPECT_EQ(host.npc_stats(kAvatar)->strength, 40);
  EXPECT_EQ(host.npc_stats(4), std::nullopt);  // not in the World
  g.stats[3].refuses_anims = true;
  // An actor that refuses animations gets its outcome at once and must not be left busy, or a
  // script waiting for it would not go on.
  EXPECT_EQ(host.actor_anim_start(3, 0, 2), (AnimOutcome{true, 0}));
  EXPECT_FALSE(host.actor_busy(3));
}

TEST(GameHost, ScriptsPutOnlyItemsOfTheWorldInCombat) {
  HostedGame g;
  g.builder.npc(3, kActorShape, 1020, 1000, 0);
  const ItemNumber rock = g.builder.add(kRockShape, 1100, 1100, 0);
  world::remove_item(g.world(), rock);
  GameHost host = g.host();
  // Any 16-bit number would otherwise make a record, and a line of the
  // side file, of its own.
  for (std::uint32_t n = 0; n < 65536; ++n) {
    host.set_in_combat(static_cast<std::uint16_t>(n), true);
    host.set_target(static_cast<std::uint16_t>(n), 3);
  }
  EXPECT_EQ(combat::actors_in_combat(g.world()), (std::vector<ItemNumber>{kAvatar, 3}));
  // The Avatar and NPC 3 are the only items in the World during the loop, so two records are all
  // that may exist after 65536 tries.
  EXPECT_EQ(g.world().actors.size(), 2u);
  EXPECT_FALSE(host.in_combat(rock)) << "a removed item is no longer of the World";
  // The loop also reached 3 itself, which is why NPC 3 is its own target.
  EXPECT_EQ(combat::targets(g.world(), 3), (CombatTargets{3, 3}));
  host.set_in_combat(3, false);
  host.set_in_combat(400, false);
  EXPECT_EQ(combat::actors_in_combat(g.world()), (std::vector<ItemNumber>{kAvatar}));
}

TEST(GameHost, ContainerMovesCheckTheFamilyAndTheRoom) {
  HostedGame g;
  GameHost host = g.host();
  const ItemNumber bag = g.builder.add(kBagShape, 1100, 1100, 0);
  const ItemNumber rock = g.builder.add(kRockShape, 1200, 1200, 0);
  const ItemNumber pebble = g.builder.add(kRockShape, 1300, 1300, 0);
  // The rock is refused for its family: it is not a container, however small the pebble.
  EXPECT_FALSE(host.fits_in_container(pebble, rock, false));
  // A true answer here also means the pebble has been moved: the next line finds it in the bag.
  // Calling this just to ask would change the World.
  EXPECT_TRUE(host.fits_in_container(pebble, bag, false));
  EXPECT_EQ(host.contents(bag), std::vector<std::uint16_t>{pebble});
  EXPECT_EQ(host.item_map(pebble), g.world().map());
  EXPECT_EQ(host.item_map(9999), std::nullopt);
}

TEST(GameHost, NpcsOfAMapLeftEarlierAreReadAndWrittenThere) {
  HostedGame g;
  World other = world::empty_world(7);
  world::insert_item(other, g.builder.data(), {.x = 500, .y = 500, .shape = kActorShape, .npc = 9},
                     9, true);
  // The World is moved into the table, so from here on NPC 9 has to be reached through g.maps.
  g.maps.emplace(7, std::move(other));
  GameHost host = g.host();
  // item_on_map asks about the current map alone, while item_map, item_record and the writing
  // calls also search the maps left earlier.
  EXPECT_FALSE(host.item_on_map(9));
  EXPECT_EQ(host.item_map(9), 7);
  StoredItem r = *host.item_record(9);
  EXPECT_EQ(r.x, 500);
  // item_record gives a copy, so the new frame has no effect until set_item_record writes it back.
  r.frame = 4;
  host.set_item_record(9, r);
  EXPECT_EQ(world::find(g.maps.at(7), 9)->stored.frame, 4u);
  host.remove_item_from_map(9, true);
  EXPECT_TRUE(world::find(g.maps.at(7), 9)->off_map);
  // Without a table of other maps nothing is found there.
  GameHost alone({g.world(), g.builder.data(), g.data, g.stats, nullptr});
  EXPECT_EQ(alone.item_map(9), std::nullopt);
}

TEST(GameHost, AnNpcOnAMapNeverVisitedIsReadFromTheCacheAndWrittenAfterLoadingItsMap) {
  HostedGame g;
  support::ObjectCacheWriter cache;
  // The NPC exists in the cache slot alone, filed under map 40, which has not been loaded.
  cache.slot(22, {.first = 60, .second = 70, .shape = kActorShape, .map_array = 40});
  g.data.object_cache = cache.cache();
  GameHost host = g.host();
  const auto r = host.item_record(22);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->x, 60);
  EXPECT_EQ(r->y, 70);
  // Reading must not load the map as a side effect; writing, two lines down, does.
  EXPECT_FALSE(g.maps.contains(40));
  host.set_item_record(22, *r);
  EXPECT_TRUE(g.maps.contains(40));
  // An NPC whose map is the current one is not written anywhere.
  cache.slot(23, {.first = 60, .second = 70, .shape = kActorShape, .map_array = 0});
  // The host was made before this replacement, so it has to read the cache from g.data each time
  // rather than keep its own.
  g.data.object_cache = cache.cache();
  host.set_item_record(23, *r);
  EXPECT_FALSE(g.maps.contains(0));
}

TEST(GameHost, AnimFrameReadsTheEntryAtTheStepModuloTheCount) {
  HostedGame g;
  auto action = std::make_shared<AnimAction>();
  // Direction 2 alone gets frames, two of them, so the checks below can ask for a direction with
  // none.
  action->directions[2] = {
      AnimFrame{.frame = 0x123, .frame_flags = 0x0820, .z_offset = -2, .advance = 0x21, .sound = 7},
      AnimFrame{.frame = 5},
  };
  auto shape = std::make_shared<AnimShape>();
  shape->actions[3] = action;
  g.data.anim.shapes = {nullptr, shape};
  GameHost host = g.host();
  // Step 2 with two frames wraps to entry 0, and step 3 to entry 1.
  const auto f = host.anim_frame(1, 3, 2, 2);
  ASSERT_TRUE(f.has_value());
  // From the top: 07 is the sound, FE is the z offset -2 as a byte, and 0923 is frame 0x123
  // together with 0x0800 from the frame flags.
  EXPECT_EQ(f->word, 0x07FE0923u);
  EXPECT_TRUE(f->flag);
  EXPECT_EQ(f->count, 2u);
  EXPECT_EQ(host.anim_frame(1, 3, 2, 3)->word, 5u);
  // A direction without frames must be caught before the remainder is taken, as its count would be
  // zero.
  EXPECT_EQ(host.anim_frame(1, 3, 1, 0), std::nullopt);
  // Shape 0 is a null entry in the table, and it answers with no value like the empty direction
  // above.
  EXPECT_EQ(host.anim_frame(0, 3, 2, 0), std::nullopt);
}

TEST(GameHost, FitTestsAskOnlySolidShapesAboutBlockers) {
  HostedGame g;
  g.builder.add(kBlockShape, 2000, 2000, 0);
  GameHost host = g.host();
  EXPECT_FALSE(host.fits_at(kBlockShape, {2000, 2000, 0}));
  // Eight higher the block at z 0 is no longer in the way.
  EXPECT_TRUE(host.fits_at(kBlockShape, {2000, 2000, 8}));
  // The rock lacks the solid flag, so the block does not hinder it; 999, a shape not set up here,
  // is treated the same way.
  EXPECT_TRUE(host.fits_at(kRockShape, {2000, 2000, 0}));
  EXPECT_TRUE(host.fits_at(999, {2000, 2000, 0}));
  // Resting on the block's top, flags bit 2 skips the surface test.
  EXPECT_FALSE(host.fits_at_point(kBlockShape, {2000, 2000, 0}, 0x04, false, 0));
  // At z 40 there is nothing under the block, which does not matter with this flag set.
  EXPECT_TRUE(host.fits_at_point(kBlockShape, {2000, 2000, 40}, 0x04, false, 0));
}

TEST(GameHost, MoveItemReportsWhatTouchedItAndWhereItWent) {
  HostedGame g;
  const ItemNumber rock = g.builder.add(kRockShape, 1100, 1100, 0);
  GameHost host = g.host();
  const auto report = host.move_item(rock, {1400, 1400, 0}, true);
  // A report means that the item was found, and placed tells whether the move took effect. An
  // unknown number gives no report at all.
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->placed);
  EXPECT_EQ(host.item_record(rock)->x, 1400);
  EXPECT_EQ(host.move_item(9999, {0, 0, 0}, false), std::nullopt);
}

}  // namespace
