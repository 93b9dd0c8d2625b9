/*
 * Reads the App's current state, changing nothing, to tell what holds up play; questions and
 * readables are left out of modal_up and have their own test in text_holds_avatar.
 */
#include "tqview/src/ui/screens/modal.hpp"

#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/view/view_reset.hpp"

namespace screens {

bool menu_open(const Screens& s) { return s.menu && s.menu->kind != MenuKind::Closed; }

bool modal_up(const Screens& s) {
  return menu_open(s) || s.panel || s.credits || s.film || s.slider;
}

bool text_holds_avatar(const App& a) {
  const auto& text = a.services.text;
  return text && (ui::question_count(*text) > 0 || ui::readable_count(*text) > 0);
}

bool avatar_controlled(const App& a) {
  return a.services.game && ui::avatar_control_present(*a.services.game);
}

}  // namespace screens
