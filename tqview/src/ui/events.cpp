/*
 * Offers each game event to the sound side and then to the text side. The two are independent, and
 * each does nothing while its service is absent.
 */
#include "tqview/src/ui/events.hpp"

#include <type_traits>
#include <variant>

#include "tqview/src/audio/music.hpp"

namespace ui {

namespace {

void sound_side(App& a, const GameEvent& e) {
  if (!a.services.audio) return;
  if (const auto* music = std::get_if<GameEvent::Music>(&e.body))
    audio::request_song(*a.services.audio, music->track);
}

void text_side(App& a, const GameEvent& e) {
  if (!a.services.text) return;
  UiLayer& text = *a.services.text;
  if (std::holds_alternative<GameEvent::Readable>(e.body)) {
    ++text.readables;
  } else if (std::holds_alternative<GameEvent::Ask>(e.body)) {
    // Readables and questions raise a count; a bark raises none but still needs a redraw. Other
    // kinds leave before the frame is marked.
    ++text.questions;
  } else if (!std::holds_alternative<GameEvent::Bark>(e.body)) {
    return;
  }
  a.frame.dirty = true;
}

}  // namespace

void handle_event(App& a, const GameEvent& e) {
  sound_side(a, e);
  text_side(a, e);
}

}  // namespace ui
