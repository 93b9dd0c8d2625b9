#include "tqview/src/ui/screens/events.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "tqengine/src/items/use.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/world/roofs.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/speech.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/screens/gump_screen.hpp"
#include "tqview/src/ui/screens/slider.hpp"
#include "tqview/src/ui/text/text_layer.hpp"
#include "tqview/src/ui/text/text_make.hpp"
#include "tqview/src/ui/view/view.hpp"

namespace ui {

namespace {

constexpr std::uint16_t kAvatar = 1;

UsecodeVm* machine(App& a) {
  auto& g = a.services.game;
  return g && g->scripts ? &g->scripts->machine : nullptr;
}

// The item's place left or right of the camera and how loud it is heard
// there, from its first block on; none for a sound without an item.
std::optional<audio::StereoPosition> pan(const App& a, std::uint16_t item) {
  if (item == 0 || !a.services.game) return std::nullopt;
  return view::stereo_pan(a.services.game->world, a.view.camera, item);
}

std::string_view as_text(const Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The bark's speech, when the speaker is on the Avatar's level; its length.
// The speech is left due, for `settle` to start.
std::optional<float> speak_bark(App& a, audio::Audio& au, const GameEvent::Bark& b) {
  if (b.speaker == events::kNoSpeaker)
    return audio::speak_later(au, events::kNoSpeaker, as_text(b.text), 0);
  if (!a.services.game) return std::nullopt;
  const World& w = a.services.game->world;
  const auto record = world::stored_record(w, b.speaker);
  const std::int32_t speech = record ? static_cast<std::int32_t>(record->shape) : 0;
  if (!collision::no_roof_between(w, kAvatar, b.speaker)) return std::nullopt;
  return audio::speak_later(au, speech, as_text(b.text), b.speaker);
}

// Songs and speech are left due: a frame's many would each replace the one
// before at once, and `settle` starts the last.
std::optional<float> sound_side(App& a, const GameEvent& e) {
  if (!a.services.audio) return std::nullopt;
  audio::Audio& au = *a.services.audio;
  if (const auto* b = std::get_if<GameEvent::Bark>(&e.body)) return speak_bark(a, au, *b);
  if (const auto* m = std::get_if<GameEvent::Music>(&e.body)) {
    audio::request_song_later(au, m->track);
  } else if (const auto* s = std::get_if<GameEvent::Sound>(&e.body)) {
    audio::play_sound(au, s->sound, s->item, s->ambient != 0, pan(a, s->item), 1.0F);
  } else if (const auto* i = std::get_if<GameEvent::ItemSound>(&e.body)) {
    audio::play_item_sound(au, i->sound, i->item, i->loud != 0, pan(a, i->item));
  } else if (const auto* st = std::get_if<GameEvent::StopSound>(&e.body)) {
    const bool only_item = (st->item_marker & 1) != 0;
    audio::stop_sound(au, st->sound,
                      only_item ? std::optional<std::uint16_t>(st->item) : std::nullopt);
  } else if (const auto* v = std::get_if<GameEvent::SoundVolume>(&e.body)) {
    audio::set_sound_volume(au, v->sound, v->volume);
  } else if (std::holds_alternative<GameEvent::EnemyDefeated>(e.body)) {
    audio::play_linked_songs_later(au);
  }
  return std::nullopt;
}

// A newer pick answers the older one with nothing picked, so that its
// script does not wait for ever.
void arm_target(App& a, std::uint16_t pid) {
  if (a.screens.target_pick) answer_target(a, 0);
  a.screens.target_pick = TargetPick{pid};
}

// A newer script slider answers the older one with its value, as a
// cancel does, for the same reason.
void open_slider(App& a, const GameEvent::Slider& s) {
  const auto& open = a.screens.slider;
  if (open && open->purpose == slider_purpose::kScript) {
    if (UsecodeVm* vm = machine(a)) procs::finish(*vm, open->process, open->value);
  }
  slider::open_for_script(a, s.pid, static_cast<std::int16_t>(s.minimum),
                          static_cast<std::int16_t>(s.maximum), static_cast<std::int16_t>(s.step));
}

void close_all_windows(App& a) {
  auto& windows = a.screens.gumps.windows;
  if (windows.empty()) return;
  if (a.services.game) {
    for (const GumpRecord& r : windows) items::mark_closed(*a.services.game, r.item);
  }
  windows.clear();
  a.frame.dirty = true;
}

// The settings file is written when the game is first finished, not again
// for each of a flood of these events. Only the frame's last plays the end
// film: each would open it anew over the one before.
void end_game(App& a, bool film) {
  if (a.screens.menu) a.screens.menu->extras = true;
  if (!a.services.settings_copy.finished) {
    a.services.settings_copy.finished = true;
    settings::save(a.services.settings_copy);
  }
  if (film) view::play_film(a, true, true);
}

void screen_side(App& a, const GameEvent& e, bool end_film) {
  if (const auto* o = std::get_if<GameEvent::OpenGump>(&e.body)) {
    gumps::open_window(a, o->item, o->gump_shape);
    a.frame.dirty = true;
  } else if (const auto* c = std::get_if<GameEvent::CloseGump>(&e.body)) {
    if (std::erase_if(a.screens.gumps.windows,
                      [&](const GumpRecord& r) { return r.item == c->item; }) > 0)
      a.frame.dirty = true;
  } else if (std::holds_alternative<GameEvent::CloseAllGumps>(e.body)) {
    close_all_windows(a);
  } else if (const auto* s = std::get_if<GameEvent::Slider>(&e.body)) {
    open_slider(a, *s);
  } else if (const auto* t = std::get_if<GameEvent::Target>(&e.body)) {
    arm_target(a, t->pid);
  } else if (std::holds_alternative<GameEvent::Endgame>(e.body)) {
    end_game(a, end_film);
  }
}

bool is_text(const GameEvent& e) {
  return std::holds_alternative<GameEvent::Bark>(e.body) ||
         std::holds_alternative<GameEvent::Ask>(e.body) ||
         std::holds_alternative<GameEvent::Readable>(e.body);
}

// The process waiting on a text, and what dismissing the text answers it:
// 0 for a bark or readable, the empty text for a question.
struct Waiter {
  std::uint16_t pid = 0;
  bool question = false;
};

Waiter waiter_of(const GameEvent& e) {
  if (const auto* q = std::get_if<GameEvent::Ask>(&e.body)) return {q->pid, true};
  if (const auto* b = std::get_if<GameEvent::Bark>(&e.body)) return {b->pid, false};
  if (const auto* r = std::get_if<GameEvent::Readable>(&e.body)) return {r->pid, false};
  return {};
}

// A text the layer has no room for is answered as if the player had put
// it away at once. Pid 0 (no process could start) has nobody to answer,
// and an empty string made for it would only fill the script heap.
void dismiss(App& a, Waiter w) {
  UsecodeVm* vm = machine(a);
  if (!vm || w.pid == 0) return;
  if (w.question) {
    procs::finish_with_empty_string(*vm, w.pid);
  } else {
    procs::finish(*vm, w.pid, 0);
  }
}

const Palette& palette_of(const App& a) {
  static const Palette kNoPalette{};
  return a.services.game && a.services.game->data ? a.services.game->data->palette : kNoPalette;
}

const MenuArt* art_of(const App& a) { return a.screens.menu_art ? &*a.screens.menu_art : nullptr; }

void take_text(App& a, GameEvent e, std::optional<float> speech) {
  const Waiter waiter = waiter_of(e);
  if (take_event(*a.services.text, std::move(e), palette_of(a), speech, art_of(a))) {
    a.frame.dirty = true;
    return;
  }
  // Too large for what the layer has left: its speech goes with it.
  if (speech && a.services.audio) audio::stop_speech(*a.services.audio);
  dismiss(a, waiter);
}

void take_one(App& a, GameEvent e, bool end_film) {
  // A text past the layer's bounds is neither spoken nor made.
  if (a.services.text && is_text(e) && !has_room(*a.services.text)) {
    dismiss(a, waiter_of(e));
    return;
  }
  const std::optional<float> speech = sound_side(a, e);
  screen_side(a, e, end_film);
  if (!a.services.text || !is_text(e)) return;
  take_text(a, std::move(e), speech);
}

// The last song and speech the events asked for, started.
void settle(App& a) {
  if (!a.services.audio) return;
  audio::start_due_song(*a.services.audio);
  audio::start_due_speech(*a.services.audio);
}

}  // namespace

void handle_event(App& a, GameEvent e) {
  take_one(a, std::move(e), true);
  settle(a);
}

void handle_events(App& a, std::vector<GameEvent> events) {
  std::size_t end_film = events.size();  // the last end of the game, if any
  for (std::size_t i = events.size(); i-- > 0;) {
    if (std::holds_alternative<GameEvent::Endgame>(events[i].body)) {
      end_film = i;
      break;
    }
  }
  for (std::size_t i = 0; i < events.size(); ++i) take_one(a, std::move(events[i]), i == end_film);
  settle(a);
}

void show_own_text(App& a, GameEvent e) {
  if (!a.services.text) return;
  auto made = make_text(*a.services.text, std::move(e), palette_of(a), std::nullopt, art_of(a),
                        std::numeric_limits<std::uint64_t>::max());
  if (made) a.services.text->elements.push_back(std::move(*made));
  a.frame.dirty = true;
}

void answer_target(App& a, std::uint16_t item) {
  const auto pick = a.screens.target_pick;
  a.screens.target_pick.reset();
  if (pick) {
    if (UsecodeVm* vm = machine(a))
      procs::finish(*vm, static_cast<std::uint16_t>(pick->process), item);
  }
  a.frame.dirty = true;
}

void expire_texts(App& a, float dt, shell::Instant now) {
  UsecodeVm* vm = machine(a);
  if (a.services.text && vm && expire(*a.services.text, *vm, dt, now)) a.frame.dirty = true;
}

void prune_texts(App& a, shell::Instant now) {
  if (!a.services.text) return;
  const std::size_t before = a.services.text->elements.size();
  prune(*a.services.text, now);
  if (a.services.text->elements.size() != before) a.frame.dirty = true;
}

}  // namespace ui
