/*
 * Checks what changing the current map keeps, moves and throws away. A test prepares the World of
 * map 3 and a stored World for map 7, changes the map, then reads the entered World through
 * g.world and the one left through g.maps.left. References to the stored World are used only
 * before the change, since its contents then become the current World. Whether that World was
 * visited before decides if its combat roster is built from the NPC stats or kept as it was left.
 */
#include <gtest/gtest.h>

#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqengine/src/game/camera.hpp"
#include "tqengine/src/game/clock.hpp"
#include "tqengine/src/game/combat_records.hpp"
#include "tqengine/src/game/doors.hpp"
#include "tqengine/src/game/tick_flags.hpp"
#include "tqengine/src/travel/travel.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/combat_state.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

using namespace travel_fixture;

constexpr std::uint16_t kWindowOpen = 0x0100;

std::uint16_t add_native(Game& g, ItemNumber item) {
  // The native body is empty, so the process does no work and the tests look only at whether it is
  // still there after a map change.
  return procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, item, 0x100);
}

// A queued event, a combat record, a remembered contact, an item timer, a
// delayed effect holding an item number of this map, the map-entered flag taken, a known hour and
// time left over from a frame: the state a map change starts afresh.
void fill_per_map_state(Game& g) {
  game::post_event(g, {GameEvent::Sound{.sound = 3, .item = 1}});
  game::combat_records::replace(g.combat_records, 5, {.wait = 9});
  g.contacts.entries[300] = ContactEntry{{1, 2, 3}, {301}};
  g.timers.item_timers.push_back(ItemTimer{.cycles_left = 2, .item = 302});
  g.timers.delayed_effects.push_back(DelayedEffect{.placed = 1, .first_item = 256, .age = 40});
  // Taking the flag leaves it 0, so a later 1 can only come from entering a map.
  game::tick_flags::take_map_entered(g.flags);
  // The time has to be set before the hour is noted: that is what leaves 4 in hour_cache. The 0.02
  // added last stays in the accumulator as it is.
  game::clock::set_time(g.clock, 4 * game::kTicksPerHour);
  game::clock::note_hour(g.clock);
  game::clock::add_frame_time(g.clock, 0.02f);
}

TEST(ChangeMap, ToTheCurrentMapChangesNothing) {
  Game g = bare_game(true);
  npc(g, g.world, 1, 100);
  const std::uint16_t pid = add_native(g, 5);
  fill_per_map_state(g);
  // No process is named to be kept, so a real change would drop this one. Its survival shows that
  // the call stops before clearing anything.
  travel::change_map(g, 3, std::nullopt);
  EXPECT_EQ(g.world.map(), 3);
  EXPECT_TRUE(g.maps.left.empty());
  EXPECT_NE(vm::find(g.scripts->machine, pid), nullptr);
  EXPECT_EQ(g.scripts->machine.events.size(), 1u);
  EXPECT_EQ(g.combat_records.size(), 1u);
  EXPECT_EQ(g.flags.map_entered, 0);
  EXPECT_EQ(g.clock.hour_cache, 4u);
  EXPECT_EQ(g.clock.accumulator, 0.02f);
}

TEST(ChangeMap, LeavingAndComingBackRestoresTheSameWorldWithoutANewRoster) {
  Game g = bare_game();
  npc(g, g.world, 5, 300);
  // If coming back rebuilt the roster from the stats, this flag would put NPC 5 in combat again.
  g.npc_stats[5].flag_b3 = true;  // stored as fighting, but it stopped here
  const ItemNumber marker = *world::add_item(g.world, *g.world_data, record(kCoin, 640), true);
  // The generation is compared after the return to tell the same World coming back from a new one
  // built for map 3.
  const std::uint64_t generation = g.world.generation();
  // Stored as never visited, so the first entry below has to build its roster from the stats,
  // where NPC 9 is fighting.
  World& seven = stored_map(g, 7);
  npc(g, seven, 9, 200);
  g.npc_stats[9].flag_b3 = true;

  travel::change_map(g, 7, std::nullopt);
  ASSERT_EQ(g.world.map(), 7);
  EXPECT_EQ(g.world.visited, 1);
  EXPECT_TRUE(combat::in_combat(g.world, 9));  // the first entry rebuilds the roster
  EXPECT_TRUE(g.combat_records.contains(9));
  // Only map 3 is left: the World of map 7 was taken out of the stored ones when it became
  // current.
  ASSERT_EQ(g.maps.left.size(), 1u);
  EXPECT_TRUE(g.maps.left.contains(3));

  // The stats still say that NPC 9 fights. If the second entry to map 7 read them again, this
  // change would be lost.
  combat::set_in_combat(g.world, 9, false);
  travel::change_map(g, 3, std::nullopt);
  ASSERT_EQ(g.world.map(), 3);
  EXPECT_EQ(g.world.generation(), generation);
  EXPECT_EQ(world::find(g.world, marker)->stored.x, 640);
  EXPECT_FALSE(combat::in_combat(g.world, 5));
  EXPECT_TRUE(g.combat_records.empty());
  travel::change_map(g, 7, std::nullopt);
  EXPECT_FALSE(combat::in_combat(g.world, 9));  // kept as it was left
}

