// What one tick's request step may cost: requests whose work grows with the
// map's items are carried out at most kAreaRequestsPerTick a tick, the rest
// of the list waiting in order for the next tick, and a move of the Avatar
// or of a followed item repeated where nothing can have changed is done
// once. The budget is the probe: what requests cost shows in how many chaos
// spells behind them wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/fast_area.hpp"
#include "tqengine/src/run/request_step.hpp"
#include "tqengine/src/usecode/requests.hpp"
#include "tqengine/src/world/fastarea.hpp"

namespace {

using R = ScriptRequest;

constexpr std::uint32_t kShape = 1;
constexpr WorldPoint kAvatarAt{1000, 1000, 0};
constexpr std::size_t kBudget = game::kAreaRequestsPerTick;

// The Avatar and a few items near it, the fast area up to date.
Game near_game() {
  Game g = support::GameBuilder().shape(kShape, {.x_size = 1, .y_size = 1}).scripts().build();
  StoredItem avatar = support::stored_at(kShape, kAvatarAt.x, kAvatarAt.y);
  avatar.npc = kAvatar;
  support::lay(g, g.world, kAvatar, avatar);
  for (ItemNumber n = 300; n < 304; ++n)
    support::lay(g, g.world, n, support::stored_at(kShape, 1100 + 8 * (n - 300), 1000));
  world::update_fast_area(g.world, g.camera.view);
  game::set_line_sink(g, [](std::string_view) {});
  return g;
}

void ask(Game& g, const R& r, std::size_t times = 1) {
  for (std::size_t i = 0; i < times; ++i) g.scripts->machine.requests.push_back(r);
}

// Carries out the list once; what waits for the next tick.
ScriptRequestList step(Game& g) {
  game::TickScratch scratch;
  EXPECT_TRUE(game::carry_out_requests(g, scratch));
  return g.scripts->machine.requests;
}

const R kChaos{R::IgniteChaos{5000, 5000}};
const R kFeed{R::Feed{1}};

TEST(RequestWork, PastTheTicksAreaRequestsTheRestWaitInOrderAheadOfNewOnes) {
  Game g = near_game();
  for (std::size_t i = 0; i <= kBudget; ++i) {
    const auto n = static_cast<ItemNumber>(400 + i);  // far apart: no chains
    support::lay(g, g.world, n, support::stored_at(kShape, 3000 + 400 * static_cast<int>(i), 3000));
    ask(g, {R::Explode{1, n}});
  }
  ask(g, kFeed);
  g.vitals.hunger = 50;

  const auto last = static_cast<ItemNumber>(400 + kBudget);
  EXPECT_EQ(step(g), (ScriptRequestList{{R::Explode{1, last}}, kFeed}));
  EXPECT_EQ(world::find(g.world, last - 1), nullptr) << "the 64th blew up";
  EXPECT_NE(world::find(g.world, last), nullptr) << "the 65th waits";
  EXPECT_EQ(g.vitals.hunger, 50) << "the food behind it waits too";

  ask(g, {R::CameraMove{{1, 2, 3}}});  // appended meanwhile: after them
  EXPECT_TRUE(step(g).empty());
  EXPECT_EQ(world::find(g.world, last), nullptr);
  EXPECT_EQ(g.vitals.hunger, 49);
  EXPECT_EQ(g.camera.point, (WorldPoint{1, 2, 3}));
}

// Every kind whose work grows with the map's items counts; the others, and
// a move the contact memory does not follow, never wait. A camera move
// after each request keeps it from repeating the one before.
TEST(RequestWork, EachAreaKindCountsAndNoOtherKindWaits) {
  struct Case {
    const char* what;
    R request;
    bool counts;
  };
  const Case cases[] = {
      {"the Avatar moved elsewhere", {R::MoveWithinMap{kAvatar, 0, {2000, 2000, 0}}}, true},
      {"the watcher moved", {R::MoveWithinMap{7, 0, {2000, 2000, 0}}}, true},
      {"an explosion of nothing", {R::Explode{0, 999}}, true},
      {"a chaos spell", kChaos, true},
      {"a teleport to no egg", {R::TeleportToEgg{9, 3}}, true},
      {"a move the contact memory follows", {R::Moved{300}}, true},
      {"a hatch", {R::Hatch{support::stored_at(0, 1, 1)}}, true},
      {"fireballs", {R::Fireballs{0, 1, {5000, 5000, 0}}}, true},
      {"another actor moved", {R::MoveWithinMap{9, 0, {2000, 2000, 0}}}, false},
      {"a move nobody follows", {R::Moved{302}}, false},
      {"a hit", {R::Hit{303, 0, 0, 1, 0}}, false},
      {"a fall", {R::Fall{303}}, false},
      {"a camera move", {R::CameraMove{{1, 2, 3}}}, false},
      {"food", kFeed, false},
  };
  for (const Case& c : cases) {
    Game g = near_game();
    game::contacts::remember(g, 300);
    const R camera{R::CameraMove{{1, 2, 3}}};
    for (std::size_t i = 0; i <= kBudget; ++i) {
      ask(g, c.request);
      ask(g, camera);
    }
    const ScriptRequestList left =
        c.counts ? ScriptRequestList{c.request, camera} : ScriptRequestList{};
    EXPECT_EQ(step(g), left) << c.what;
  }
}

// Each case's requests, then a full budget of chaos spells: as many spells
// wait as the requests counted.
TEST(RequestWork, ARequestRepeatedWhereNothingCanHaveChangedCountsOnce) {
  const R in_place{R::MoveWithinMap{kAvatar, 0, kAvatarAt}};
  const R elsewhere{R::MoveWithinMap{kAvatar, 0, {1400, 1000, 0}}};
  struct Case {
    const char* what;
    std::function<void(Game&)> setup;
    std::size_t counted;
  };
  const Case cases[] = {
      {"in place, again and again", [&](Game& g) { ask(g, in_place, 1000); }, 1},
      {"in place, asked for by processes of other items",
       [&](Game& g) {
         for (ItemNumber n = 300; n < 304; ++n)
           ask(g, {R::MoveWithinMap{kAvatar, n, kAvatarAt}}, 250);
       },
       1},
      {"in place while an item enters: once more",
       [&](Game& g) {
         support::lay(g, g.world, 310, support::stored_at(kShape, 1200, 1000));
         ask(g, in_place, 1000);
       },
       2},
      {"in place, food between",
       [&](Game& g) {
         ask(g, in_place, 2);
         ask(g, kFeed);
         ask(g, in_place, 2);
       },
       2},
      {"in place, another point between",
       [&](Game& g) {
         ask(g, in_place, 2);
         ask(g, elsewhere);
         ask(g, in_place, 2);
       },
       3},
      {"elsewhere, again and again", [&](Game& g) { ask(g, elsewhere, 5); }, 5},
      {"a move the contact memory follows, again and again",
       [&](Game& g) {
         game::contacts::remember(g, 300);
         ask(g, {R::Moved{300}}, 1000);
       },
       1},
  };
  for (const Case& c : cases) {
    Game g = near_game();
    c.setup(g);
    ask(g, kChaos, kBudget);
    EXPECT_EQ(step(g).size(), c.counted) << c.what;
  }
}

// Skipped or not, the moves leave the same World: the Avatar where it
// stood, the items near it in the fast area.
TEST(RequestWork, MovesCountedOnceLeaveTheFastAreaAsEveryMoveWould) {
  Game g = near_game();
  support::lay(g, g.world, 310, support::stored_at(kShape, 1200, 1000));
  ask(g, {R::MoveWithinMap{kAvatar, 0, kAvatarAt}}, 100);
  EXPECT_TRUE(step(g).empty());
  for (const ItemNumber n : {ItemNumber{300}, ItemNumber{310}})
    EXPECT_EQ(world::find(g.world, n)->fast_area, 1) << n;
  EXPECT_EQ(world::stored_record(g.world, kAvatar)->x, kAvatarAt.x);
}

}  // namespace
