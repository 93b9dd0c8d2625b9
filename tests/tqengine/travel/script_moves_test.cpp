// What the game does after scripts moved or made actors: the fast-area
// events of a move within the map, the items NPC 7's moves wake, and a
// created NPC dropped from the maps left earlier.
#include "tqengine/src/travel/script_moves.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/travel/travel_fixture.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/contents.hpp"

namespace {

using namespace travel_fixture;

constexpr std::uint32_t kWatched = 567;
// Far from the Avatar at (100, 100), so a coin here joins the fast area only when that area is run
// around this point.
constexpr WorldPoint kFar{20000, 20000, 0};

// The travel fixture's Game with the Avatar at (100, 100); with scripts, the
// watched shape and the coin have an enterFastArea event.
Game moves_game(bool scripts) {
  support::GameBuilder b(3);
  b.shape(kAvatarShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kNpcShape, {.x_size = 2, .y_size = 2, .z_size = 8})
      .shape(kWatched, {})
      .started({2, 3, 7});
  if (scripts) b.scripts();
  Game g = b.build();
  // The classes carry the shape numbers 4 and 567. Their event bodies are empty; a started process
  // is the sign that an item got its event, and process_items lists those items.
  if (scripts) {
    support::load_scripts(g, R"(
class Coin 4
event 15
  end
class Watched 567
event 15
  end
)");
  }
  npc(g, g.world, kAvatar, 100, 3);
  return g;
}

using support::process_items;

TEST(ActorMoved, TheAvatarsMoveRunsTheFastAreaThereAndPutsItsRecordBack) {
  Game g = moves_game(true);
  const ItemNumber far_coin =
      *world::add_item(g.world, *g.world_data, record(kCoin, kFar.x, kFar.y), true);
  const std::uint32_t avatar = *world::index_of(g.world, kAvatar);
  // A copy, not a reference: the record in the World may change during the call and has to be
  // compared with its earlier state.
  const Item before = g.world.item(avatar);

  travel::actor_moved(g, kAvatar, 0, kFar);

  const Item& after = g.world.item(avatar);
  // The fast area is run with the Avatar at the new place, but the move itself is not kept.
  // Position, sequence and x0 must all be back, or the Avatar would stay at kFar.
  EXPECT_EQ(after.stored, before.stored);
  EXPECT_EQ(after.sequence, before.sequence);
  EXPECT_EQ(after.x0, before.x0);
  EXPECT_EQ(world::find(g.world, far_coin)->fast_area, 1);
  EXPECT_EQ(process_items(g), std::vector<std::uint16_t>{far_coin});
}

TEST(ActorMoved, TheAvatarAlreadyThereOnlyRunsTheFastArea) {
  Game g = moves_game(false);
  const ItemNumber near_coin =
      *world::add_item(g.world, *g.world_data, record(kCoin, 300, 300), true);
  const std::size_t changed = g.world.changed().size();
  // The target equals the Avatar's own position, so there is no record to move and put back, and
  // the list of changes must not grow.
  travel::actor_moved(g, kAvatar, 0, {100, 100, 0});
  EXPECT_EQ(world::find(g.world, near_coin)->fast_area, 1);
  EXPECT_EQ(world::find(g.world, kAvatar)->fast_area, 1);
  EXPECT_EQ(g.world.changed().size(), changed) << "no record was touched";
}

TEST(ActorMoved, NpcSevenWakesTheWatchedItemsOfTheFastAreaButTheCaller) {
  Game g = moves_game(true);
  npc(g, g.world, 7, 400);
  auto watched = [&](std::int32_t x, bool on_map, bool in_area) {
    const ItemNumber n = *world::add_item(g.world, *g.world_data, record(kWatched, x, 200), on_map);
    // The fast-area mark is set by hand, so each case is independent of how far the item lies from
    // the Avatar.
    world::set_fast_area(g.world, *world::index_of(g.world, n), in_area);
    return n;
  };
  const ItemNumber first = watched(200, true, true);
  const ItemNumber caller = watched(210, true, true);
  watched(220, false, true);  // off the map
  watched(230, true, false);  // outside the fast area
  const ItemNumber gone = watched(240, true, true);
  // Removed after it was marked, this item shows that the mark alone is not enough: a removed item
  // must not be woken.
  world::remove_item(g.world, gone);
  const ItemNumber last = watched(250, true, true);
  world::add_item(g.world, *g.world_data, record(kCoin, 260, 200), true);

  travel::actor_moved(g, 7, caller, {500, 500, 0});
  // Of the five watched items only two qualify, and they are woken in the order they were added.
  // The caller is skipped although it is on the map and in the fast area.
  EXPECT_EQ(process_items(g), (std::vector<std::uint16_t>{first, last}));
  travel::actor_moved(g, 8, caller, {500, 500, 0});
  // The two processes are those of the call before; the move of actor 8 adds none.
  EXPECT_EQ(process_items(g).size(), 2u) << "any other actor wakes nobody";
}

TEST(ActorMoved, TheEventsItStartsRunInTheNextTicksScriptStep) {
  Game g = moves_game(true);
  const ItemNumber w = *world::add_item(g.world, *g.world_data, record(kWatched, 200, 200), true);
  world::set_fast_area(g.world, *world::index_of(g.world, w), true);
  // NPC 7 is not laid in this World. The actor number in the request is enough to wake the watched
  // item.
  requests::append(g.scripts->machine.requests, ScriptRequest::MoveWithinMap{7, 0, {}});
  game::TickScratch scratch;
  ASSERT_TRUE(game::carry_out_requests(g, scratch));
  ASSERT_EQ(process_items(g), std::vector<std::uint16_t>{w});
  EXPECT_FALSE(g.scripts->machine.processes.front().finished) << "started, not yet run";
  EXPECT_TRUE(g.scripts->machine.requests.empty());
  game::tick(g);
  // A finished process may still be in the list or already be swept out of it, so both count as
  // having run.
  EXPECT_TRUE(g.scripts->machine.processes.empty() ||
              g.scripts->machine.processes.front().finished);
}

TEST(ActorCreated, TheNewNpcLeavesEveryMapLeftWithWhatItCarried) {
  Game g = bare_game();
  World& five = stored_map(g, 5);
  World& seven = stored_map(g, 7);
  npc(g, five, 30, 500, 5);
  const ItemNumber bag = put(g, five, 30, kBag);
  // Here the old record waits off the map, while on map 5 it lies on it. Both must go, each with
  // its contents.
  npc(g, seven, 30, 600, 7, false);
  const ItemNumber coin = put(g, seven, 30, kCoin);
  const ItemNumber other = npc(g, seven, 31, 700, 7);
  npc(g, g.world, 30, 800, 3);
  // The new NPC on the current map has the same number as the records dropped, and must keep its
  // own bag.
  const ItemNumber here_bag = put(g, g.world, 30, kBag);

  travel::actor_created(g, 30);

  EXPECT_EQ(world::find(five, 30), nullptr);
  EXPECT_EQ(world::find(five, bag), nullptr);
  EXPECT_EQ(world::find(seven, 30), nullptr);
  EXPECT_EQ(world::find(seven, coin), nullptr);
  EXPECT_NE(world::find(seven, other), nullptr);
  EXPECT_EQ(contents::children(g.world, 30), std::vector<ItemNumber>{here_bag});
}

TEST(ActorCreated, AnItemNumberMeansAnotherItemOnEachMap) {
  Game g = bare_game();
  World& five = stored_map(g, 5);
  const ItemNumber item = *world::add_item(five, *g.world_data, record(kCoin, 10), true);
  // Guards the case itself: below kFirstItemNumber the number would name an NPC, which is the same
  // actor on every map, and the drop would be right.
  ASSERT_GE(item, kFirstItemNumber);
  travel::actor_created(g, item);
  EXPECT_NE(world::find(five, item), nullptr);
}

}  // namespace
