/*
 * Builds the creature rows once, on first use, and finds them by shape. Small helpers turn the
 * recurring kinds of drop into entries, and a row helper packs the plain numbers into a record.
 * Lookups hand out pointers into that one static table, so callers share the rows and never own
 * them.
 */
#include "tqengine/src/world/creatures.hpp"

#include <algorithm>
#include <numeric>

namespace combat {

namespace {

// Both ends are included: 14 to 20 gives seven frames. `first` must not exceed `last`, as the
// unsigned subtraction would wrap to a huge size.
std::vector<std::uint32_t> frames_upto(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out(last - first + 1);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// Parameters run shape, chance, low, high, whereas the record stores map and chance ahead of
// shape. The map comes last so that it can default to 0, which means every map.
DropEntry item(std::uint32_t shape, std::uint16_t chance, std::uint16_t low, std::uint16_t high,
               std::vector<std::uint32_t> frames, std::uint8_t map = 0) {
  return {DropEntry::kItem, map, chance, shape, low, high, std::move(frames)};
}

// For this and the next entry only the kind is filled in; chance, shape, quantities and frames
// stay zero or empty.
const DropEntry kWeapon{DropEntry::kRandomWeapon, 0, 0, 0, 0, 0, {}};
const DropEntry kSpellSet{DropEntry::kSpellSet, 0, 0, 0, 0, 0, {}};

// Shapes of what creatures drop.
constexpr std::uint32_t kGold = 143;
constexpr std::uint32_t kReagentA = 592;
constexpr std::uint32_t kReagentB = 579;
constexpr std::uint32_t kTrinket = 766;
constexpr std::uint32_t kScroll = 398;

// A chance of 500 in 1000, so one time in two, for a single piece with one of eight frames.
DropEntry trinket() { return item(kTrinket, 500, 1, 1, frames_upto(0, 7)); }
DropEntry gold(std::uint16_t low, std::uint16_t high) { return item(kGold, 500, low, high, {0}); }
DropEntry reagent(std::uint32_t shape, std::uint16_t chance, std::uint16_t low,
                  std::uint16_t high) {
  // The list names two separate frames, 0 and 4, not the range between them.
  return item(shape, chance, low, high, {0, 4});
}

// Both scroll entries have the full chance of 1000, but their quantity ranges start at 0. Their
// frame lists, 0 to 13 and 14 to 20, do not overlap.
std::vector<DropEntry> caster_drops() {
  return {trinket(), item(kScroll, 1000, 0, 9, frames_upto(0, 13)),
          item(kScroll, 1000, 0, 5, frames_upto(14, 20)), kSpellSet};
}

// Many neighbouring parameters are integers of the same type, so two swapped arguments compile
// without complaint. `revives` and `pieces` are not among them and are set on the finished row.
// The name is kept as a view, so the text passed in must outlive the table, as the string literals
// below do.
CreatureType row(std::string_view name, std::uint32_t shape, std::uint16_t hp_low,
                 std::uint16_t hp_high, std::uint8_t dex_low, std::uint8_t dex_high,
                 std::uint8_t dmg_low, std::uint8_t dmg_high, std::uint16_t attack,
                 std::uint16_t defence, std::uint8_t armour, std::uint8_t alignment,
                 std::uint8_t enemy, std::vector<DropEntry> drops = {}) {
  CreatureType t;
  t.name = name;
  t.drops = std::move(drops);
  t.shape = shape;
  t.hit_points_low = hp_low;
  t.hit_points_high = hp_high;
  t.dexterity_low = dex_low;
  t.dexterity_high = dex_high;
  t.damage_low = dmg_low;
  t.damage_high = dmg_high;
  t.attack_type = attack;
  t.defence_flags = defence;
  t.armour = armour;
  // Alignment fills the low four bits and the enemy value the high four, so neither may exceed 15.
  // For the guard, 1 and 14 become 0xE1; for the ghoul, 8 and 6 become 0x68.
  t.alignments = static_cast<std::uint8_t>(alignment | (enemy << 4));
  return t;
}

std::vector<CreatureType> build_table() {
  std::vector<CreatureType> t;
  // The defence value 0x0050 contains defence::kUndead, 0x10.
  t.push_back(row("ghoul", 142, 35, 50, 14, 16, 6, 12, 0x0001, 0x0050, 15, 8, 6));
  // The first drop has the full chance but counts only on map 54. The defence value 0x0070
  // contains both kUndead and kOnlyMagic.
  t.push_back(row(
      "ghost", 411, 80, 95, 15, 21, 0, 0, 0x0201, 0x0070, 16, 8, 6,
      {item(821, 1000, 1, 1, {0}, 54), trinket(), gold(20, 40), reagent(kReagentA, 330, 1, 5)}));
  t.push_back(row("skeleton", 119, 35, 45, 15, 20, 7, 13, 0x0002, 0x0050, 17, 8, 6,
                  {trinket(), kWeapon, gold(7, 15), reagent(kReagentA, 330, 1, 4),
                   reagent(kReagentB, 330, 1, 4)}));
  // Changes the row pushed last, so it must stay directly behind the skeleton's push; a row
  // inserted between them would receive the value instead.
  t.back().revives = 1;
  t.push_back(row("torax", 120, 40, 55, 8, 12, 7, 14, 0x0001, 0x0082, 28, 4, 2,
                  {item(537, 1000, 1, 1, {2})}));
  t.push_back(row("troll", 83, 150, 225, 7, 10, 10, 28, 0x0004, 0x0080, 18, 8, 14,
                  {trinket(), kWeapon, gold(30, 75), reagent(kReagentA, 330, 1, 8),
                   reagent(kReagentB, 330, 1, 8)}));
  // Three entries of the same shape, each with its own chance and one fixed frame, in place of a
  // single entry with a choice of frames.
  t.push_back(row("demon", 96, 80, 100, 14, 21, 12, 18, 0x0029, 0x0088, 19, 4, 10,
                  {item(kScroll, 800, 1, 1, {18}), item(kScroll, 600, 1, 1, {19}),
                   item(kScroll, 750, 0, 2, {20})}));
  t.push_back(row("golem", 214, 150, 175, 7, 8, 15, 25, 0x0004, 0x008a, 18, 4, 2,
                  {gold(30, 75), reagent(kReagentA, 330, 1, 8)}));
  t.push_back(row("seeker", 509, 75, 100, 17, 25, 12, 16, 0x0001, 0x0000, 14, 8, 6));
  // Again bound to the row just pushed. It is the one row given a shape to burst into; the others
  // keep the optional empty.
  t.back().pieces = 458;
  t.push_back(row("fireskull", 413, 2, 5, 12, 15, 1, 3, 0x0081, 0x0010, 0, 4, 10));
  t.push_back(row("changeling", 357, 30, 45, 12, 16, 7, 10, 0x0001, 0x0000, 11, 4, 2,
                  {gold(6, 13), reagent(kReagentA, 333, 1, 3), reagent(kReagentB, 333, 0, 4)}));
  t.push_back(
      row("guard", 574, 35, 65, 15, 25, 8, 15, 0x0002, 0x0000, 25, 1, 14,
          {kWeapon, gold(10, 20), reagent(kReagentA, 330, 1, 4), reagent(kReagentB, 330, 1, 4)}));
  t.push_back(row("smallspider", 807, 2, 6, 8, 12, 1, 1, 0x0002, 0x0000, 0, 4, 2));
  t.push_back(row("smalllizard", 806, 2, 7, 8, 12, 1, 2, 0x0002, 0x0000, 0, 4, 2));
  t.push_back(row("peasant1", 707, 10, 20, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2));
  t.push_back(row("kith", 76, 85, 105, 14, 18, 12, 16, 0x0004, 0x0080, 17, 8, 2));
  t.push_back(row("invisible", 808, 15, 25, 8, 12, 4, 6, 0x0001, 0x0000, 5, 4, 2));
  t.push_back(row("smallinsect", 824, 18, 22, 15, 23, 3, 5, 0x0002, 0x0000, 3, 4, 2));
  t.push_back(row("peasant2", 835, 15, 25, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2));
  t.push_back(row("peasant3", 836, 15, 25, 10, 15, 2, 5, 0x0001, 0x0000, 10, 1, 2));
  t.push_back(row("child", 708, 7, 14, 10, 15, 1, 1, 0x0001, 0x0000, 5, 1, 2));
  // This row and the next differ only in name and shape. The theurgist after them has the same
  // fighting numbers but its own, shorter list of drops.
  t.push_back(
      row("sorcerer", 200, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2, caster_drops()));
  t.push_back(
      row("archmage", 187, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2, caster_drops()));
  t.push_back(row("theurgist", 269, 17, 24, 12, 16, 5, 10, 0x0001, 0x0000, 12, 4, 2,
                  {trinket(), gold(5, 10)}));
  t.push_back(row("airservant", 377, 40, 60, 15, 22, 6, 12, 0x0001, 0x0020, 5, 4, 2));
  t.push_back(row("avatar", 1, 1, 1, 5, 10, 7, 15, 0x0001, 0x0000, 15, 4, 2));
  t.push_back(row("captain", 401, 1, 1, 5, 10, 6, 10, 0x0002, 0x0000, 13, 1, 2));
  t.push_back(row("healer", 144, 1, 1, 5, 10, 9, 15, 0x0002, 0x0000, 10, 1, 2));
  t.push_back(row("warden", 405, 1, 1, 5, 10, 6, 10, 0x0002, 0x0000, 13, 1, 2));
  return t;
}

}  // namespace

// The static table is built on the first call and not changed afterwards, so spans and row
// pointers taken from it stay valid between calls.
std::span<const CreatureType> creature_table() {
  static const std::vector<CreatureType> table = build_table();
  return table;
}

// A linear search that returns the first match. The shapes in the table are all different, so a
// second row for a shape already listed would never be found here.
const CreatureType* creature_type(std::uint32_t shape) {
  const auto rows = creature_table();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [shape](const CreatureType& t) { return t.shape == shape; });
  return found == rows.end() ? nullptr : &*found;
}

}  // namespace combat
