/*
 * Checks the combat state a World keeps per actor and the static table of creature types. The
 * first tests change an actor's targets and combat state on an empty world and read them back,
 * including actors that were never entered or have left. The table tests hold a second copy of the
 * expected data, rows in kRows and drop lists in expected_drops, and compare it with the real
 * table by position, with drops turned into text first. A change to the creature table therefore
 * has to be repeated here, in the same row order.
 */
#include "tqengine/src/world/combat_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_builder.hpp"
#include "tqengine/src/world/creatures.hpp"

namespace {

using Numbers = std::vector<ItemNumber>;

// The pair reads as the present target, then the first nonzero one. Setting 5, then 7, then
// changing to 9 gives {5, 5}, {7, 5}, {9, 5}: the second number stays put while the first follows
// each call.
TEST(CombatMap, TargetsKeepTheFirstNonzeroOne) {
  World w = world::empty_world(0);
  combat::set_target(w, 30, 5);
  EXPECT_EQ(combat::targets(w, 30), (CombatTargets{5, 5}));
  combat::set_target(w, 30, 7);
  EXPECT_EQ(combat::targets(w, 30), (CombatTargets{7, 5}));
  combat::change_target(w, 30, 9);
  EXPECT_EQ(combat::targets(w, 30), (CombatTargets{9, 5}));
  // Actor 31 was never given a target, and change_target must not bring such an actor into combat.
  combat::change_target(w, 31, 9);
  EXPECT_FALSE(combat::in_combat(w, 31));
  // A target of 0 does not count as the first one, so the second slot stays open and the later 4
  // fills both.
  combat::set_target(w, 32, 0);
  EXPECT_EQ(combat::targets(w, 32), (CombatTargets{0, 0}));
  combat::set_target(w, 32, 4);
  EXPECT_EQ(combat::targets(w, 32), (CombatTargets{4, 4}));
}

TEST(CombatMap, EnteringKeepsTargetsAndLeavingDropsThem) {
  World w = world::empty_world(0);
  combat::set_target(w, 30, 5);
  combat::set_target(w, 30, 7);
  // Entering combat after targets were set must not reset the pair.
  combat::set_in_combat(w, 30, true);
  EXPECT_EQ(combat::targets(w, 30), (CombatTargets{7, 5}));
  combat::set_in_combat(w, 30, false);
  EXPECT_FALSE(combat::in_combat(w, 30));
  EXPECT_EQ(combat::targets(w, 30), (CombatTargets{0, 0}));
  // Leaving a second time must be accepted. Actor 41 then enters without a target and reads {0,
  // 0}, the same as an actor who has left, so only in_combat tells the two apart.
  combat::set_in_combat(w, 30, false);
  combat::set_in_combat(w, 41, true);
  EXPECT_EQ(combat::targets(w, 41), (CombatTargets{0, 0}));
  EXPECT_TRUE(combat::in_combat(w, 41));
}

TEST(CombatMap, ActorsInCombatComeAscending) {
  World w = world::empty_world(0);
  // The numbers go in unsorted, so the ascending result cannot come from the order of entry.
  for (const ItemNumber n : {900, 3, 70, 1}) combat::set_in_combat(w, n, true);
  EXPECT_EQ(combat::actors_in_combat(w), (Numbers{1, 3, 70, 900}));
}

TEST(CombatMap, CreatureFlagsComeFromTheRowOfTheItemsShape) {
  support::WorldBuilder b;
  b.shape(96, {.x_size = 1, .y_size = 1, .z_size = 1});
  b.shape(5, {.x_size = 1, .y_size = 1, .z_size = 1});
  const ItemNumber demon = b.add(96, 100, 100);
  const ItemNumber stone = b.add(5, 200, 200);
  // 0x0088 is the defence value of the demon row, found through shape 96. An item whose shape has
  // no row, a number never used and a removed item all give 0.
  EXPECT_EQ(combat::creature_flags(b.world(), demon), 0x0088);
  EXPECT_EQ(combat::creature_flags(b.world(), stone), 0);
  EXPECT_EQ(combat::creature_flags(b.world(), 999), 0);
  world::remove_item(b.world(), demon);
  EXPECT_EQ(combat::creature_flags(b.world(), demon), 0);
}

// --- the creature table ----------------------------------------------------------

struct Row {
  const char* name;
  std::uint32_t shape;
  int hp_low, hp_high, dex_low, dex_high, dmg_low, dmg_high;
  std::uint16_t attack, defence;
  // The table packs these two into one value, alignment in the low four bits and enemy above them:
  // the ghoul's 8 and 6 stand for 0x68.
  int armour, alignment, enemy;
  bool revives;
  int pieces;  // 0: none
};

// Rows are paired with the table by index, so a new creature goes in at the same position here.
// The name also selects the drop list in expected_drops, and a creature without a branch there is
// expected to drop nothing.
const Row kRows[] = {
    {"ghoul", 142, 35, 50, 14, 16, 6, 12, 0x0001, 0x0050, 15, 8, 6, false, 0},
    {"ghost", 411, 80, 95, 15, 21, 0, 0, 0x0201, 0x0070, 16, 8, 6, false, 0},
    {"skeleton", 119, 35, 45, 15, 20, 7, 13, 0x0002, 0x0050, 17, 8, 6, true, 0},
    {"torax", 120, 40, 55, 8, 12, 7, 14, 0x0001, 0x0082, 28, 4, 2, false, 0},
    {"troll", 83, 150, 225, 7, 10, 10, 28, 0x0004, 0x0080, 18, 8, 14, false, 0},
    {"demon", 96, 80, 100, 14, 21, 12, 18, 0x0029, 0x0088, 19, 4, 10, false, 0},
    {"golem", 214, 150, 175, 7, 8, 15, 25, 0x0004, 0x008a, 18, 4, 2, false, 0},
    {"seeker", 509, 75, 100, 17, 25, 12, 16, 0x0001, 0x0000, 14, 8, 6, false, 458},
    {"fireskull", 413, 2, 5, 12, 15, 1, 3, 0x0081, 0x0010, 0, 4, 10, false, 0},
    {"changeling", 357, 30, 45, 12, 16, 7, 10, 0x0001, 0x0000, 11, 4, 2, false, 0},
    {"guard", 574, 35, 65, 15, 25, 8, 15, 0x0002, 0x0000, 25, 1, 14, false, 0},
    {"smallspider", 807, 2, 6, 8, 12, 1, 1, 0x0002, 0x0000, 0, 4, 2, false, 0},
    {"smalllizard", 806, 2, 7, 8, 12, 1, 2, 0x0002, 0x0000, 0, 4, 2, false, 0},
    {"peasant1", 707, 10, 20, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2, false, 0},
    {"kith", 76, 85, 105, 14, 18, 12, 16, 0x0004, 0x0080, 17, 8, 2, false, 0},
    {"invisible", 808, 15, 25, 8, 12, 4, 6, 0x0001, 0x0000, 5, 4, 2, false, 0},
    {"smallinsect", 824, 18, 22, 15, 23, 3, 5, 0x0002, 0x0000, 3, 4, 2, false, 0},
    {"peasant2", 835, 15, 25, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2, false, 0},
    {"peasant3", 836, 15, 25, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2, false, 0},
    {"child", 708, 7, 14, 10, 15, 1, 1, 0x0001, 0x0000, 5, 1, 2, false, 0},
    {"sorcerer", 200, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2, false, 0},
    {"archmage", 187, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2, false, 0},
    {"theurgist", 269, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2, false, 0},
    {"airservant", 377, 40, 60, 15, 22, 6, 12, 0x0001, 0x0020, 5, 4, 2, false, 0},
    {"avatar", 1, 1, 1, 5, 10, 7, 15, 0x0001, 0x0000, 15, 4, 2, false, 0},
    {"captain", 401, 1, 1, 5, 10, 6, 10, 0x0002, 0x0000, 13, 1, 2, false, 0},
    {"healer", 144, 1, 1, 5, 10, 9, 15, 0x0002, 0x0000, 10, 1, 2, false, 0},
    {"warden", 405, 1, 1, 5, 10, 6, 10, 0x0002, 0x0000, 13, 1, 2, false, 0},
};

// Drop lists written as "shape/chance/low..high/frames[/map]", "weapon" or
// "set".
std::string describe(const combat::DropEntry& e) {
  // These two kinds become a bare word, so their shape, chance and quantities take no part in the
  // comparison.
  if (e.kind == combat::DropEntry::kRandomWeapon) return "weapon";
  if (e.kind == combat::DropEntry::kSpellSet) return "set";
  // Shape 592 with chance 330, quantity 1 to 5, frames 0 and 4 and map 0 becomes
  // "592/330/1..5/0,4".
  std::string s = std::to_string(e.shape) + "/" + std::to_string(e.chance) + "/" +
                  std::to_string(e.quantity_low) + ".." + std::to_string(e.quantity_high) + "/";
  for (std::size_t i = 0; i < e.frames.size(); ++i) {
    s += (i ? "," : "") + std::to_string(e.frames[i]);
  }
  // Map 0 is left off. The ghost's "821/1000/1..1/0/54" thus means frame 0 on map 54, not two
  // frames.
  if (e.map != 0) s += "/" + std::to_string(e.map);
  return s;
}

std::vector<std::string> drops_of(const combat::CreatureType& t) {
  std::vector<std::string> out;
  for (const auto& e : t.drops) out.push_back(describe(e));
  return out;
}

using Drops = std::vector<std::string>;
const Drops kTrinket{"766/500/1..1/0,1,2,3,4,5,6,7"};
const Drops kCaster{"766/500/1..1/0,1,2,3,4,5,6,7", "398/1000/0..9/0,1,2,3,4,5,6,7,8,9,10,11,12,13",
                    "398/1000/0..5/14,15,16,17,18,19,20", "set"};

Drops expected_drops(const std::string& name) {
  if (name == "ghost")
    return {"821/1000/1..1/0/54", kTrinket[0], "143/500/20..40/0", "592/330/1..5/0,4"};
  if (name == "skeleton")
    return {kTrinket[0], "weapon", "143/500/7..15/0", "592/330/1..4/0,4", "579/330/1..4/0,4"};
  if (name == "torax") return {"537/1000/1..1/2"};
  if (name == "troll")
    return {kTrinket[0], "weapon", "143/500/30..75/0", "592/330/1..8/0,4", "579/330/1..8/0,4"};
  if (name == "demon") return {"398/800/1..1/18", "398/600/1..1/19", "398/750/0..2/20"};
  if (name == "golem") return {"143/500/30..75/0", "592/330/1..8/0,4"};
  // The last two entries have chance 333, where the other creatures' drops of these shapes have
  // 330.
  if (name == "changeling") return {"143/500/6..13/0", "592/333/1..3/0,4", "579/333/0..4/0,4"};
  if (name == "guard")
    return {"weapon", "143/500/10..20/0", "592/330/1..4/0,4", "579/330/1..4/0,4"};
  if (name == "sorcerer" || name == "archmage") return kCaster;
  if (name == "theurgist") return {kTrinket[0], "143/500/5..10/0"};
  return {};
}

TEST(CreatureTable, HoldsTheTwentyEightRowsInOrder) {
  const auto table = combat::creature_table();
  // This must stop the test on a mismatch, because the loop uses the table's size to index kRows.
  ASSERT_EQ(table.size(), std::size(kRows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& r = kRows[i];
    // A reference, not a copy: the last check compares its address with the pointer creature_type
    // returns, which proves that the lookup by shape ends at this very row.
    const combat::CreatureType& t = table[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(t.name, r.name);
    EXPECT_EQ(t.shape, r.shape);
    EXPECT_EQ(t.hit_points_low, r.hp_low);
    EXPECT_EQ(t.hit_points_high, r.hp_high);
    EXPECT_EQ(t.dexterity_low, r.dex_low);
    EXPECT_EQ(t.dexterity_high, r.dex_high);
    EXPECT_EQ(t.damage_low, r.dmg_low);
    EXPECT_EQ(t.damage_high, r.dmg_high);
    EXPECT_EQ(t.attack_type, r.attack);
    EXPECT_EQ(t.defence_flags, r.defence);
    EXPECT_EQ(t.armour, r.armour);
    EXPECT_EQ(t.alignments & 0x0F, r.alignment);
    EXPECT_EQ(t.alignments >> 4, r.enemy);
    EXPECT_EQ(t.revives != 0, r.revives);
    // The table holds an optional here, and an empty one compares as the 0 that Row uses for none.
    EXPECT_EQ(t.pieces.value_or(0), static_cast<std::uint32_t>(r.pieces));
    EXPECT_EQ(drops_of(t), expected_drops(r.name));
    EXPECT_EQ(combat::creature_type(r.shape), &t);
  }
}

TEST(CreatureTable, ShapesWithoutARowHaveNone) {
  // Several of these sit right beside real shapes, such as 143 between 142 and 144, so the lookup
  // has to match exactly. 100000 lies far above the largest shape in the table, 836.
  for (const std::uint32_t shape : {0u, 2u, 143u, 410u, 100000u}) {
    EXPECT_EQ(combat::creature_type(shape), nullptr) << shape;
  }
  EXPECT_EQ(combat::creature_type(1)->name, "avatar");
}

}  // namespace
