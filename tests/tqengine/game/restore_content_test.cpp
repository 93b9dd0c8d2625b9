/*
 * Runs game::restore_content against small built games and checks which rows of its table take
 * effect. A row waits for a condition, such as the map, a carried item, a dead NPC or a bit in the
 * script globals, then lays an item, changes a bit or starts a quake. What it did is kept in
 * g.restored.entries, and that record, not the state of the world, stops a row from acting twice.
 * The tests therefore set up a state, call restore_content once or twice, and compare items, bits
 * and recorded names.
 */
#include "tqengine/src/game/restore_content.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/restored.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/travel/travel.hpp"

namespace {

using support::stored_at;

constexpr std::uint32_t kTrowel = 834;
constexpr std::uint32_t kHeart = 793;
constexpr std::uint32_t kRestoreContentBag = 5;
constexpr std::uint64_t kHash = 0x55;

Game on_map(std::uint16_t map, bool scripts, std::uint8_t option = 1) {
  support::GameBuilder b(map);
  for (const std::uint32_t shape : {232u, 568u, 613u, kTrowel, kHeart}) b.shape(shape, {});
  if (scripts) b.scripts();
  Game g = b.build();
  // 64 zeroed bytes hold bits 0 to 511, so the highest bit checked here, 282 in byte 35, is in
  // range.
  if (g.scripts) g.scripts->machine.global_bytes.assign(64, 0);
  g.restored.flag = option;
  support::lay(g, g.world, kAvatar, stored_at(1, 2000, 2000));
  return g;
}

std::vector<ItemNumber> items_of(const Game& g, std::uint32_t shape) {
  std::vector<ItemNumber> out;
  for (std::size_t i = 0; i < g.world.items().size(); ++i) {
    // Items and numbers run in parallel, so index i means the same item in both. Removed items can
    // still sit in the list and have to be skipped.
    const Item& it = g.world.items()[i];
    if (!it.removed && it.stored.shape == shape) out.push_back(g.world.numbers()[i]);
  }
  return out;
}

std::vector<std::string> names(const Game& g) {
  std::vector<std::string> out;
  for (const RestoredEntry& e : g.restored.entries) out.push_back(e.name);
  return out;
}

// Needs a game with scripts and enough global bytes, since nothing is checked here. Bit 60 is read
// from byte 7 (60 / 8) at position 4 (60 % 8); the shift binds tighter than the &.
bool bit(const Game& g, std::uint64_t b) {
  return (g.scripts->machine.global_bytes[b / 8] >> (b % 8) & 1) != 0;
}

void set_bit(Game& g, std::uint64_t b) {
  g.scripts->machine.global_bytes[b / 8] |= static_cast<std::uint8_t>(1u << (b % 8));
}

TEST(RestoreTable, EveryRowIsANameTheRestoredListKeeps) {
  const auto rows = game::restore_triggers();
  // The list's limit equals the number of rows, so each row can be recorded once. A new row needs
  // the limit raised and its name made known to the list, or this test fails.
  ASSERT_EQ(rows.size(), game::kMaxRestored);
  for (const auto& row : rows) EXPECT_TRUE(game::restored::known(row.name)) << row.name;
}

// Each row that puts an item back, on its own map: the item as the table
// gives it, recorded at the game minute.
TEST(RestoreItems, EachMapGetsItsItemsOnce) {
  struct Case {
    std::uint16_t map;
    std::uint32_t shape;
    std::uint32_t frame;
    std::uint16_t quality;
    std::int32_t x, y, z;
    std::vector<std::string> recorded;
  };
  // Map 6 appears twice because one call lays two items there. Both cases expect both names, in
  // the order they are recorded.
  const Case cases[] = {
      {6, kTrowel, 0, 0, 7903, 25823, 8, {"trowel", "earth-book"}},
      {6, 613, 23, 110, 8159, 24863, 80, {"trowel", "earth-book"}},
      {41, 568, 0, 0, 15295, 1951, 112, {"torch"}},
      {50, 232, 4, 0, 14212, 12684, 64, {"necromancer-key"}},
  };
  for (const Case& c : cases) {
    Game g = on_map(c.map, false);
    // The last tick of minute 77: 450 * 77 + 449 = 35099, and 35099 / 450 rounds down to 77.
    // Rounding up would record 78.
    g.clock.time = 450 * 77 + 449;
    game::restore_content(g);
    const auto made = items_of(g, c.shape);
    ASSERT_EQ(made.size(), 1u) << c.shape;
    const StoredItem& s = world::find(g.world, made[0])->stored;
    // The whole stored record is compared, so the field that the cases don't list must be zero
    // too.
    EXPECT_EQ(s, (StoredItem{c.x, c.y, c.z, c.shape, c.frame, 0, c.quality})) << c.shape;
    EXPECT_EQ(names(g), c.recorded) << c.shape;
    EXPECT_EQ(g.restored.entries[0].minute, 77u);

    game::restore_content(g);
    EXPECT_EQ(items_of(g, c.shape).size(), 1u) << c.shape;
    EXPECT_EQ(g.restored.entries.size(), c.recorded.size());
  }
}

TEST(RestoreItems, TheTrowelTakenAwayDoesNotComeBack) {
  Game g = on_map(6, false);
  game::restore_content(g);
  const auto trowel = items_of(g, kTrowel);
  ASSERT_EQ(trowel.size(), 1u);
  // With the item gone, a check of the map alone would lay a new trowel; the recorded name has to
  // prevent it.
  world::remove_item(g.world, trowel[0]);
  game::restore_content(g);
  EXPECT_TRUE(items_of(g, kTrowel).empty());
}

TEST(RestoreItems, OneAlreadyInPlaceIsNotDoubledButTheRowIsRecorded) {
  Game g = on_map(6, false);
  // Exactly 64 units off on every axis still counts as in place, so number 900 stays the only
  // trowel.
  support::lay(g, g.world, 900, stored_at(kTrowel, 7903 + 64, 25823 - 64, 8 + 64));
  game::restore_content(g);
  EXPECT_EQ(items_of(g, kTrowel), std::vector<ItemNumber>{900});
  EXPECT_EQ(names(g), (std::vector<std::string>{"trowel", "earth-book"}));

  Game h = on_map(6, false);
  // One unit further, 65 on z alone, is no longer the same place, and a second trowel is laid.
  support::lay(h, h.world, 900, stored_at(kTrowel, 7903, 25823, 8 + 65));
  game::restore_content(h);
  EXPECT_EQ(items_of(h, kTrowel).size(), 2u);
}

TEST(RestoreItems, NothingWhileTheOptionIsOffOrOnAnotherMap) {
  Game off = on_map(6, true, 0);
  game::restore_content(off);
  EXPECT_TRUE(items_of(off, kTrowel).empty());
  EXPECT_TRUE(off.restored.entries.empty());

  // Map 7 gets no item, and with no heart carried and nobody dead no other row applies either,
  // although the option and scripts are on.
  Game elsewhere = on_map(7, true);
  game::restore_content(elsewhere);
  EXPECT_TRUE(elsewhere.restored.entries.empty());
}

TEST(RestoreItems, TheRecordTravelsInTheSideFile) {
  Game g = on_map(6, false);
  game::restore_content(g);
  const std::string text = game::write_side_file(g, kHash);

  // A fresh game without the trowel: the side file brings back the record but not the item, so the
  // row must stay idle here. Reading uses the same hash as writing.
  Game loaded = on_map(6, false);
  EXPECT_TRUE(game::read_side_file(loaded, text, kHash));
  game::restore_content(loaded);
  EXPECT_TRUE(items_of(loaded, kTrowel).empty());
  EXPECT_EQ(loaded.restored.entries, g.restored.entries);
}

// The heart is found inside a bag inside a bag; bits change only with
// scripts, and a row that cannot change its bit waits unrecorded.
TEST(RestoreCarried, TheHeartAnywhereInTheAvatarsBagsSetsItsBit) {
  Game g = on_map(7, true);
  const ItemNumber outer = support::put(g, g.world, kAvatar, stored_at(kRestoreContentBag, 0, 0));
  const ItemNumber inner = support::put(g, g.world, outer, stored_at(kRestoreContentBag, 0, 0));
  support::put(g, g.world, inner, stored_at(kHeart, 0, 0, 0, 0, 1));
  game::restore_content(g);
  EXPECT_TRUE(bit(g, 60));
  EXPECT_EQ(names(g), std::vector<std::string>{"has-heart"});

  Game wrong_frame = on_map(7, true);
  // The heart is laid without the frame argument of 1 used in the other cases, so the shape alone
  // must not be enough.
  support::put(wrong_frame, wrong_frame.world, kAvatar, stored_at(kHeart, 0, 0));
  game::restore_content(wrong_frame);
  EXPECT_TRUE(wrong_frame.restored.entries.empty());

  Game no_scripts = on_map(7, false);
  support::put(no_scripts, no_scripts.world, kAvatar, stored_at(kHeart, 0, 0, 0, 0, 1));
  game::restore_content(no_scripts);
  EXPECT_TRUE(no_scripts.restored.entries.empty());
}

// A holder loop through the Avatar, and a nesting deeper than the walk
// goes: the look ends, and past 64 levels nothing is found.
TEST(RestoreCarried, TheSearchOfTheBagsIsBounded) {
  Game loop = on_map(7, true);
  const ItemNumber bag =
      support::put(loop, loop.world, kAvatar, stored_at(kRestoreContentBag, 0, 0));
  // The Avatar now lies in the bag it carries. A search without a bound would never return here,
  // so a mistake shows as a hang and not as a failed check.
  world::set_holder(loop.world, *world::index_of(loop.world, kAvatar),
                    ItemHolder{holder::kContainer, bag});
  game::restore_content(loop);
  EXPECT_TRUE(loop.restored.entries.empty());

  // With 63 bags the heart is at level 64 below the Avatar and is found; one more bag puts it at
  // level 65, out of reach.
  for (const auto& [levels, found] : {std::pair{63, true}, std::pair{64, false}}) {
    Game g = on_map(7, true);
    ItemNumber holder = kAvatar;
    for (int i = 0; i < levels; ++i)
      holder = support::put(g, g.world, holder, stored_at(kRestoreContentBag, 0, 0));
    support::put(g, g.world, holder, stored_at(kHeart, 0, 0, 0, 0, 1));
    game::restore_content(g);
    EXPECT_EQ(bit(g, 60), found) << levels;
  }
}

TEST(RestoreDead, TheQueensDeathSetsItsBitAndATooShortGlobalsStillRecords) {
  Game g = on_map(7, true);
  g.npc_stats[7].dead = 1;
  game::restore_content(g);
  EXPECT_TRUE(bit(g, 282));
  EXPECT_EQ(names(g), std::vector<std::string>{"queen-dead"});

  Game short_globals = on_map(7, true);
  short_globals.npc_stats[7].dead = 1;
  // 35 bytes end at bit 279, so bit 282 has no byte to go to. Unlike a game without scripts, the
  // row is recorded all the same; the bit itself can't be read back here.
  short_globals.scripts->machine.global_bytes.assign(35, 0);
  game::restore_content(short_globals);
  EXPECT_EQ(names(short_globals), std::vector<std::string>{"queen-dead"});

  Game few_stats = on_map(7, true);
  // Records 0 to 6 remain, so NPC 7 has none and must not be taken for dead.
  few_stats.npc_stats.resize(7);
  game::restore_content(few_stats);
  EXPECT_TRUE(few_stats.restored.entries.empty());
}

// "dead-rest" fires 1,440 game minutes after "has-heart", option or not;
// the sum saturates, so a late minute never wraps round to fire at once.
TEST(RestoreSince, TheRestComesADayAfterTheHeart) {
  struct Case {
    std::uint32_t heart_minute;
    std::uint32_t now_minute;
    bool fires;
  };
  const Case cases[] = {
      {100, 100 + 1439, false},
      {100, 100 + 1440, true},
      {0xFFFFFFF0u, 0, false},
  };
  for (const Case& c : cases) {
    Game g = on_map(7, true, 0);
    set_bit(g, 60);
    game::restored::add(g.restored, {"has-heart", c.heart_minute});
    g.clock.time = c.now_minute * 450;
    game::restore_content(g);
    // Firing clears bit 60, which was set by hand above. The heart's own entry stays, so the list
    // grows from one to two.
    EXPECT_EQ(!bit(g, 60), c.fires) << c.now_minute;
    EXPECT_EQ(g.restored.entries.size(), c.fires ? 2u : 1u) << c.now_minute;
  }
}

TEST(RestoreQuake, ShakesMapsThirtyNineToFortyOneWhileTheHeartIsHeld) {
  for (const std::uint16_t map : {39, 40, 41}) {
    Game g = on_map(map, true);
    // The quake goes by bit 60; no heart is laid in the bags.
    set_bit(g, 60);
    game::restore_content(g);
    EXPECT_EQ(g.scripts->machine.quake, 1) << map;
    EXPECT_EQ(g.quake.countdown, 120u) << map;
    ASSERT_EQ(g.scripts->machine.playing_sounds.size(), 1u) << map;
    EXPECT_EQ(g.scripts->machine.playing_sounds.begin()->first.sound, 49) << map;
    // Only the last name is compared, because on map 41 the torch row is recorded as well.
    EXPECT_EQ(names(g).back(), "quake") << map;
  }
}

TEST(RestoreQuake, WaitsUnrecordedWhileItMayNotShake) {
  const auto still = [](Game& g) { set_bit(g, 15); };
  const auto stasis = [](Game& g) { g.scripts->machine.avatar_in_stasis = true; };
  const auto no_heart = [](Game&) {};
  // The unary plus turns each lambda into a plain function pointer. That gives the list one
  // element type and lets the loop compare hold with no_heart, the case that must leave bit 60
  // clear.
  for (const auto& hold : {+still, +stasis, +no_heart}) {
    Game g = on_map(40, true);
    if (hold != +no_heart) set_bit(g, 60);
    hold(g);
    game::restore_content(g);
    EXPECT_EQ(g.quake.countdown, 0u);
    EXPECT_EQ(g.scripts->machine.quake, 0);
    EXPECT_TRUE(g.scripts->machine.playing_sounds.empty());
    EXPECT_TRUE(g.restored.entries.empty());
  }
}

// The tick's entering step looks on entering a map and every 30 ticks.
TEST(RestoreTick, RunsOnEnteringAndEveryThirtyTicks) {
  struct Case {
    bool entered;
    std::uint32_t ticks;
    bool runs;
  };
  // 31 is no multiple of 30 and 60 is, so the first two cases test the interval alone and the
  // third shows that entering a map overrides it.
  for (const Case c : {Case{false, 31, false}, Case{false, 60, true}, Case{true, 31, true}}) {
    Game g = on_map(6, false);
    g.clock.ticks = c.ticks;
    game::tick_flags::take_map_entered(g.flags);  // a Game starts entering
    if (c.entered) game::tick_flags::enter_map(g.flags);
    game::TickScratch scratch;
    travel::enter_map(g, scratch);
    EXPECT_EQ(items_of(g, kTrowel).size(), c.runs ? 1u : 0u) << c.ticks;
  }
}

}  // namespace
