#include "tqview/src/app/first_screen.hpp"

#include "tqview/src/ui/film.hpp"

namespace startup {

namespace {

// The intro, then the name entry.
bool start_intro_film(App& a) { return view::play_film(a, false, false); }

void open_name_entry(MenuState& menu) {
  menu.kind = MenuKind::NameEntry;
  menu.text_entry = std::string();
  menu.highlight = -1;
  menu.page = 0;
}

// Keys and buttons held while the menu opened would otherwise act on the
// world once it closes.
void release_held_input(App& a) {
  a.input.held_keys.clear();
  a.input.held_buttons.clear();
  a.input.held_dpad.clear();
  a.pointer.left_held = false;
  a.pointer.right_held = false;
}

}  // namespace

FirstScreen open_first_screen(App& a) {
  FirstScreenFacts facts;
  if (a.services.game) {
    const Game& g = *a.services.game;
    facts.new_game = g.flags.new_game != 0;
    facts.avatar_named = g.data->avatar_name && !g.data->avatar_name->empty();
  }
  facts.menus = a.screens.menu && a.screens.menu_art;
  facts.text_layer = a.services.text.has_value();
  const FirstScreen screen = first_screen(facts, [&a] { return start_intro_film(a); });
  if (screen == FirstScreen::World || screen == FirstScreen::Film) return screen;
  if (screen == FirstScreen::NameEntry) open_name_entry(*a.screens.menu);
  // The toast of the missing menu art waits for the text layer's toasts.
  release_held_input(a);
  a.frame.dirty = true;
  return screen;
}

}  // namespace startup
