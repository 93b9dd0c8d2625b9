#include "tqview/src/ui/menu.hpp"

#include "tqview/src/audio/music.hpp"
#include "tqview/src/ui/held_input.hpp"

namespace menu {

void open(MenuState& m, MenuKind kind) {
  m.kind = kind;
  m.text_entry.reset();
  m.highlight = -1;
  m.page = 0;
}

// The menus' own keys come with their pages; until then an open menu takes
// none, so only the commands that pass a menu act.
std::optional<MenuAction> key(MenuState&, app::KeyCode, std::string_view) { return std::nullopt; }

void perform(App& a, const MenuAction& action, shell::EventLoop& loop) {
  if (std::holds_alternative<menu_action::Quit>(action)) {
    loop.exit();
    return;
  }
  if (a.screens.menu) open(*a.screens.menu, MenuKind::Closed);
  a.frame.dirty = true;
}

void back_to_menu(App& a) {
  if (a.screens.menu && a.screens.menu_art) open(*a.screens.menu, MenuKind::Main);
  held_input::forget(a);
  a.frame.dirty = true;
}

void end_credits(App& a) {
  if (!a.screens.credits) return;
  const auto song = a.screens.credits->song;
  a.screens.credits.reset();
  if (a.services.audio) audio::request_song(*a.services.audio, song.value_or(0));
  back_to_menu(a);
}

}  // namespace menu