TEST(ChangeMap, AnNpcWaitingOffTheMapForTheEnteredMapComesAlongWithItsInventory) {
  Game g = bare_game();
  // Off the map with map byte 7, NPC 6 is waiting for exactly the map about to be entered. NPC 8,
  // also off the map, has map byte 2.
  npc(g, g.world, 6, 300, 7, false);
  const ItemNumber bag = put(g, g.world, 6, kBag, kWindowOpen);
  const ItemNumber coin = put(g, g.world, bag, kCoin);
  npc(g, g.world, 8, 320, 2, false);  // bound elsewhere: stays
  World& seven = stored_map(g, 7);
  // Map 7 has its own record of NPC 6, at x 900 with a coin. The arriving record at x 300 must
  // replace it together with that coin, not merge with it.
  npc(g, seven, 6, 900);
  const ItemNumber stale = put(g, seven, 6, kCoin);  // what it held here before
  const ItemNumber taken = *world::add_item(seven, *g.world_data, record(kCoin, 50), true);

  travel::change_map(g, 7, std::nullopt);
  const World& left = g.maps.left.at(3);
  EXPECT_EQ(world::find(left, 6), nullptr);
  EXPECT_EQ(world::find(left, bag), nullptr);
  EXPECT_NE(world::find(left, 8), nullptr);

  const Item* six = world::find(g.world, 6);
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->off_map, 0);
  EXPECT_EQ(six->stored.x, 300);
  EXPECT_EQ(world::find(g.world, stale), nullptr);
  const std::vector<ItemNumber> held = contents::children(g.world, 6);
  ASSERT_EQ(held.size(), 1u);
  // Carried items get new numbers in the entered World, where the old ones may belong to something
  // else. The bag and its coin are therefore recognised by shape and nesting.
  EXPECT_NE(held[0], bag);
  EXPECT_NE(held[0], taken);
  EXPECT_EQ(world::find(g.world, held[0])->stored.shape, kBag);
  const std::vector<ItemNumber> inner = contents::children(g.world, held[0]);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(world::find(g.world, inner[0])->stored.shape, kCoin);
  EXPECT_NE(inner[0], coin);
}

TEST(ChangeMap, LeavingDropsTheEtherealItemsAndEnteringClosesItemWindows) {
  Game g = bare_game();
  const ItemNumber floating = *world::add_item(g.world, *g.world_data, record(kCoin, 10), false);
  // The item is both a record off the map and an entry in the ethereal list. Leaving must clear
  // both, or the list would name an item that is gone.
  g.world.ethereal.push(floating);
  World& seven = stored_map(g, 7, 1);
  StoredItem open = record(kBag, 40);
  open.flags = kWindowOpen;
  const ItemNumber chest = *world::add_item(seven, *g.world_data, open, true);
  // Laying the chest may itself count as a change. Emptying the list first makes the single change
  // counted after the move the closing of the chest's window.
  world::drain_changed(seven);

  travel::change_map(g, 7, std::nullopt);
  EXPECT_EQ(world::find(g.maps.left.at(3), floating), nullptr);
  EXPECT_TRUE(g.maps.left.at(3).ethereal.empty());
  EXPECT_EQ(world::find(g.world, chest)->stored.flags & kWindowOpen, 0);
  EXPECT_EQ(g.world.changed().size(), 1u);
}

