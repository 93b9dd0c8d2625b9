/*
 * Checks how the state of the game and its screens becomes a small presence value, and when that
 * value is passed on. The first tests read presence_of directly from an App with known statistics.
 * The last one runs presence_snapshot as frames would and takes the results out of a real channel,
 * so each of its steps builds on what the step before has handed over.
 */
#include "tqview/src/ui/screens/presence.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/game_builder.hpp"
#include "tqengine/src/world/combat_state.hpp"

namespace {

using namespace std::chrono_literals;

// The App is built in place: it holds parts that do not move.
void put_on_map(App& a, std::uint16_t map) {
  // The Avatar is record 1. The hit points are below zero on purpose, to show how the value and
  // its text treat them.
  a.services.game.emplace(support::GameBuilder(map).build());
  NpcStats& avatar = a.services.game->npc_stats[1];
  avatar.hit_points = -3;
  avatar.strength = 30;
  avatar.mana = 7;
  avatar.intelligence = 11;
}

TEST(PresenceSnapshot, CarriesTheMapAndTheAvatarsStatistics) {
  App a;
  put_on_map(a, 40);
  const PresenceSnapshot s = ui::presence_of(a);
  // The -3 travels as its 16-bit pattern, 65533, and only the text below turns it into 0. The
  // maxima are twice the statistics: 30 gives 60 and 11 gives 22.
  EXPECT_EQ(s, (PresenceSnapshot{40, static_cast<std::uint16_t>(-3), 60, 7, 22, 0}));
  EXPECT_EQ(presence::activity_of(s, 0)->details, "Exploring \u00b7 HP 0/60 \u00b7 Mana 7/22");
}

TEST(PresenceSnapshot, KindFollowsWhatThePlayerIsDoingFirstRuleFirst) {
  struct Case {
    const char* what;
    std::function<void(App&)> set;
    std::uint8_t kind;
  };
  const auto combat = [](App& a) { combat::set_in_combat(a.services.game->world, 1, true); };
  // emplace makes a new text layer and drops one that was there. The readable over a question is
  // therefore pushed onto the existing layer below, not made with the other helper.
  const auto question = [](App& a) {
    a.services.text.emplace().elements.push_back(UiElement{UiQuestion{}});
  };
  const auto readable = [](App& a) {
    a.services.text.emplace().elements.push_back(UiElement{UiReadable{}});
  };
  const auto menu = [](App& a) { a.screens.menu.emplace().kind = MenuKind::Main; };
  // Where several states hold at once the higher number wins, as with a film over a menu (5 over
  // 4) or a death during a film (6 over 5). A menu object of kind Closed counts as no menu.
  // Cutting the records down to one removes the Avatar's, which gives 255 just as the option does.
  const std::vector<Case> cases{
      {"exploring", [](App&) {}, 0},
      {"in combat", combat, 1},
      {"a question", [&](App& a) { combat(a), question(a); }, 2},
      {"a readable over a question",
       [&](App& a) { question(a), a.services.text->elements.push_back(UiElement{UiReadable{}}); },
       3},
      {"a menu", [&](App& a) { readable(a), menu(a); }, 4},
      {"a closed menu", [](App& a) { a.screens.menu.emplace().kind = MenuKind::Closed; }, 0},
      {"the options panel", [](App& a) { a.screens.panel.emplace(); }, 4},
      {"credits", [](App& a) { a.screens.credits.emplace(); }, 4},
      {"the slider", [](App& a) { a.screens.slider.emplace(); }, 4},
      {"a film over a menu", [&](App& a) { menu(a), a.screens.film.emplace(); }, 5},
      {"dead during a film",
       [](App& a) { a.screens.film.emplace(), a.services.game->flags.avatar_dead = 1; }, 6},
      {"the option off",
       [](App& a) { a.services.game->flags.avatar_dead = 1, a.options.rich_presence = false; },
       255},
      {"no Avatar record", [](App& a) { a.services.game->npc_stats.resize(1); }, 255},
  };
  for (const Case& c : cases) {
    App a;
    put_on_map(a, 3);
    c.set(a);
    EXPECT_EQ(ui::presence_of(a).kind, c.kind) << c.what;
  }
}

TEST(PresenceSnapshot, EachFrameHandsOverOnlyAChange) {
  App a;
  put_on_map(a, 3);
  // The test keeps a share of the channel to take out what the sender puts in.
  auto channel = std::make_shared<presence::Channel>();
  a.services.presence.emplace(presence::Link{presence::Sender(channel), std::nullopt});
  ui::presence_snapshot(a);
  EXPECT_EQ(channel->take(0ms).newest, ui::presence_of(a));
  ui::presence_snapshot(a);
  // The take before has emptied the channel, and an equal snapshot puts nothing new in it.
  EXPECT_FALSE(channel->take(0ms).newest);
  a.services.game->npc_stats[1].hit_points = 12;
  ui::presence_snapshot(a);
  ASSERT_TRUE(a.services.presence->last);
  EXPECT_EQ(a.services.presence->last->hit_points, 12);
  EXPECT_EQ(channel->take(0ms).newest->hit_points, 12);

  // Turning the option off is itself a change, so kNothing is handed over once. After that the hit
  // points no longer make a difference, and the next frame hands over nothing.
  a.options.rich_presence = false;
  ui::presence_snapshot(a);
  EXPECT_EQ(channel->take(0ms).newest->kind, presence::kNothing);
  a.services.game->npc_stats[1].hit_points = 1;  // not shown while off
  ui::presence_snapshot(a);
  EXPECT_FALSE(channel->take(0ms).newest);
}

}  // namespace
