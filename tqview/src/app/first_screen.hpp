#pragma once
// The first screen of a new game whose Avatar has no name yet: the intro
// film, else the name-entry menu, else a word that the menu art is missing.
// A loaded game, or a named Avatar, starts in the world view.

#include <cstdint>
#include <string_view>

#include "tqview/src/ui/app.hpp"

namespace startup {

enum class FirstScreen : std::uint8_t {
  World,            // straight into the world view
  Film,             // the intro film plays
  NameEntry,        // no film: the name-entry menu opens
  MissingArtToast,  // no film and no menu: the toast says why
  Nothing,          // no film, no menu and no text layer to say so
};

inline constexpr std::string_view kMissingMenuArt = "The menu art (STATIC/TQGUMPS.FLX) is missing.";
inline constexpr std::string_view kNoSoundFont =
    "No SoundFont found, so no music: see the README's Music part.";

// What shows first; `film_started` is asked only for a new, nameless game.
struct FirstScreenFacts {
  bool new_game = false;
  bool avatar_named = false;
  bool menus = false;  // both the menu record and the menu art exist
  bool text_layer = false;
};
template <class StartFilm>
FirstScreen first_screen(const FirstScreenFacts& facts, StartFilm&& start_film) {
  if (!facts.new_game || facts.avatar_named) return FirstScreen::World;
  if (start_film()) return FirstScreen::Film;
  if (facts.menus) return FirstScreen::NameEntry;
  return facts.text_layer ? FirstScreen::MissingArtToast : FirstScreen::Nothing;
}

// Decides and opens the first screen on the App at start-up; returns it.
FirstScreen open_first_screen(App& a);

// When the sound runs without a SoundFont, a toast says why there is no
// music (only with a text layer to show it). Whether it was shown.
bool say_if_no_music(App& a);

}  // namespace startup
