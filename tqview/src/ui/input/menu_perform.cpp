/*
 * Applies the action a menu choice produced to the running player. All actions pass through
 * perform, which dispatches on the variant and afterwards saves changed settings and marks the
 * frame, so the handlers need do neither. The controller's accept arrives at the same place, by
 * way of the text entry or the highlighted button. Handlers test for the menu, game and audio
 * before using them, since each may be absent.
 */
#include "tqview/src/ui/input/menu_perform.hpp"

#include <fmt/format.h>

#include <variant>

#include "tqdata/src/credits.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqengine/src/world/world.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/platform/presence_thread.hpp"
#include "tqview/src/ui/menus/credits.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/menus/menu_keys.hpp"
#include "tqview/src/ui/panel/book.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"

namespace menu {

namespace {

// These are numbers carried by the song list's entries, not positions in it; switch_song looks up
// the position.
constexpr std::uint8_t kCreditsSong = 51;
constexpr std::uint8_t kQuotesSong = 113;
// A game day is 648,000 ticks of the game clock.
constexpr std::uint64_t kTicksPerDay = 648'000;

std::optional<std::uint8_t> playing_song(const audio::Audio& au) {
  if (!au.current_song || *au.current_song >= au.songs.size()) return std::nullopt;
  return au.songs[*au.current_song].number;
}

// Music that is switched off stays off, and combat music is not interrupted.
bool music_may_change(const audio::Audio& au) { return !au.music_off && !au.combat_music; }

// The roll's own song, when the song list has it and it is not on already.
void switch_song(audio::Audio& au, std::uint8_t number) {
  // With no current song the comparison is false, so the roll's song starts.
  if (!music_may_change(au) || playing_song(au) == number) return;
  if (const auto index = audio::song_index(au.songs, number)) audio::play_song(au, true, *index);
}

void roll_credits(App& a, bool quotes) {
  std::optional<std::vector<std::uint8_t>> bytes;
  const auto& folder = a.services.data_folder;
  const auto path = quotes ? gamedata::find_file(folder, "STATIC/QUOTES.DAT")
                           : gamedata::find_localized(folder, "STATIC/{}CREDITS.DAT");
  if (path) {
    if (auto read = gamedata::read_file(*path)) bytes = std::move(*read);
  }
  // An unreadable file counts as a missing one. Nothing has changed yet at this point, so the menu
  // stays as it was.
  if (!bytes || !a.screens.menu) return keys::say(a, kCreditsMissing);
  MenuState& m = *a.screens.menu;
  a.screens.credits = credits::layout(quotes, gamedata::decode_credits(*bytes), m.fonts, m.colours);
  close(m);
  std::optional<std::uint8_t> before;
  if (a.services.audio) {
    // Must be read before the switch, or the roll would remember its own song instead of the one
    // it replaced.
    before = playing_song(*a.services.audio);
    switch_song(*a.services.audio, quotes ? kQuotesSong : kCreditsSong);
  }
  a.screens.credits->song = before;
}

// The options panel (ui/panel/book) opens here once it is built; until then a
// bare panel that knows it came from the main menu.
void save(App& a, const menu_action::Save& s) {
  if (keys::save(a, s.slot, s.label)) {
    // The menu goes away only after a successful save; a failed one brings the diary page up
    // again.
    if (a.screens.menu) close(*a.screens.menu);
  } else if (a.screens.menu) {
    open(*a.screens.menu, MenuKind::SaveDiary);
  }
}

void load(App& a, std::uint32_t slot) {
  // Closed before loading, so the menu is gone even if the load fails.
  if (a.screens.menu) close(*a.screens.menu);
  keys::quick_load(a, slot);
}

void set_name(App& a, const std::string& name) {
  if (a.services.game) game::set_avatar_name(*a.services.game, name);
}

void carry_out(App& a, const MenuAction& action, shell::EventLoop& loop) {
  namespace ma = menu_action;
  std::visit(
      [&](const auto& act) {
        using A = std::decay_t<decltype(act)>;
        (void)act;  // the actions without fields
        if constexpr (std::is_same_v<A, ma::Close>) {
          if (a.screens.menu) close(*a.screens.menu);
        } else if constexpr (std::is_same_v<A, ma::Quit>) {
          loop.exit();
        } else if constexpr (std::is_same_v<A, ma::Save>) {
          save(a, act);
        } else if constexpr (std::is_same_v<A, ma::Load>) {
          load(a, act.slot);
        } else if constexpr (std::is_same_v<A, ma::OpenSettings>) {
          book::open_settings(a, true);
        } else if constexpr (std::is_same_v<A, ma::SetName>) {
          set_name(a, act.name);
        } else if constexpr (std::is_same_v<A, ma::Credits>) {
          roll_credits(a, act.quotes);
        } else if constexpr (std::is_same_v<A, ma::Film>) {
          view::play_film(a, act.which == 1, true);
        } else {
          // The condition depends on A, so it fails only when an action type reaches this branch:
          // a new action without a handler stops the build.
          static_assert(!sizeof(A), "a menu action without a handler");
        }
      },
      action);
}

}  // namespace

void perform(App& a, const MenuAction& action, shell::EventLoop& loop) {
  carry_out(a, action, loop);
  book::save_if_changed(a);
  a.frame.dirty = true;
}

void accept(App& a, shell::EventLoop& loop) {
  if (!a.screens.menu) return;
  MenuState& m = *a.screens.menu;
  a.frame.dirty = true;
  if (m.text_entry) {
    // When the default label has just been filled in, this press ends here, and a later one goes
    // on to Enter.
    if (fill_default_name(m, default_label(a))) return;
    if (const auto action = key(m, app::KeyCode::Enter, {})) perform(a, *action, loop);
    return;
  }
  std::optional<MenuAction> action;
  if (m.highlight) action = select(m, m.highlight->kind, m.highlight->argument);
  // Comes after select, so a text entry begun by this press gets its default label at once.
  fill_default_name(m, default_label(a));
  if (action) perform(a, *action, loop);
}

std::string default_label(const App& a) {
  if (!a.services.game) return {};
  const Game& g = *a.services.game;
  // Whole days are counted from 1: time 0 is day 1, and 1,300,000 / 648,000 = 2 makes day 3.
  return fmt::format("{}, day {}", presence::region_name(g.world.map()),
                     g.clock.time / kTicksPerDay + 1);
}

}  // namespace menu
