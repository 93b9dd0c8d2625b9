/*
 * Checks the rules for moving items between holders, and the measures those rules rest on. The
 * first tests fix weight and volume; check_room builds on volume, and check_move adds the tests
 * for nesting, body slots and, when the full check is asked for, room and the Avatar's load. An
 * empty optional means the move is allowed, and otherwise it holds the reason for refusing. Later
 * tests cover the paperdoll, worn items by slot, and weapon records with their hold shapes. The
 * shape numbers matter, because several rules apply to one number and not to the shape's data.
 */
#include "tqengine/src/world/moves.hpp"

#include <gtest/gtest.h>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/contents.hpp"
#include "tqengine/src/world/equipment.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/measures.hpp"

namespace {

using contents::MoveCheck;

// Shapes of the fixture.
constexpr std::uint32_t kMovesBag = 10;   // container, volume 10, weight 2
// A volume of 0 has two meanings: the box takes up 1 in another container, but has room for 32
// itself.
constexpr std::uint32_t kBox = 11;        // container, volume 0
constexpr std::uint32_t kCoins = 12;      // family 2, volume 3, weight 2
constexpr std::uint32_t kArrows = 13;     // family 9, volume 3, weight 2
constexpr std::uint32_t kMovesRock = 14;  // volume 4, weight 5
constexpr std::uint32_t kHelm = 15;       // body slot 3
constexpr std::uint32_t kCap = 16;        // body slot 3
constexpr std::uint32_t kSword = 17;      // body slot 6
constexpr std::uint32_t kRing = 529;      // any slot
// Weighs 300 by its number alone; the weight of 1 given in the fixture would make it 10.
constexpr std::uint32_t kHeavy = 115;
// Its contents are left out of its weight, both when it is weighed itself and when it lies in
// another container.
constexpr std::uint32_t kCarrier = 79;
constexpr std::uint32_t kMovesBody = 1;
constexpr std::uint32_t kBulky = 78;  // goes into the backpack up to 500
// Same volume and weight as kBulky, but without the special backpack rule, so only the shape
// number tells the two apart.
constexpr std::uint32_t kLarge = 30;

// Describes the shapes above and places the Avatar, then offers short forms for the world, its
// data and the two measures. Tests add what else they need, so each starts with an Avatar who
// carries nothing.
class Moves : public ::testing::Test {
 protected:
  Moves() {
    b.shape(kMovesBody, {});
    b.shape(kMovesBag, {.family = 6, .weight = 2, .volume = 10});
    b.shape(kBox, {.family = 6, .weight = 1, .volume = 0});
    b.shape(kCoins, {.family = 2, .weight = 2, .volume = 3});
    b.shape(kArrows, {.family = 9, .weight = 2, .volume = 3});
    b.shape(kMovesRock, {.weight = 5, .volume = 4});
    // Three frames, so the paperdoll test can ask for a next frame that exists and for one that
    // does not.
    b.shape(kHelm, {.weight = 1, .volume = 2, .body_slot = 3}, {8, 8, 8});
    b.shape(kCap, {.weight = 1, .volume = 1, .body_slot = 3});
    b.shape(kSword, {.weight = 3, .volume = 2, .body_slot = 6});
    b.shape(kRing, {.weight = 1, .volume = 1, .body_slot = 2});
    b.shape(kHeavy, {.weight = 1, .volume = 1});
    b.shape(kCarrier, {.family = 6, .weight = 1, .volume = 50});
    b.shape(kBulky, {.weight = 1, .volume = 100});
    b.shape(kLarge, {.weight = 1, .volume = 100});
    b.npc(kAvatar, kMovesBody, 1000, 1000);
  }
  World& w() { return b.world(); }
  const WorldData& d() { return b.data(); }
  std::uint32_t weight(ItemNumber n) { return contents::weight(d(), w(), n); }
  std::uint32_t volume(ItemNumber n) { return contents::volume(d(), w(), n); }
  // Makes a loose stack whose count is stored in the quality field, the one that the quantity
  // families read.
  ItemNumber stack_of(std::uint32_t shape, std::uint16_t quality) {
    StoredItem s;
    s.shape = shape;
    s.quality = quality;
    return b.add(s);
  }
  support::WorldBuilder b;
};

TEST_F(Moves, QuantityItemsWeighAndFillByTheirCount) {
  const ItemNumber coins = stack_of(kCoins, 250);
  // Coins are rounded up over the whole stack, not per coin: 250 * 3 = 750 fills 8 units, and 250
  // * 2 = 500 weighs 50. Arrows divide the volume by 10 and do not divide the weight.
  EXPECT_EQ(volume(coins), 8u);   // ceil(750 / 100)
  EXPECT_EQ(weight(coins), 50u);  // ceil(500 / 10)
  const ItemNumber arrows = stack_of(kArrows, 7);
  EXPECT_EQ(volume(arrows), 3u);   // ceil(21 / 10)
  EXPECT_EQ(weight(arrows), 14u);  // 2 * 7
  // An ordinary item weighs ten times its shape's weight, here 5 * 10.
  EXPECT_EQ(weight(b.add(kMovesRock, 0, 0)), 50u);
}

TEST_F(Moves, SpecialShapesWeighByTheirOwnRules) {
  EXPECT_EQ(weight(b.add(kHeavy, 0, 0)), 300u);
  EXPECT_EQ(weight(b.add(900, 0, 0)), 0u) << "beyond the table";
  const ItemNumber carrier = b.add(kCarrier, 0, 0);
  b.put(carrier, kMovesRock);
  EXPECT_EQ(weight(carrier), 10u) << "shape 79 weighs only itself";
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  const ItemNumber inner = b.put(bag, kCarrier);
  b.put(inner, kMovesRock);
  // The bag's 20 plus the carrier's 10. The rock's 50 is missing because the carrier hides its
  // contents from the outer total as well.
  EXPECT_EQ(weight(bag), 30u);
  // No item has number 999; a missing item weighs nothing and is not an error.
  EXPECT_EQ(weight(999), 0u);
}

TEST_F(Moves, ContainerVolumeIsTheLargerOfItsOwnAndItsContents) {
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  b.put(bag, kMovesRock);
  EXPECT_EQ(volume(bag), 10u);
  for (int i = 0; i < 5; ++i) b.put(bag, kMovesRock);
  b.put(bag, kHeavy);
  // Six rocks and the heavy item make 6 * 4 + 1 = 25, which exceeds the bag's own 10. With a
  // single rock the contents came to 4, so the bag's own volume counted.
  EXPECT_EQ(volume(bag), 25u);
  EXPECT_EQ(contents::contents_volume(d(), w(), bag), 25u);
  const ItemNumber box = b.add(kBox, 0, 0);
  EXPECT_EQ(volume(box), 1u) << "a volume-0 container counts as 1";
  StoredItem light;
  light.shape = kMovesRock;
  light.flags = itemflag::kNoVolume;
  EXPECT_EQ(volume(b.add(light)), 0u);
}

TEST_F(Moves, WeightAndVolumeWalkDeepNestingAndLoopsWithoutRecursion) {
  std::vector<ItemNumber> bags{b.add(kMovesBag, 0, 0)};
  // A chain this deep could exhaust the call stack if each level made a nested call. The total is
  // 20001 bags of 20 each plus the rock's 50, or 400070.
  for (int i = 0; i < 20000; ++i) bags.push_back(b.put(bags.back(), kMovesBag));
  b.put(bags.back(), kMovesRock);
  EXPECT_EQ(weight(bags[0]), 20001u * 20 + 50);
  EXPECT_EQ(volume(bags[0]), 10u);
  // Puts the outermost bag inside the innermost one, closing a loop. Each bag must still be
  // counted once, so the weight stays the same and the walk ends.
  world::set_holder(w(), w().number_map().raw(bags[0]), {holder::kContainer, bags.back()});
  EXPECT_EQ(weight(bags[0]), 20001u * 20 + 50) << "the loop is cut where it returns";
  EXPECT_EQ(volume(bags[0]), 10u);
}

TEST_F(Moves, RoomOfAVolumeZeroContainerIs32) {
  const ItemNumber box = b.add(kBox, 0, 0);
  for (int i = 0; i < 7; ++i) b.put(box, kMovesRock);  // 28 used
  // 28 + 4 = 32 fills the box exactly and is allowed, while the coins need 28 + 6 = 34.
  EXPECT_EQ(contents::check_room(d(), w(), b.add(kMovesRock, 0, 0), box, false), std::nullopt);
  const ItemNumber big = stack_of(kCoins, 200);  // volume 6
  EXPECT_EQ(contents::check_room(d(), w(), big, box, false), contents::kNoRoom);
}

TEST_F(Moves, RoomCheckAnswers) {
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  const ItemNumber inside = b.put(bag, kMovesRock);
  const ItemNumber rock = b.add(kMovesRock, 0, 0);
  EXPECT_EQ(contents::check_room(d(), w(), rock, kAvatar, false), std::nullopt)
      << "actors have no limit";
  // An item that the bag already holds is not counted a second time, so it passes whatever room is
  // left.
  EXPECT_EQ(contents::check_room(d(), w(), inside, bag, false), std::nullopt) << "already inside";
  EXPECT_EQ(contents::check_room(d(), w(), 999, bag, false), contents::kGone);
  EXPECT_EQ(contents::check_room(d(), w(), rock, 999, false), contents::kGone);
  EXPECT_EQ(contents::check_room(d(), w(), rock, bag, false), std::nullopt);  // 4 + 4 <= 10
  b.put(bag, kCap);
  b.put(bag, kCap);
  EXPECT_EQ(contents::check_room(d(), w(), rock, bag, false), std::nullopt)
      << "4 + 6 fills it exactly";
  // The third cap brings the use to 4 + 3 = 7, and the rock would make it 11, one over the limit.
  b.put(bag, kCap);
  EXPECT_EQ(contents::check_room(d(), w(), rock, bag, false), contents::kNoRoom);
}

TEST_F(Moves, ContentsOnlyCountsWhatAPlainItemHolds) {
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  for (int i = 0; i < 3; ++i) b.put(bag, kMovesRock);  // 12 used: already over 10
  const ItemNumber rock = b.add(kMovesRock, 0, 0);
  // The last argument selects the contents-only count. It does not excuse a bag that is over its
  // limit: 12 already exceeds 10, whatever the rock adds.
  EXPECT_EQ(contents::check_room(d(), w(), rock, bag, true), contents::kNoRoom);
  const ItemNumber other = b.add(kMovesBag, 0, 0);
  b.put(other, kMovesRock);
  EXPECT_EQ(contents::check_room(d(), w(), rock, other, true), std::nullopt);
  const ItemNumber coins = stack_of(kCoins, 300);  // a stack counts whole: 9
  // The other bag holds 4, and 4 + 9 = 13 is more than 10.
  EXPECT_EQ(contents::check_room(d(), w(), coins, other, true), contents::kNoRoom);
}

TEST_F(Moves, BackpackTakesTheBulkyShapesUpTo500) {
  const ItemNumber pack = b.put(kAvatar, kMovesBag);
  const ItemNumber second = b.put(kAvatar, kMovesBag);
  const ItemNumber bulky = b.add(kBulky, 0, 0);
  // The backpack is the first of the two bags the Avatar holds. The second has the same shape but
  // keeps its ordinary limit of 10, so it refuses the bulky item of volume 100.
  EXPECT_EQ(contents::backpack(w()), pack);
  EXPECT_EQ(contents::check_room(d(), w(), bulky, pack, false), std::nullopt);
  EXPECT_EQ(contents::check_room(d(), w(), bulky, second, false), contents::kNoRoom);
  EXPECT_EQ(contents::check_room(d(), w(), b.add(kLarge, 0, 0), pack, false), contents::kNoRoom);
}

TEST_F(Moves, RefusesMovesIntoItselfItsContentsOrAnNpc) {
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  std::vector<ItemNumber> chain{bag};
  // Builds 64 bags, each inside the one before, so the last lies 63 links below the first. The
  // check has to follow holders all the way up to see that the target is inside the moved bag.
  for (int i = 0; i < 63; ++i) chain.push_back(b.put(chain.back(), kMovesBag));
  const ItemNumber npc = b.npc(7, kMovesBody, 0, 0);
  const ItemNumber rock = b.add(kMovesRock, 0, 0);
  EXPECT_EQ(contents::check_move(d(), w(), bag, bag, false, 0), contents::kWontGoIn);
  EXPECT_EQ(contents::check_move(d(), w(), bag, chain[1], false, 0), contents::kWontGoIn);
  EXPECT_EQ(contents::check_move(d(), w(), bag, chain[63], false, 0), contents::kWontGoIn)
      << "63 links deep";
  EXPECT_EQ(contents::check_move(d(), w(), npc, bag, false, 0), contents::kWontGoIn);
  // The depth of the target is no obstacle in itself; the rock is not among the bags that hold it.
  EXPECT_EQ(contents::check_move(d(), w(), rock, chain[63], false, 0), std::nullopt);
  EXPECT_EQ(contents::check_move(d(), w(), chain[1], bag, false, 0), std::nullopt)
      << "already inside";
  // A target held some other way refuses.
  const ItemNumber held = b.add(kMovesBag, 0, 0);
  // Gives the bag a holder of kind 2, which is neither lying on the map nor lying in a container,
  // with the NPC as parent.
  world::set_holder(w(), w().number_map().raw(held), {2, npc});
  EXPECT_EQ(contents::check_move(d(), w(), rock, held, false, 0), contents::kWontGoIn);
}

TEST_F(Moves, RefusesASecondItemOfAnOccupiedBodySlot) {
  const ItemNumber helm = b.add(kHelm, 0, 0);
  const ItemNumber cap = b.add(kCap, 0, 0);
  const ItemNumber rock = b.add(kMovesRock, 0, 0);
  // A rock has no body slot, so it cannot go straight onto the Avatar even though nothing is worn
  // yet.
  EXPECT_EQ(contents::check_move(d(), w(), rock, kAvatar, false, 0), contents::kCantWear);
  EXPECT_EQ(contents::check_move(d(), w(), helm, kAvatar, false, 0), std::nullopt);
  // The slot counts as taken by any carried item that belongs there, with or without the worn
  // flag. That is why the cap, also of slot 3, is refused next.
  contents::put_into(w(), d(), helm, kAvatar, 0, 0);  // carried, not marked worn
  EXPECT_EQ(contents::check_move(d(), w(), cap, kAvatar, false, 0), contents::kCantWear);
  EXPECT_TRUE(contents::check_wear(d(), w(), kAvatar, helm)) << "an item never blocks itself";
  EXPECT_FALSE(contents::check_wear(d(), w(), kAvatar, 999));
}

TEST_F(Moves, TheAnySlotShapeIsWornOneAtATime) {
  const ItemNumber ring = b.add(kRing, 0, 0);
  const ItemNumber other = b.add(kRing, 0, 0);
  // Helm and sword occupy slots 3 and 6, yet the ring is still accepted. What blocks a second ring
  // is another ring, not a full slot.
  contents::put_into(w(), d(), b.add(kHelm, 0, 0), kAvatar, 0, 0);
  contents::put_into(w(), d(), b.add(kSword, 0, 0), kAvatar, 0, 0);
  EXPECT_TRUE(contents::check_wear(d(), w(), kAvatar, ring));
  contents::put_into(w(), d(), ring, kAvatar, 0, 0);
  EXPECT_FALSE(contents::check_wear(d(), w(), kAvatar, other));
}

TEST_F(Moves, FullCheckAddsRoomAndTheWeightOfTheAvatarsLoad) {
  const ItemNumber pack = b.put(kAvatar, kMovesBag);  // weighs 20
  const ItemNumber rock = b.add(kMovesRock, 0, 0);    // weighs 50
  // Load 70: allowed at strength 2 (80), refused at 1 (40).
  EXPECT_EQ(contents::check_move(d(), w(), rock, pack, true, 2), std::nullopt);
  EXPECT_EQ(contents::check_move(d(), w(), rock, pack, true, 1), contents::kTooHeavy);
  EXPECT_EQ(contents::check_move(d(), w(), rock, pack, false, 1), std::nullopt)
      << "without the full check";
  const ItemNumber chest = b.add(kMovesBag, 0, 0);
  // Strength 0 would refuse any load, but the chest lies on the map, so only its room is checked.
  EXPECT_EQ(contents::check_move(d(), w(), rock, chest, true, 0), std::nullopt)
      << "not the Avatar's";
}

TEST_F(Moves, LoadEqualToFortyTimesStrengthIsAllowed) {
  const ItemNumber pack = b.put(kAvatar, kMovesBag);                              // 20
  b.put(pack, kMovesRock);                                                        // 50
  const ItemNumber coins = stack_of(kCoins, 50);                                  // 10
  EXPECT_EQ(contents::check_move(d(), w(), coins, pack, true, 2), std::nullopt);  // 80 = 40 * 2
  const ItemNumber more = stack_of(kCoins, 55);                                   // 11
  // One unit more makes 81 and is refused. The reason is weight, not room: either stack of coins
  // has volume 2, and with the rock's 4 that stays under 10.
  EXPECT_EQ(contents::check_move(d(), w(), more, pack, true, 2), contents::kTooHeavy);
}

TEST_F(Moves, ItemsAlreadyCarriedMoveBetweenTheAvatarsContainersFreely) {
  const ItemNumber pack = b.put(kAvatar, kMovesBag);
  const ItemNumber pouch = b.put(pack, kMovesBag);
  const ItemNumber rock = b.put(pack, kMovesRock);
  // Strength 0 allows no load at all, so this passes only because the rock is already part of what
  // the Avatar carries and the move adds nothing.
  EXPECT_EQ(contents::check_move(d(), w(), rock, pouch, true, 0), std::nullopt);
}

TEST_F(Moves, FullCheckRefusesWhenTheContainerIsFullOrGone) {
  const ItemNumber bag = b.add(kMovesBag, 0, 0);
  for (int i = 0; i < 3; ++i) b.put(bag, kMovesRock);
  const ItemNumber rock = b.add(kMovesRock, 0, 0);
  // The rocks already take up 12 of 10, so room is refused. The bag is not the Avatar's, so
  // strength 0 plays no part.
  EXPECT_EQ(contents::check_move(d(), w(), rock, bag, true, 0), contents::kNoRoom);
  EXPECT_EQ(contents::check_move(d(), w(), rock, 999, true, 0), contents::kGone);
}

TEST_F(Moves, PaperdollPlacesWornItemsBySlot) {
  StoredItem helm;
  helm.shape = kHelm;
  helm.frame = 0;
  EXPECT_FALSE(contents::paperdoll_frame(d(), helm)) << "not worn";
  helm.flags = itemflag::kWorn;
  // A worn item is drawn with the frame after its stored one, here 0 + 1, at a position that
  // depends on the slot.
  EXPECT_EQ(contents::paperdoll_frame(d(), helm), (PaperdollFrame{40, 26, 1}));
  helm.frame = 2;  // frame 3 does not exist
  // Frame 2 is the last of three, so there is no next frame and the stored one is used instead.
  EXPECT_EQ(contents::paperdoll_frame(d(), helm), (PaperdollFrame{40, 26, 2}));
  StoredItem sword;
  sword.shape = kSword;
  sword.flags = itemflag::kWorn;
  EXPECT_EQ(contents::paperdoll_frame(d(), sword), (PaperdollFrame{16, 18, 0}));
  StoredItem rock;
  rock.shape = kMovesRock;
  rock.flags = itemflag::kWorn;
  // The worn flag is not enough by itself: a shape without a body slot has no place on the
  // paperdoll.
  EXPECT_FALSE(contents::paperdoll_frame(d(), rock));
}

TEST_F(Moves, EquippedInSlotFindsTheFirstWornItem) {
  StoredItem s;
  s.shape = kSword;
  // Placed first and left without the worn flag, so the search has to pass over it. The third
  // sword is worn too, which shows that the earlier worn one wins.
  const ItemNumber loose = b.put(kAvatar, s);
  s.flags = itemflag::kWorn;
  const ItemNumber worn = b.put(kAvatar, s);
  b.put(kAvatar, s);
  EXPECT_EQ(contents::equipped_in_slot(d(), w(), kAvatar, 6), worn);
  EXPECT_FALSE(contents::equipped_in_slot(d(), w(), kAvatar, 3));
  EXPECT_FALSE(contents::equipped_in_slot(d(), w(), kAvatar, 0));
  (void)loose;
}

TEST(Weapons, BuiltInRecordsServeWithoutATable) {
  support::WorldBuilder b;
  const WorldData& d = b.data();
  // The first field of a record is its hold index and the second the weapon's shape. No table was
  // given to the builder, so these values are built in.
  EXPECT_EQ(contents::weapon_record(d, 419), (WeaponInfo{2, 419, 14, 6, 0, 0, 0, 6}));
  EXPECT_EQ(contents::weapon_record(d, 821), (WeaponInfo{1, 821, 12, 5, 0, 0, 0, 2}));
  EXPECT_FALSE(contents::weapon_record(d, 421));
  EXPECT_EQ(contents::weapon_hold(d, 820), (WeaponHold{245, 3}));
  EXPECT_EQ(contents::weapon_hold(d, 540), (WeaponHold{241, 0}));
  EXPECT_FALSE(contents::weapon_hold(d, 1));
}

TEST(Weapons, TheGamesTableWinsWhenItHasWeapons) {
  support::WorldBuilder b;
  WeaponTable table;
  table.hold_shapes = {241, 243, 244, 245, 246, 247};
  table.weapons = {{5, 419, 1, 2, 3, 4, 5, 6},
                   {2, 900, 0, 0, 0, 0, 0, 0},
                   {9, 901, 0, 0, 0, 0, 0, 0},
                   {4, 902, 0, 0, 0, 0, 0, 0}};
  // Cuts the list to its first four entries, leaving indexes 4 and up without a hold shape. Index
  // 2 still gives 244.
  table.hold_shapes.resize(4);
  b.weapons(table);
  const WorldData& d = b.data();
  EXPECT_EQ(contents::weapon_record(d, 419), table.weapons[0]);
  EXPECT_FALSE(contents::weapon_record(d, 417)) << "no built-in fallback beside a table";
  EXPECT_EQ(contents::weapon_hold(d, 900), (WeaponHold{244, 2}));
  EXPECT_FALSE(contents::weapon_hold(d, 419)) << "hold index 5 beyond the list and the defaults";
  EXPECT_FALSE(contents::weapon_hold(d, 902)) << "hold index 4 beyond the list";
}

TEST(Weapons, ShortHoldListFallsBackToTheDefaultHoldShapes) {
  support::WorldBuilder b;
  WeaponTable table;
  // The list has one entry, so index 0 reads 500 from it. Index 3 is past its end and takes the
  // default, 245.
  table.hold_shapes = {500};
  table.weapons = {{3, 600, 0, 0, 0, 0, 0, 0}, {0, 601, 0, 0, 0, 0, 0, 0}};
  b.weapons(table);
  EXPECT_EQ(contents::weapon_hold(b.data(), 600), (WeaponHold{245, 3}));
  EXPECT_EQ(contents::weapon_hold(b.data(), 601), (WeaponHold{500, 0}));
}

}  // namespace
