// Pushes that start and merge flights, the script requests that hurl, drop
// and stop items, and flights inside the tick: a hurling script waits for
// the landing, actors that step off an edge fall.
#include "tqengine/src/game/moving_items.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqengine/src/gravity/gravity.hpp"
#include "tqengine/src/gravity/tick_steps.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/scheduler.hpp"
#include "tqengine/src/world/holders.hpp"

namespace {

using R = ScriptRequest;

constexpr std::uint32_t kBall = 1;
constexpr std::uint32_t kBag = 2;
constexpr std::uint32_t kWeightless = 3;
// The drop test takes 40 as a shape beyond the table, so no shape declared here may reach that
// number.
constexpr std::uint32_t kRoofPiece = 4;
constexpr ItemNumber kBallNumber = 300;

// The ball hangs at height 40 with nothing under it, but being laid there starts no flight: the
// list of moving items is empty until a push or a request names it.
Game moving_game() {
  Game g =
      support::GameBuilder()
          .shape(kBall, {.x_size = 1, .y_size = 1, .z_size = 1, .weight = 1})
          .shape(kBag, {.family = family::kContainer,
                        .x_size = 1,
                        .y_size = 1,
                        .z_size = 1,
                        .weight = 1,
                        .volume = 10})
          .shape(kWeightless, {.x_size = 1, .y_size = 1, .z_size = 1})
          .shape(kRoofPiece,
                 {.flags = shapeflag::kRoofMap, .x_size = 1, .y_size = 1, .z_size = 1, .weight = 1})
          .scripts()
          .build();
  support::lay(g, g.world, kBallNumber, support::stored_at(kBall, 1000, 1000, 40));
  return g;
}

// A process and another that waits on it, as a script waits on a flight.
struct Waiting {
  std::uint16_t flight;
  std::uint16_t waiter;
};

// Both processes have an empty native body, so they do no work and only their waiting shows.
// EXPECT is used because a fatal ASSERT needs a function that returns void.
Waiting waiting_pair(Game& g) {
  UsecodeVm& m = g.scripts->machine;
  const std::uint16_t flight = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  const std::uint16_t waiter = procs::insert(m, std::nullopt, NativeBody{}, 0, 0);
  EXPECT_TRUE(procs::wait_on(m, waiter, flight, false));
  return {flight, waiter};
}

// The process must still be in the machine, because the result of find is dereferenced unchecked.
// For one that may have ended, ask vm::find instead.
bool waits(const Game& g, std::uint16_t pid) {
  return vm::find(g.scripts->machine, pid)->wait_kind != 0;
}

// Appends the requests in the order they are written and carries them out at once, outside any
// tick. A failed ASSERT leaves only this helper; the calling test goes on.
template <class... Kinds>
void carry_out(Game& g, const Kinds&... kinds) {
  (requests::append(g.scripts->machine.requests, kinds), ...);
  game::TickScratch scratch;
  ASSERT_TRUE(game::carry_out_requests(g, scratch));
}

// --- Pushes ----------------------------------------------------------------

TEST(PushItem, TwoPushesInOneTickSumTheVelocityAndKeepBothProcesses) {
  Game g = moving_game();
  game::push_item(g, kBallNumber, {3, -2, 10}, 2, 11);
  game::push_item(g, kBallNumber, {1, 5, -4}, 4, 12);
  // A push without a process adds to the flight but not to its pids, and its smaller gravity of 1
  // does not replace the 4.
  game::push_item(g, kBallNumber, {0, 0, 0}, 1, std::nullopt);
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  // A reference into the list, good only while nothing is pushed, stopped or stepped.
  const MovingItem& r = g.moving_items.list[0];
  EXPECT_EQ(r.pids, (std::vector<std::uint16_t>{11, 12}));
  // Sums over the three pushes: 3 + 1, -2 + 5 and 10 - 4.
  EXPECT_EQ((std::vector<std::int32_t>{r.vx, r.vy, r.vz}), (std::vector<std::int32_t>{4, 3, 6}));
  EXPECT_EQ(r.gravity, 4) << "the larger gravity";
  EXPECT_EQ(r.top_z, 40) << "from the first push";
  EXPECT_EQ(r.slide, 0);
}

// No flight will ever land for such an item, so the process has to be ended at once or its waiter
// would sleep for good.
TEST(PushItem, AnItemInAContainerOrGoneOnlyEndsTheProcess) {
  for (const bool held : {true, false}) {
    Game g = moving_game();
    const ItemNumber bag = support::lay(g, g.world, 400, support::stored_at(kBag, 500, 500));
    const ItemNumber inside = support::put(g, g.world, bag, support::stored_at(kBall, 1, 1));
    const Waiting w = waiting_pair(g);
    game::push_item(g, held ? inside : ItemNumber{999}, {1, 1, 1}, 4, w.flight);
    EXPECT_TRUE(g.moving_items.list.empty());
    // Finished but still to be found: the push ends the process without taking it out of the
    // machine.
    EXPECT_TRUE(vm::find(g.scripts->machine, w.flight)->finished);
    EXPECT_FALSE(waits(g, w.waiter)) << (held ? "held" : "gone");
  }
}

// Each push adds 1 to vx, which counts the pushes apart from the pids: the one over the limit
// shows in the speed but not among the waiters.
TEST(PushItem, AFlightKeepsTheMostWaitersAndEndsEachOneMoreAtOnce) {
  Game g = moving_game();
  std::vector<Waiting> kept;
  for (std::size_t i = 0; i < game::kMaxFlightWaiters; ++i) {
    kept.push_back(waiting_pair(g));
    game::push_item(g, kBallNumber, {1, 0, 0}, 4, kept.back().flight);
  }
  const Waiting extra = waiting_pair(g);
  // One more than the flight keeps: its process ends here instead of at the landing, so its waiter
  // wakes early rather than never.
  game::push_item(g, kBallNumber, {1, 0, 0}, 4, extra.flight);
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  const MovingItem& r = g.moving_items.list[0];
  EXPECT_EQ(r.pids.size(), game::kMaxFlightWaiters);
  EXPECT_EQ(r.vx, static_cast<std::int32_t>(game::kMaxFlightWaiters) + 1)
      << "the push still counts";
  EXPECT_TRUE(vm::find(g.scripts->machine, extra.flight)->finished);
  EXPECT_FALSE(waits(g, extra.waiter));
  for (const Waiting& w : kept) ASSERT_TRUE(waits(g, w.waiter)) << "until the landing";
}

TEST(PushItem, PushesThatJoinAFlightDoNotRestartItsClock) {
  Game g = moving_game();
  game::TickScratch scratch;
  // Hovering: with no speed and no gravity it would never come down.
  game::push_item(g, kBallNumber, {0, 0, 0}, 0, 9);
  // A push follows each step. If joining set the clock back, the flight would never reach its
  // limit and the step after the loop would land nothing.
  for (std::uint32_t tick = 1; tick <= gravity::kMaxFlightTicks; ++tick) {
    gravity::step_moving(g, scratch);
    ASSERT_TRUE(scratch.landings.empty()) << tick;
    game::push_item(g, kBallNumber, {0, 0, 0}, 0, std::nullopt);
  }
  // The first step past kMaxFlightTicks ends the hovering. The landing carries only pid 9, since
  // the later pushes brought no process.
  gravity::step_moving(g, scratch);
  EXPECT_EQ(scratch.landings, (std::vector<Landing>{{0, kBallNumber, {9}}}));
  EXPECT_TRUE(g.moving_items.list.empty());
}

TEST(PushItem, PushesFindTheRecordOfTheirItemAfterStopsAndStepsMovedTheOthers) {
  Game g = moving_game();
  const std::vector<ItemNumber> items{301, 302, 303, 304, 305};
  for (const ItemNumber n : items) {
    // Item 302 lies at height 0 and is pushed down, so one step lands it; the others hover at 40
    // without speed or gravity.
    support::lay(g, g.world, n, support::stored_at(kBall, 100 * n, 2000, n == 302 ? 0 : 40));
    game::push_item(g, n, {0, 0, n == 302 ? -1 : 0}, 0, std::nullopt);
  }
  // Takes 301 from the front and the step then takes 302, so each remaining record has changed its
  // place twice before it is looked up again.
  carry_out(g, R::StopFlight{301});
  game::TickScratch scratch;
  gravity::step_moving(g, scratch);  // 302 lands: the others move to the front
  ASSERT_EQ(game::moving_items::numbers(g.moving_items), (std::vector<ItemNumber>{303, 304, 305}));
  // 305 and 303 still fly and must keep their places, while 301 was stopped and starts a new
  // record at the end.
  for (const ItemNumber n : {ItemNumber{305}, ItemNumber{301}, ItemNumber{303}})
    game::push_item(g, n, {n, 0, 0}, 0, std::nullopt);
  ASSERT_EQ(game::moving_items::numbers(g.moving_items),
            (std::vector<ItemNumber>{303, 304, 305, 301}));
  // The speed pushed is the item's own number, so a push that reached another item's record would
  // show here; 304 was not pushed again and stays at 0.
  for (const MovingItem& r : g.moving_items.list)
    EXPECT_EQ(r.vx, r.item == 304 ? 0 : r.item) << r.item;
  EXPECT_EQ(game::moving_items::find(g.moving_items, 302), nullptr);
  EXPECT_EQ(game::moving_items::find(g.moving_items, 304)->item, 304);
}

// --- Script requests -------------------------------------------------------

TEST(MovingRequests, AHurlFliesWithItsVelocityAndGravityForItsProcess) {
  Game g = moving_game();
  // After the item and the pid come vx, vy, vz and gravity. The second launch joins the first
  // flight: 5 + 1, -6 + 1 and 7 + 1, with the larger gravity of 3.
  carry_out(g, R::Launch{kBallNumber, 21, 5, -6, 7, 3}, R::Launch{kBallNumber, 0, 1, 1, 1, 1});
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  const MovingItem& r = g.moving_items.list[0];
  EXPECT_EQ(r.pids, (std::vector<std::uint16_t>{21})) << "pid 0 is no process";
  EXPECT_EQ((std::vector<std::int32_t>{r.vx, r.vy, r.vz, r.gravity}),
            (std::vector<std::int32_t>{6, -5, 8, 3}));
}

TEST(MovingRequests, OnlyItemsThatCanFallAreDropped) {
  struct Case {
    const char* what;
    std::uint32_t shape;
    std::uint16_t flags;
    bool falls;
  };
  // Each row but the first changes one thing about a ball that would fall: its weight, a shape
  // flag, an item flag, or a shape the table does not have.
  const Case cases[] = {
      {"a ball", kBall, 0, true},
      {"weightless", kWeightless, 0, false},
      {"a roof-map shape", kRoofPiece, 0, false},
      {"fixed in place", kBall, 0x1000, false},
      {"a shape beyond the table", 40, 0, false},
  };
  for (const Case& c : cases) {
    Game g = moving_game();
    support::lay(g, g.world, 400, support::stored_at(c.shape, 500, 500, 20, c.flags));
    // 999 is not in the World, so it adds no flight in any row and the count below speaks for item
    // 400 alone.
    carry_out(g, R::Fall{400}, R::Fall{999});
    ASSERT_EQ(g.moving_items.list.size(), c.falls ? 1u : 0u) << c.what;
    if (!c.falls) continue;
    const MovingItem& r = g.moving_items.list[0];
    // A dropped item starts at rest, and gravity 4 does the rest.
    EXPECT_EQ((std::vector<std::int32_t>{r.vx, r.vy, r.vz, r.gravity}),
              (std::vector<std::int32_t>{0, 0, 0, 4}));
    EXPECT_TRUE(r.pids.empty());
  }
}

TEST(MovingRequests, StoppingAFlightEndsItWhereItIsAndWakesItsWaiters) {
  Game g = moving_game();
  const Waiting w = waiting_pair(g);
  support::lay(g, g.world, 301, support::stored_at(kBall, 2000, 2000, 40));
  // Pushed first, so it stands before the ball in the list; stopping the ball must leave it
  // flying.
  game::push_item(g, 301, {1, 0, 0}, 4, std::nullopt);
  game::push_item(g, kBallNumber, {1, 0, 0}, 4, w.flight);
  // 555 has no flight, and stopping it changes nothing.
  carry_out(g, R::StopFlight{kBallNumber}, R::StopFlight{555});
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  EXPECT_EQ(g.moving_items.list[0].item, 301);
  // Woken by the stop itself: no step has run, so there was no landing to do it.
  EXPECT_FALSE(waits(g, w.waiter));
}

// Flights stopped in any order, pushed again and stepped leave the others
// flying in their order, and every lookup finds the item's one live record.
TEST(MovingRequests, StopsInAnyOrderKeepTheOtherFlightsAndTheirLookups) {
  Game g = moving_game();
  constexpr ItemNumber kFirst = 400;
  constexpr ItemNumber kCount = 40;
  for (ItemNumber n = kFirst; n < kFirst + kCount; ++n) {
    // The balls stand 100 units apart, well over the 32 of their footprint, so none meets another.
    support::lay(g, g.world, n, support::stored_at(kBall, 100 * (n - kFirst), 3000, 40));
  }
  // The flights expected, in order: a first push appends, a push of an item already flying changes
  // nothing, and a stop erases.
  std::vector<ItemNumber> model;
  // The raw numbers of mt19937 are fixed by the standard, and taking them with % instead of a
  // distribution gives the same run with every library.
  std::mt19937 rng(4142);
  game::TickScratch scratch;
  for (int step = 0; step < 3000; ++step) {
    const auto n = static_cast<ItemNumber>(kFirst + rng() % kCount);
    // Of eight draws four push, three stop and one steps, so the list grows, shrinks and is
    // stepped at many lengths.
    const std::uint32_t what = rng() % 8;
    if (what < 4) {
      // Hovering: no speed and no gravity keep it up.
      game::push_item(g, n, {0, 0, 0}, 0, std::nullopt);
      if (std::find(model.begin(), model.end(), n) == model.end()) model.push_back(n);
    } else if (what < 7) {
      // The item is often not flying, so stops that find nothing are tried too.
      carry_out(g, R::StopFlight{n});
      std::erase(model, n);
    } else {
      // The model erases nothing here, which holds only while no flight hovers past
      // gravity::kMaxFlightTicks steps.
      gravity::step_moving(g, scratch);
    }
    ASSERT_EQ(game::moving_items::numbers(g.moving_items), model) << "step " << step;
    for (ItemNumber m = kFirst; m < kFirst + kCount; ++m) {
      const bool flies = std::find(model.begin(), model.end(), m) != model.end();
      ASSERT_EQ(game::moving_items::contains(g.moving_items, m), flies) << step << ": " << m;
      const MovingItem* r = game::moving_items::find(g.moving_items, m);
      // Joined with &&, so a null record is never read: the whole is true only for a live record
      // of this very item.
      ASSERT_EQ(r != nullptr && r->item == m && r->stopped == 0, flies) << step << ": " << m;
    }
  }
}

// --- In the tick -------------------------------------------------------------

TEST(MovingTick, AHurlingScriptWaitsForTheLandingAndTheLandingWakesIt) {
  Game g = moving_game();
  // The arguments go on last to first: four words and a pointer of four bytes make the 12 that
  // calli takes and add sp removes. The script then ties its own pid to the one the hurl returned,
  // and suspends.
  const auto uc = support::assemble(R"(
class Main
main:
  init 2
  push.w 301
  pop.w bp -2
  push.w 4              ; gravity
  push.w 0              ; vz
  push.w 0              ; vy
  push.w 8              ; vx
  push addr bp -2
  calli 12 0x44         ; Item::hurl
  add sp 12
  push pid
  push ret.w
  implies
  suspend               ; until the landing
  end
)");
  // The archive is put in place first, because the machine is made from it; the script must be
  // started after both, in the new machine.
  g.scripts->archive = uc.file();
  g.scripts->machine = vm::make(g.scripts->archive, std::nullopt);
  support::lay(g, g.world, 301, support::stored_at(kBall, 1000, 1000, 0));
  const std::uint16_t script =
      procs::start(g.scripts->machine, static_cast<std::uint16_t>(uc.klass("Main").number),
                   uc.label("Main", "main"), {}, {});
  ASSERT_NE(script, 0);

  game::tick(g);  // the script hurls and waits; the request starts the flight
  // Only 301 flies. The ball at height 40 was never pushed and has no record.
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  EXPECT_TRUE(waits(g, script));
  game::tick(g);  // moves 8 east at height 0
  EXPECT_TRUE(waits(g, script));
  EXPECT_EQ(world::find(g.world, 301)->stored.x, 1008);
  game::tick(g);  // falling at height 0: lands, and the script wakes and ends
  EXPECT_TRUE(g.moving_items.list.empty());
  // The script has ended and left the machine, so waits cannot be asked here: it would dereference
  // null.
  EXPECT_EQ(vm::find(g.scripts->machine, script), nullptr);
}

TEST(MovingTick, ActorsThatSteppedOffAnEdgeFallWithGravityTwo) {
  Game g = moving_game();
  game::TickScratch scratch;
  // Each entry is an item and the velocity it steps off with. 999 is not in the World and starts
  // no flight, yet the call still succeeds.
  scratch.unsupported = {{kBallNumber, 4, -4, 0}, {999, 1, 1, 1}};
  EXPECT_TRUE(gravity::drop_unsupported(g, scratch));
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  const MovingItem& r = g.moving_items.list[0];
  EXPECT_EQ((std::vector<std::int32_t>{r.vx, r.vy, r.vz, r.gravity}),
            (std::vector<std::int32_t>{4, -4, 0, 2}));
  // The list is used up, so a second call with the same scratch would not push the same items
  // again.
  EXPECT_TRUE(scratch.unsupported.empty());
}

TEST(MovingTick, TheStepHandsOnTheSnapshotContactsAndLandings) {
  Game g = moving_game();
  support::lay(g, g.world, 301, support::stored_at(kBall, 2000, 2000, 0));
  game::push_item(g, kBallNumber, {0, 0, 0}, 4, 5);
  // Already at height 0 and moving down, it lands in the first step, while the ball with no speed
  // at 40 flies on.
  game::push_item(g, 301, {0, 0, -1}, 4, 6);
  game::TickScratch scratch;
  // Has to run before the step: the snapshot keeps the flying items in list order as they stood
  // before they moved, here the ball at 40.
  gravity::settle(g, scratch);
  ASSERT_EQ(scratch.settled.size(), 2u);
  EXPECT_EQ(scratch.settled[0].number, kBallNumber);
  EXPECT_EQ(scratch.settled[0].z, 40);
  gravity::step_moving(g, scratch);
  // Just the item that came down is handed on, with the pid of its push; the ball and its pid 5
  // stay in the list.
  EXPECT_EQ(scratch.landings, (std::vector<Landing>{{0, 301, {6}}}));
  ASSERT_EQ(g.moving_items.list.size(), 1u);
  EXPECT_EQ(g.moving_items.list[0].item, kBallNumber);
}

}  // namespace
