/*
 * Checks which screen a starting game shows: first the bare decision over a few facts, with the
 * film passed in as a callback, then the same choice carried out on an App. The App tests build a
 * game with GameBuilder, where leaving out the clock makes it count as new, and read back the
 * returned screen together with the state of the menu.
 */
#include "tqview/src/app/first_screen.hpp"

#include <gtest/gtest.h>

#include "tests/support/game_builder.hpp"

namespace {

using startup::FirstScreen;
using startup::FirstScreenFacts;

TEST(FirstScreen, DecidesBetweenFilmMenuToastAndWorld) {
  struct Case {
    FirstScreenFacts facts;
    bool film;
    FirstScreen screen;
    bool film_asked;
  };
  // Once the film is refused, the menus win over the text layer: with both the name entry opens,
  // with the text layer alone a toast stands in for it, and with neither nothing shows.
  const Case cases[] = {
      {{.new_game = true, .menus = true, .text_layer = true}, true, FirstScreen::Film, true},
      {{.new_game = true, .menus = true, .text_layer = true}, false, FirstScreen::NameEntry, true},
      {{.new_game = true, .text_layer = true}, false, FirstScreen::MissingArtToast, true},
      {{.new_game = true}, false, FirstScreen::Nothing, true},
      {{.new_game = true, .avatar_named = true, .menus = true}, true, FirstScreen::World, false},
      {{.menus = true, .text_layer = true}, true, FirstScreen::World, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    bool asked = false;
    // The callback notes that it ran. The last two rows would play the film if asked, so they pin
    // that a named avatar or a loaded game never gets that far.
    const auto screen = startup::first_screen(cases[i].facts, [&] {
      asked = true;
      return cases[i].film;
    });
    EXPECT_EQ(screen, cases[i].screen) << "case " << i;
    EXPECT_EQ(asked, cases[i].film_asked) << "case " << i;
  }
}

// The intro film is not there to play, so a nameless new game opens the
// name entry when the menus exist, and lets go of what was held.
TEST(FirstScreen, OpensTheNameEntryOfANewGameAndReleasesHeldInput) {
  App a;
  a.services.game.emplace(support::GameBuilder().clock(std::nullopt).build());
  a.screens.menu.emplace();
  a.screens.menu_art.emplace();
  // Key, button and dirty flag start out opposite to what is expected below, so the checks pass
  // only if opening the screen changes them.
  a.input.held_keys.insert(app::KeyCode{});
  a.pointer.left_held = true;
  a.frame.dirty = false;
  EXPECT_EQ(startup::open_first_screen(a), FirstScreen::NameEntry);
  EXPECT_EQ(a.screens.menu->kind, MenuKind::NameEntry);
  EXPECT_TRUE(a.input.held_keys.empty());
  EXPECT_FALSE(a.pointer.left_held);
  EXPECT_TRUE(a.frame.dirty);
}

TEST(FirstScreen, OpensNothingForALoadedGameOrANamedAvatar) {
  App loaded;
  loaded.services.game.emplace(support::GameBuilder().build());
  loaded.screens.menu.emplace();
  loaded.screens.menu_art.emplace();
  EXPECT_EQ(startup::open_first_screen(loaded), FirstScreen::World);
  EXPECT_EQ(loaded.screens.menu->kind, MenuKind::Closed);

  App named;
  named.services.game.emplace(support::GameBuilder().clock(std::nullopt).build());
  named.services.game->data->avatar_name = "Ardent";
  named.screens.menu.emplace();
  named.screens.menu_art.emplace();
  EXPECT_EQ(startup::open_first_screen(named), FirstScreen::World);
  EXPECT_EQ(named.screens.menu->kind, MenuKind::Closed);
}

TEST(FirstScreen, WithoutMenusANewGameStartsInTheWorldView) {
  App a;
  a.services.game.emplace(support::GameBuilder().clock(std::nullopt).build());
  EXPECT_EQ(startup::open_first_screen(a), FirstScreen::Nothing);
  EXPECT_FALSE(a.screens.menu);
}

}  // namespace