TEST(ChangeMap, StartsThePerMapStateAfreshAndClearsTheScriptsButTheKeptProcess) {
  Game g = bare_game(true);
  stored_map(g, 7, 1);
  const std::uint16_t kept = add_native(g, 5);
  const std::uint16_t dropped = add_native(g, 6);
  fill_per_map_state(g);
  npc(g, g.world, 1, 100);
  game::refresh_roof_cache(g);  // looked up over the Avatar on this map
  ASSERT_TRUE(g.camera.roof.at.has_value());
  // Follow, rest and pan are all set away from their starting values, so the checks below show
  // that the camera returns to following the Avatar, item 1, with no pan.
  game::camera::follow(g.camera, 40);
  game::camera::rest_at(g.camera, {});
  game::camera::pan_to(g.camera, {});
  // This setting lives in the World, which the change replaces, so it has to be carried over to
  // the entered one.
  g.world.classic_climbing = 1;

  travel::change_map(g, 7, kept);
  EXPECT_NE(vm::find(g.scripts->machine, kept), nullptr);
  EXPECT_EQ(vm::find(g.scripts->machine, dropped), nullptr);
  EXPECT_TRUE(g.scripts->machine.events.empty());
  EXPECT_TRUE(g.combat_records.empty());
  EXPECT_TRUE(g.contacts.entries.empty());
  EXPECT_TRUE(g.timers.item_timers.empty());
  EXPECT_TRUE(g.timers.delayed_effects.empty());
  EXPECT_EQ(g.flags.map_entered, 1);
  EXPECT_EQ(g.flags.fast_area_refresh, 1);
  // The remembered hour 4 is forgotten rather than kept, so the hour counts as not yet noted on
  // the new map.
  EXPECT_EQ(g.clock.hour_cache, std::nullopt);
  EXPECT_EQ(g.clock.accumulator, 0.0f);
  EXPECT_EQ(g.camera.follow, 1);
  EXPECT_EQ(g.camera.followed, 1);
  EXPECT_FALSE(g.camera.pan);
  EXPECT_FALSE(g.camera.roof.at.has_value());
  EXPECT_EQ(g.world.classic_climbing, 1);
}

// Creatures made for a while do not outlive the map: those lying on it are
// struck down as it is left (off the map for good, out of combat); NPCs
// that are not temporary, wait off the map or are no actors stay as they
// were.
TEST(ChangeMap, StrikesDownTheTemporaryCreaturesOnTheMapLeft) {
  struct Case {
    const char* what;
    ItemNumber n;
    std::uint16_t flags;
    bool on_map;
    std::uint16_t npc_word;
    bool struck;
  };
  const Case cases[] = {
      {"temporary, on the map", 5, 0x0080, true, 5, true},
      {"another temporary", 9, 0x0081, true, 9, true},
      {"not temporary", 6, 0x0001, true, 6, false},
      {"waiting off the map", 7, 0x0080, false, 7, false},
      {"not an actor", 8, 0x0080, true, 0, false},
  };
  Game g = bare_game();
  stored_map(g, 7, 1);
  npc(g, g.world, 1, 100);
  for (const Case& c : cases) {
    StoredItem s = record(kNpcShape, 200 + 40 * c.n);
    s.npc = c.npc_word;
    s.flags = c.flags;
    // Bound to map 3, the creature waiting off the map does not come along to map 7 and can be
    // looked up in the World left.
    s.map_array = 3;
    support::lay(g, g.world, c.n, s, c.on_map);
    // All five start in combat, even the one that is no actor, so losing combat marks exactly
    // those struck down.
    combat::set_in_combat(g.world, c.n, true);
  }
  travel::change_map(g, 7, std::nullopt);
  const World& left = g.maps.left.at(3);
  for (const Case& c : cases) {
    const Item* it = world::find(left, c.n);
    ASSERT_NE(it, nullptr) << c.what;
    EXPECT_EQ(it->off_map != 0, c.struck || !c.on_map) << c.what;
    // Being struck adds 0x0800 and keeps the other bits: 0x0081 becomes 0x0881. The records not
    // struck keep their flags unchanged.
    EXPECT_EQ(it->stored.flags, c.struck ? c.flags | 0x0800 : c.flags) << c.what;
    EXPECT_EQ(combat::in_combat(left, c.n), !c.struck) << c.what;
  }
}

}  // namespace
