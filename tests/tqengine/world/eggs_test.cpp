/*
 * Checks which eggs fire as the Avatar moves about, and how a loaded game starts out. A test
 * places eggs and the Avatar, then calls egg_query, which reports the eggs just entered and
 * updates the state it works from: a hatched mark on each egg and an arrival flag kept by the
 * caller. That makes the order of moves and queries part of each test. settle_eggs sets the marks
 * from where the Avatar stands and returns whether the flag should be raised.
 */
#include "tqengine/src/world/eggs.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"

namespace {

constexpr std::uint32_t kAvatarShape = 1;
constexpr std::uint32_t kUsecodeEgg = 5;    // family 4
constexpr std::uint32_t kTeleporter = 6;    // family 8: frame 1 is a destination only
constexpr std::uint32_t kEggsOtherEgg = 7;  // family 7

// Eggs stand at 100, 100 unless a test moves them, and the range is stored in npc_array.
StoredItem egg(std::uint32_t shape, std::int32_t z = 0, std::uint8_t range = 0x11) {
  StoredItem s;
  s.shape = shape;
  s.x = 100;
  s.y = 100;
  s.z = z;
  s.npc_array = range;
  return s;
}

struct EggWorld {
  EggWorld() {
    b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8}, {8});
    b.shape(kUsecodeEgg, {.family = 4}, {8});
    b.shape(kTeleporter, {.family = 8}, {8, 8});
    b.shape(kEggsOtherEgg, {.family = 7}, {8});
  }
  // The Avatar is item 1. The first call creates it and later ones overwrite its record, so it
  // moves without changing number. Its y stays level with the eggs, and only x and z decide
  // whether it is in reach.
  void avatar(std::int32_t x, std::int32_t z = 0) {
    StoredItem s;
    s.shape = kAvatarShape;
    s.x = x;
    s.y = 100;
    s.z = z;
    s.npc = 1;
    if (world::find(b.world(), 1) == nullptr) {
      world::insert_item(b.world(), b.data(), s, 1, true);
    } else {
      world::set_record_of(b.world(), b.data(), 1, s);
    }
  }
  // Pass the same arrival flag each time: a query may clear it, and the next one depends on that.
  std::vector<EggEntry> query() { return world::egg_query(b.world(), b.data(), arrival); }

  support::WorldBuilder b;
  std::uint8_t arrival = 0;
};

TEST(EggQuery, FiresOnEntryOnceAndAgainAfterTheAvatarLeftAndCameBack) {
  EggWorld e;
  const ItemNumber n = e.b.add(egg(kUsecodeEgg));
  e.avatar(100);
  EXPECT_EQ(e.query(), (std::vector<EggEntry>{EggHatch{n}}));
  // The Avatar has not moved, so the egg counts as entered and stays quiet. It fires again only
  // after a query has seen the Avatar away at 1000.
  EXPECT_TRUE(e.query().empty());
  e.avatar(1000);
  EXPECT_TRUE(e.query().empty());
  e.avatar(100);
  EXPECT_EQ(e.query(), (std::vector<EggEntry>{EggHatch{n}}));
}

TEST(EggQuery, ReachesFortyEightUnitsUpOrDownAndNoFurther) {
  struct Case {
    std::int32_t egg_z;
    bool fires;
  };
  for (const Case c : {Case{48, true}, Case{49, false}, Case{-48, true}, Case{-49, false}}) {
    // A new world for each case, so that no mark from the case before keeps an egg quiet.
    EggWorld e;
    e.b.add(egg(kUsecodeEgg, c.egg_z));
    e.avatar(100);
    EXPECT_EQ(e.query().size(), c.fires ? 1u : 0u) << c.egg_z;
  }
}

TEST(EggQuery, AZeroRangeEggFiresWhenTheAvatarsBoxCoversItsPoint) {
  EggWorld e;
  e.b.add(egg(kUsecodeEgg, 0, 0));
  e.avatar(100);
  EXPECT_EQ(e.query().size(), 1u);
  // The Avatar's size of 2 covers 64 units back from its position. Standing at 200 it reaches down
  // to 136, short of the egg at 100.
  e.avatar(200);
  EXPECT_TRUE(e.query().empty());
}

TEST(EggQuery, EggsEnteredTogetherComeInEggListOrder) {
  EggWorld e;
  StoredItem tele = egg(kTeleporter);
  // Only the low byte of the quality is reported, so 0x0207 gives 7, while the 9 comes from
  // map_array. The family 7 egg is entered as well but adds no entry.
  tele.quality = 0x0207;
  tele.map_array = 9;
  const ItemNumber first = e.b.add(egg(kUsecodeEgg));
  e.b.add(tele);
  e.b.add(egg(kEggsOtherEgg));
  const ItemNumber last = e.b.add(egg(kUsecodeEgg));
  e.avatar(100);
  EXPECT_EQ(e.query(), (std::vector<EggEntry>{EggHatch{first}, EggTeleport{9, 7}, EggHatch{last}}));
}

