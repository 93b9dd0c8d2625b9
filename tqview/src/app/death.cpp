/*
 * Walks the death sequence through the state kept in a.frame.death_state, with at most one change
 * of state in a call. The first step starts the song, later steps wait for actor 1 to stop
 * animating and then for kGraveWait to pass, after which the gravestone goes up as a readable. The
 * menu follows on a later step, once no readable is left, and in Done further steps do nothing.
 */
#include "tqview/src/app/death.hpp"

#include <string_view>

#include "tqengine/src/usecode/fade.hpp"
#include "tqengine/src/world/actor_queries.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/screens/events.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace draw {

namespace {

constexpr std::string_view kEpitaph = "HERE LIES*THE AVATAR*REST IN PEACE";
constexpr std::uint8_t kGraveStyle = 2;
constexpr std::uint16_t kGraveGump = 27;
constexpr std::uint16_t kNoItem = 0xFFFF;

GameEvent gravestone() {
  GameEvent::Readable r;
  r.style = kGraveStyle;
  r.item = kNoItem;
  r.gump_shape = kGraveGump;
  r.text.assign(kEpitaph.begin(), kEpitaph.end());
  return GameEvent{r};
}

// A fade left running would darken the gravestone.
void clear_fade(App& a) {
  if (!a.services.game || !a.services.game->scripts) return;
  FadeState& fade = a.services.game->scripts->machine.fade;
  fade.active = false;
  fade.current = fade::start(0);
}

void show_grave(App& a) {
  clear_fade(a);
  ui::show_own_text(a, gravestone());
  // Clicks neither turn nor close the gravestone.
  if (a.services.text) ui::hold_last_readable(*a.services.text);
  a.frame.dirty = true;
  a.frame.death_state = DeathState::Shown;
}

// Nothing the player held while dying carries into the menu.
void let_go(App& a) {
  a.input.held_keys.clear();
  a.input.held_dpad.clear();
  a.pointer.right_held = false;
  a.pointer.left_held = false;
  a.pointer.left_press.reset();
  a.pointer.holding = false;
  a.pointer.panning = false;
  a.pointer.hold_deadline.reset();
}

// Tried on each step in Shown, and does nothing while a readable is still up. Without a text layer
// there is nothing to wait for, so it goes on at once.
void open_game_menu(App& a) {
  if (a.services.text && ui::readable_count(*a.services.text) > 0) return;
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, MenuKind::Main);
  }
  // Without the menus the text layer's toast "The menu art
  // (STATIC/TQGUMPS.FLX) is missing." goes here once it has toasts.
  let_go(a);
  a.frame.dirty = true;
  if (a.screens.menu) a.screens.menu->cannot_close = true;
  a.frame.death_state = DeathState::Done;
}

}  // namespace

void death_step(App& a, const Game& g, shell::Instant now, bool modal) {
  FrameState& f = a.frame;
  switch (f.death_state) {
    case DeathState::Start:
      if (a.services.audio) audio::play_song_44(*a.services.audio);
      f.death_state = DeathState::WaitAnimation;
      break;
    case DeathState::WaitAnimation:
      if (actors::is_animating(g.world, 1)) break;
      f.death_state = DeathState::Waiting;
      f.death_waiting_since = now;
      break;
    case DeathState::Waiting:
      // A missing start time begins the full wait here, so the optional is never read while empty.
      if (!f.death_waiting_since) f.death_waiting_since = now;
      // Only the start of the wait is stored, so time spent under a modal screen counts too: if a
      // menu closes after 12 seconds, the gravestone shows on the next step.
      if (now - *f.death_waiting_since >= kGraveWait && !modal) show_grave(a);
      break;
    case DeathState::Shown: open_game_menu(a); break;
    case DeathState::Done: break;
  }
}

}  // namespace draw
