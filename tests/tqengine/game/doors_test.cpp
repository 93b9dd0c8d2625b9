/*
 * Posts events, looks at items and calls into scripts, checking what comes back with and without
 * script state. Events enter through post_event or from a game being updated, and take_events
 * hands them over and empties the queue. The last test loads a fixture game from disk instead of
 * building one in memory.
 */
#include "tqengine/src/game/doors.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_game.hpp"
#include "tests/support/game_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/run/start.hpp"
#include "tqengine/src/run/tick.hpp"

namespace {

Game scriptless_game(std::uint32_t ticks = 0) {
  return support::GameBuilder(0).ticks(ticks).build();
}

GameEvent bark(std::string text) {
  return GameEvent{GameEvent::Bark{.text = Bytes(text.begin(), text.end())}};
}

TEST(Doors, WithoutScriptsPostedEventsAreDroppedAndNothingStarts) {
  Game g = scriptless_game();
  game::post_event(g, bark("lost"));
  EXPECT_TRUE(game::take_events(g).empty());
  EXPECT_FALSE(game::call_event(g, 1, 1));
  EXPECT_EQ(game::call_intrinsic(g, 0xC7, {}), 0u);
}

TEST(Doors, ALookIsRecordedEvenWithoutScripts) {
  Game g = scriptless_game(41);
  // The false answer does not mean the look was lost: it is still stamped with the builder's tick,
  // 41.
  EXPECT_FALSE(game::look_at(g, 300));
  ASSERT_TRUE(g.last_look.has_value());
  EXPECT_EQ(g.last_look->item, 300);
  EXPECT_EQ(g.last_look->tick, 41u);
}

TEST(Doors, EventsComeOutInTheOrderTheyWerePosted) {
  Game g = scriptless_game();
  // Default script state is enough for post_event to keep events; without it they would be
  // dropped, as in the first test.
  g.scripts.emplace();
  game::post_event(g, bark("one"));
  game::post_event(g, bark("two"));
  EXPECT_EQ(game::take_events(g), (std::vector<GameEvent>{bark("one"), bark("two")}));
  EXPECT_TRUE(game::take_events(g).empty());
}

TEST(NewGame, TheFirstEggsOpeningBarkComesOutOnTheFirstUpdate) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
  ASSERT_TRUE(g) << g.error().to_string();
  ASSERT_NE(world::find(g->world, 1), nullptr);
  EXPECT_EQ(g->world.map(), 0);
  game::update(*g, game::kTickSeconds, {});
  const std::vector<GameEvent> events = game::take_events(*g);
  ASSERT_EQ(events.size(), 1u);
  const auto* said = std::get_if<GameEvent::Bark>(&events[0].body);
  ASSERT_NE(said, nullptr);
  const std::string text(said->text.begin(), said->text.end());
  EXPECT_EQ(text, "A new day begins.");
}

}  // namespace
