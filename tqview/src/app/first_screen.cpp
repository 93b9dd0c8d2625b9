/*
 * Opens what a new game shows first and returns that choice, and shows the toasts about missing
 * menu art and missing music. The facts are gathered from the App, the template in the header
 * decides on them, and the menu or toast is then opened from its answer. The film is different:
 * asking whether it can play already starts it.
 */
#include "tqview/src/app/first_screen.hpp"

#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace startup {

namespace {

// The intro, then the name entry.
bool start_intro_film(App& a) { return view::play_film(a, false, false); }

// Keys and buttons held while the menu opened would otherwise act on the
// world once it closes.
void release_held_input(App& a) {
  a.input.held_keys.clear();
  a.input.held_buttons.clear();
  a.input.held_dpad.clear();
  a.pointer.left_held = false;
  a.pointer.right_held = false;
}

// The text layer is used unchecked, so callers must make sure it exists. Without game data an
// empty palette is used.
void say(App& a, std::string_view message) {
  static const Palette kNoPalette{};
  const auto& g = a.services.game;
  const Palette& palette = g && g->data ? g->data->palette : kNoPalette;
  ui::toast(*a.services.text, message, palette, a.services.clock->now());
}

}  // namespace

FirstScreen open_first_screen(App& a) {
  FirstScreenFacts facts;
  // Without a game new_game stays false, so the answer is World.
  if (a.services.game) {
    const Game& g = *a.services.game;
    facts.new_game = g.flags.new_game != 0;
    facts.avatar_named = g.data->avatar_name && !g.data->avatar_name->empty();
  }
  facts.menus = a.screens.menu && a.screens.menu_art;
  facts.text_layer = a.services.text.has_value();
  const FirstScreen screen = first_screen(facts, [&a] { return start_intro_film(a); });
  if (screen == FirstScreen::World || screen == FirstScreen::Film) return screen;
  if (screen == FirstScreen::NameEntry) menu::open(*a.screens.menu, MenuKind::NameEntry);
  if (screen == FirstScreen::MissingArtToast) say(a, kMissingMenuArt);
  release_held_input(a);
  a.frame.dirty = true;
  return screen;
}

bool say_if_no_music(App& a) {
  if (!a.services.audio || a.services.audio->music_available || !a.services.text) return false;
  say(a, kNoSoundFont);
  a.frame.dirty = true;
  return true;
}

}  // namespace startup
