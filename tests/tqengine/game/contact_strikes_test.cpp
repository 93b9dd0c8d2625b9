// What moving items strike: an item that met another gets hit and the other
// gotHit with a strike value from how far it moved; two pieces of one
// quantity meet without a blow; an item that moved strikes what it newly
// touches and lets go of what it left.
#include "tqengine/src/game/contact_strikes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/game/contacts.hpp"
#include "tqengine/src/game/moving_items.hpp"
#include "tqengine/src/run/tick.hpp"
#include "tqengine/src/world/holders.hpp"
#include "tqengine/src/world/touching.hpp"

namespace {

constexpr std::uint32_t kBodyShape = 1;
constexpr std::uint32_t kChestShape = 2;
constexpr std::uint32_t kCoinShape = 3;
constexpr ItemNumber kContactStrikesBody = 400;
constexpr ItemNumber kChest = 401;
constexpr ItemNumber kCoins = 402;
constexpr ItemNumber kMoreCoins = 403;
constexpr ItemNumber kBox = 404;

// A process contact_started for hit or gotHit: its item and argument words.
struct StrikeStart {
  std::uint16_t item;
  std::uint16_t other;
  std::uint16_t value;

  bool operator==(const StrikeStart&) const = default;
};

// Every class answers hit (5), gotHit (6) and release (9).
Game strike_game() {
  Game g =
      support::GameBuilder()
          .shape(kBodyShape, {.x_size = 2, .y_size = 2, .z_size = 2})
          .shape(kChestShape, {.flags = shapeflag::kSolid, .x_size = 2, .y_size = 2, .z_size = 1})
          .shape(kCoinShape, {.family = 2, .x_size = 1, .y_size = 1, .z_size = 1})
          .scripts()
          .build();
  support::load_scripts(g, R"(
class Body 1
event 5
  end
event 6
  end
event 9
  end
class Chest 2
event 5
  end
event 6
  end
event 9
  end
class Coins 3
event 5
  end
event 6
  end
event 9
  end
)");
  support::lay(g, g.world, kChest, support::stored_at(kChestShape, 1000, 1000, 0));
  return g;
}

std::vector<StrikeStart> contact_started(const Game& g) {
  std::vector<StrikeStart> out;
  for (const Process& p : g.scripts->machine.processes) {
    const ProcessStack* s = p.stack();
    const std::size_t at = ProcessStack::kSize - 6;
    out.push_back({p.item, bytes::load_u16(s->buffer.data() + at),
                   bytes::load_u16(s->buffer.data() + at + 2)});
  }
  return out;
}

// The snapshot of the item where it stands, as the tick takes it before the
// items move.
game::TickScratch snapshot(const Game& g, std::vector<ItemNumber> movers) {
  game::TickScratch scratch;
  scratch.settled = collision::settle_list(g.world, movers);
  return scratch;
}

void move(Game& g, ItemNumber n, std::int32_t x, std::int32_t y, std::int32_t z) {
  world::place_in_world(g.world, *g.world_data, n, x, y, z);
}

TEST(StrikeContacts, ABodyFallingFortyOntoAChestHitsItWithForty) {
  Game g = strike_game();
  support::lay(g, g.world, kContactStrikesBody, support::stored_at(kBodyShape, 1000, 1000, 48));
  game::TickScratch scratch = snapshot(g, {kContactStrikesBody});
  move(g, kContactStrikesBody, 1000, 1000, 8);  // straight down onto the chest's top
  scratch.contacts = {{kContactStrikesBody, kChest}};
  EXPECT_TRUE(game::strike_contacts(g, scratch));
  // (0 + 0 + 40 + 40) / 2; the chest, met already, gets no second strike
  // from the touch pass.
  EXPECT_EQ(contact_started(g), (std::vector<StrikeStart>{{kContactStrikesBody, kChest, 40},
                                                          {kChest, kContactStrikesBody, 40}}));
}

TEST(StrikeContacts, TheStrikeValueTakesAQuarterOfTheSidewaysMove) {
  struct Case {
    std::int32_t dx;
    std::int32_t dy;
    std::int32_t dz;
    std::uint16_t value;
  };
  // -7 asr 2 is -2: the shift rounds toward minus infinity.
  const Case cases[] = {{100, 0, 0, 25}, {-7, 0, 0, 2}, {64, -64, 8, 28}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    Game g = strike_game();
    support::lay(g, g.world, kContactStrikesBody, support::stored_at(kBodyShape, 3000, 3000, 100));
    game::TickScratch scratch = snapshot(g, {kContactStrikesBody});
    move(g, kContactStrikesBody, 3000 + c.dx, 3000 + c.dy, 100 + c.dz);
    scratch.contacts = {{kContactStrikesBody, kChest}};
    game::strike_contacts(g, scratch);
    ASSERT_FALSE(contact_started(g).empty());
    EXPECT_EQ(contact_started(g).front(), (StrikeStart{kContactStrikesBody, kChest, c.value}))
        << c.dx;
  }
}

TEST(StrikeContacts, StacksOfOneQuantityMeetWithoutEvents) {
  Game g = strike_game();
  support::lay(g, g.world, kMoreCoins, support::stored_at(kCoinShape, 2000, 2000, 0));
  support::lay(g, g.world, kCoins, support::stored_at(kCoinShape, 2000, 2000, 40));
  game::TickScratch scratch = snapshot(g, {kCoins});
  move(g, kCoins, 2000, 2000, 8);
  scratch.contacts = {{kCoins, kMoreCoins}};
  game::strike_contacts(g, scratch);
  EXPECT_TRUE(contact_started(g).empty());

  // Coins landing on the chest strike it as anything else does.
  move(g, kCoins, 1000, 1000, 40);
  scratch = snapshot(g, {kCoins});
  move(g, kCoins, 1000, 1000, 8);
  scratch.contacts = {{kCoins, kChest}};
  game::strike_contacts(g, scratch);
  EXPECT_EQ(contact_started(g).size(), 2u);
}

TEST(StrikeContacts, AMovedItemStrikesWhatItNewlyTouchesAndLetsGoOfWhatItLeft) {
  Game g = strike_game();
  support::lay(g, g.world, kBox, support::stored_at(kChestShape, 1200, 1000, 0));
  support::lay(g, g.world, kContactStrikesBody,
               support::stored_at(kBodyShape, 1000, 1000, 8));  // on the chest
  game::contacts::remember(g, kContactStrikesBody);
  game::TickScratch scratch = snapshot(g, {kContactStrikesBody});
  move(g, kContactStrikesBody, 1200, 1000, 8);  // slid onto the box; nothing met on the way
  ASSERT_EQ(collision::TouchedBefore(g.world, scratch.settled).of(scratch.settled.front()),
            (std::vector<ItemNumber>{kChest}));
  game::strike_contacts(g, scratch);
  // gotHit and hit with force 0, then the chest and the body let go.
  EXPECT_EQ(support::process_items(g),
            (std::vector<std::uint16_t>{kBox, kContactStrikesBody, kChest, kContactStrikesBody}));
  const std::vector<StrikeStart> strikes = contact_started(g);
  EXPECT_EQ(strikes[0], (StrikeStart{kBox, kContactStrikesBody, 0}));
  EXPECT_EQ(strikes[1], (StrikeStart{kContactStrikesBody, kBox, 0}));
  EXPECT_EQ(game::contacts::find(g.contacts, kContactStrikesBody)->touching,
            (std::vector<ItemNumber>{kBox}))
      << "the memory follows what the body touches now";
}

TEST(StrikeContacts, AnItemThatDidNotMoveOrIsGoneMakesNoTouchPass) {
  Game g = strike_game();
  support::lay(g, g.world, kContactStrikesBody, support::stored_at(kBodyShape, 1000, 1000, 8));
  support::lay(g, g.world, kBox, support::stored_at(kBodyShape, 1500, 1500, 0));
  support::lay(g, g.world, kCoins, support::stored_at(kBodyShape, 1000, 1000, 40));
  game::TickScratch scratch = snapshot(g, {kContactStrikesBody, kBox, kCoins});
  world::remove_item(g.world, kBox);
  move(g, kCoins, 1000, 1000, 16);  // down into the body, which stood still
  scratch.contacts = {{kBox, kChest}};
  game::strike_contacts(g, scratch);
  // Only the falling item's own pass: the body gets gotHit and it hit. The
  // body, which now touches it, makes no pass; the box is gone.
  EXPECT_EQ(contact_started(g), (std::vector<StrikeStart>{{kContactStrikesBody, kCoins, 0},
                                                          {kCoins, kContactStrikesBody, 0}}));
  EXPECT_EQ(game::contacts::find(g.contacts, kContactStrikesBody), nullptr)
      << "no memory is made here";
}

TEST(StrikeContacts, TheTickStrikesWhatAFallingItemMeets) {
  Game g = strike_game();
  support::lay(g, g.world, kContactStrikesBody, support::stored_at(kBodyShape, 1000, 1000, 40));
  game::push_item(g, kContactStrikesBody, {0, 0, 0}, 4, std::nullopt);
  // The strikes, seen right after the contact and landing steps and before
  // the script machine runs them.
  std::vector<StrikeStart> strikes;
  const auto look = [&](std::string_view step) {
    if (step == "drop the unsupported actors" && strikes.empty()) strikes = contact_started(g);
  };
  for (int i = 0; i < 20 && strikes.empty(); ++i) game::tick(g, look);
  // Down 40, 36, 28, 16, then the last 8 onto the chest's top.
  EXPECT_EQ(strikes, (std::vector<StrikeStart>{{kContactStrikesBody, kChest, 8},
                                               {kChest, kContactStrikesBody, 8}}));
}

}  // namespace