TEST(EggQuery, AnArrivalKeepsTeleportersQuietUntilTheAvatarLeftThemAll) {
  EggWorld e;
  e.b.add(egg(kTeleporter));
  e.avatar(100);
  // The flag stands for having just been teleported here. It stays up while the Avatar is still in
  // the teleporter, is cleared by the query that finds it gone, and the next entry fires as usual.
  e.arrival = 1;
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 1);
  e.avatar(1000);
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 0);
  e.avatar(100);
  EXPECT_EQ(e.query().size(), 1u);
}

TEST(EggQuery, ADestinationNeverFiresAndNeverClearsTheArrivalFlag) {
  EggWorld e;
  StoredItem dest = egg(kTeleporter);
  dest.frame = 1;
  e.b.add(dest);
  e.avatar(100);
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 0);
  // With a real teleporter added and the flag up, a step to 110 still reports nothing and leaves
  // the flag as it was.
  e.b.add(egg(kTeleporter, 0, 0x33));
  e.arrival = 1;
  e.avatar(110);
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 1);
}

TEST(EggQuery, WithoutTheAvatarNothingFiresAndNothingChanges) {
  EggWorld e;
  e.b.add(egg(kUsecodeEgg));
  e.arrival = 1;
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 1);
}

bool hatched(EggWorld& e, ItemNumber n) {
  return e.b.world().item(*world::index_of(e.b.world(), n)).hatched != 0;
}

// A loaded game's Avatar has stood where it is: the eggs holding it count as
// entered, the others are armed, and a teleporter among the first stands for
// an arrival.
TEST(SettleEggs, EggsHoldingTheAvatarCountAsEnteredAndATeleporterAsAnArrival) {
  struct Case {
    const char* what;
    std::uint32_t shape;
    std::uint32_t frame;
    std::int32_t x;
    bool inside;
    bool arrival;
  };
  const Case cases[] = {
      {"usecode egg under the Avatar", kUsecodeEgg, 0, 100, true, false},
      {"other egg under the Avatar", kEggsOtherEgg, 0, 100, true, false},
      {"teleporter under the Avatar", kTeleporter, 0, 100, true, true},
      {"destination under the Avatar", kTeleporter, 1, 100, true, false},
      {"usecode egg away", kUsecodeEgg, 0, 1000, false, false},
      {"teleporter away", kTeleporter, 0, 1000, false, false},
  };
  for (const Case& c : cases) {
    EggWorld e;
    StoredItem s = egg(c.shape);
    s.frame = c.frame;
    s.x = c.x;
    const ItemNumber n = e.b.add(s);
    // The mark starts as the opposite of what is expected, so a case passes only if settle_eggs
    // wrote it.
    world::set_hatched(e.b.world(), *world::index_of(e.b.world(), n), !c.inside);
    e.avatar(100);
    EXPECT_EQ(world::settle_eggs(e.b.world(), e.b.data()), c.arrival) << c.what;
    EXPECT_EQ(hatched(e, n), c.inside) << c.what;
  }
}

TEST(SettleEggs, NothingFiresUntilTheAvatarLeavesAndComesBack) {
  EggWorld e;
  const ItemNumber hatch = e.b.add(egg(kUsecodeEgg));
  StoredItem tele = egg(kTeleporter);
  tele.quality = 4;
  tele.map_array = 2;
  e.b.add(tele);
  e.avatar(100);
  // The result becomes the flag for the queries that follow. The mark keeps the usecode egg quiet,
  // and the teleporter waits for the flag to be cleared as well.
  e.arrival = world::settle_eggs(e.b.world(), e.b.data()) ? 1 : 0;
  EXPECT_TRUE(e.query().empty());
  EXPECT_TRUE(e.query().empty());
  e.avatar(1000);
  EXPECT_TRUE(e.query().empty());
  EXPECT_EQ(e.arrival, 0);
  e.avatar(100);
  EXPECT_EQ(e.query(), (std::vector<EggEntry>{EggHatch{hatch}, EggTeleport{2, 4}}));
}

TEST(SettleEggs, WithoutTheAvatarEveryEggIsArmed) {
  EggWorld e;
  const ItemNumber n = e.b.add(egg(kTeleporter));
  // Marked beforehand, so that finding it armed proves that settle_eggs cleared it. Without an
  // Avatar egg_query leaves its state alone, but this call still resets the eggs.
  world::set_hatched(e.b.world(), *world::index_of(e.b.world(), n), true);
  EXPECT_FALSE(world::settle_eggs(e.b.world(), e.b.data()));
  EXPECT_FALSE(hatched(e, n));
}

}  // namespace
