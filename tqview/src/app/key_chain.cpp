/*
 * Sends one key event to the screen that is open, or to the world when none takes it. A release
 * goes no further than the set of held keys and is handled before any screen is asked, so a key
 * pressed in the world and let go under a menu does not stay held. A press is matched to its
 * command once, with the modifiers of that moment. The panel, menu and world branches then decide
 * whether that command may run.
 */
#include "tqview/src/app/key_chain.hpp"

#include <optional>

#include "tqview/src/ui/input/controls.hpp"
#include "tqview/src/ui/input/keys.hpp"
#include "tqview/src/ui/input/menu_perform.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/menus/menu_keys.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/panel/panel.hpp"
#include "tqview/src/ui/screens/modal.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/text/readable.hpp"
#include "tqview/src/ui/text/text_input.hpp"

namespace app {

namespace {

using shell::event::Key;

bool is_arrow(KeyCode k) {
  return k == KeyCode::ArrowLeft || k == KeyCode::ArrowRight || k == KeyCode::ArrowUp ||
         k == KeyCode::ArrowDown;
}

// Quitting and full screen work over the panel and the menus.
bool passes_screens(const std::optional<KeyAction>& action) {
  return action &&
         (action->command == KeyCommand::QuitMenu || action->command == KeyCommand::FullScreen);
}

// Any command may have changed an option, so the options are checked for saving after each one.
void perform(App& a, KeyAction action) {
  keys::command(a, action);
  book::save_if_changed(a);
}

// Key repeats reach the slider too. The frame is marked dirty even when the key gives no answer,
// since it may have moved the slider.
void to_slider(App& a, const Key& k) {
  if (const auto answer = slider::key(*a.screens.slider, k.key)) {
    controls::answer_request(a, *answer);
  }
  a.frame.dirty = true;
}

// Only the arrows repeat in the panel: holding Enter acts once, holding ArrowRight keeps stepping.
// An ignored repeat leaves `change` at its default.
void to_panel(App& a, const Key& k, const std::optional<KeyAction>& action) {
  OptionChange change;
  if (!k.repeat || is_arrow(k.key)) {
    change = panel::key(*a.screens.panel, k.key, a.input.modifiers.shift);
    if (!change.used && !k.repeat && passes_screens(action)) perform(a, *action);
  }
  book::change(a, change);
}

void to_menu(App& a, shell::EventLoop& loop, const Key& k, const std::optional<KeyAction>& action) {
  auto& m = *a.screens.menu;
  const auto chosen = menu::key(m, k.key, k.text);
  a.frame.dirty = true;
  // The menu's own answer wins over a command. While text is being entered no command runs, so a
  // typed letter cannot also trigger one.
  if (chosen) {
    menu::perform(a, *chosen, loop);
  } else if (!m.text_entry && !k.repeat && passes_screens(action)) {
    perform(a, *action);
  }
}

// A repeat keeps the key held but never repeats its command. The reply
// digits answer through their command, so they are held like any key.
void to_world(App& a, const Key& k, const std::optional<KeyAction>& action) {
  if (!k.repeat && readable::turn_page(a, k.key)) return;
  a.input.held_keys.insert(k.key);
  if (!k.repeat && action) perform(a, *action);
}

}  // namespace

void key_event(App& a, shell::EventLoop& loop, const Key& k) {
  if (k.key == KeyCode::Unidentified) return;
  if (!k.pressed) {
    a.input.held_keys.erase(k.key);
    return;
  }
  const auto action = key_command(k.key, a.input.modifiers);
  auto& s = a.screens;
  if (s.slider) return to_slider(a, k);
  if (s.film) {
    // A repeat is ignored, so a key still held from before the film does not end it.
    if (!k.repeat) view::end_film(a);
    return;
  }
  if (s.credits) {
    if (k.key == KeyCode::Escape) menu::end_credits(a);
    return;
  }
  if (s.panel) return to_panel(a, k, action);
  if (screens::menu_open(s)) return to_menu(a, loop, k, action);
  to_world(a, k, action);
}

}  // namespace app
