#include "tqview/src/ui/text/readable.hpp"

#include "tqview/src/ui/text/answers.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace readable {

namespace {

using app::KeyCode;

// Whether the key was taken; `close` is set when the readable closes.
bool book_key(UiReadable& r, KeyCode key, bool& close) {
  close = false;
  if (key == KeyCode::Space || key == KeyCode::ArrowRight) {
    close = !ui::forward(r);
    return true;
  }
  if (key == KeyCode::ArrowLeft) {
    ui::back(r);
    return true;
  }
  return false;
}

}  // namespace

bool turn_page(App& a, app::KeyCode key) {
  auto& game = a.services.game;
  if (!a.services.text || !game || !game->scripts) return false;
  UiLayer& layer = *a.services.text;
  std::size_t at = 0;
  while (at < layer.elements.size() && !std::holds_alternative<UiReadable>(layer.elements[at].body))
    ++at;
  if (at == layer.elements.size()) return false;
  auto& r = std::get<UiReadable>(layer.elements[at].body);
  // The death sequence's gravestone stays until the sequence ends it.
  if (r.held) return false;
  bool close = true;  // any key closes a grave or plaque
  if (ui::is_book_font(r) && !book_key(r, key, close)) return false;
  if (close) ui::remove_element(layer, at, game->scripts->machine);
  a.frame.dirty = true;
  return true;
}

}  // namespace readable
