/*
 * Carries out commands by changing the App: the quit menu and full screen act at once, while
 * weapon and jump only raise request flags.
 */
#include "tqview/src/ui/keys.hpp"

#include "tqview/src/ui/held_input.hpp"
#include "tqview/src/ui/menu.hpp"

namespace keys {

namespace {

using C = app::KeyCommand;

void quit_menu(App& a) {
  // Without a menu or its art nothing opens, but held input is still forgotten.
  if (a.screens.menu && a.screens.menu_art) menu::open(*a.screens.menu, MenuKind::Quit);
  held_input::forget(a);
}

void full_screen(App& a) {
  a.options.fullscreen = !a.options.fullscreen;
  if (a.services.window) a.services.window->set_fullscreen(a.options.fullscreen);
}

}  // namespace

void command(App& a, app::KeyAction action) {
  switch (action.command) {
    case C::QuitMenu: quit_menu(a); break;
    case C::FullScreen: full_screen(a); break;
    case C::Weapon: a.input.toggle_combat_request = true; break;
    case C::Jump: a.input.jump_request = true; break;
    default: break;
  }
  a.frame.dirty = true;
}

}  // namespace keys
