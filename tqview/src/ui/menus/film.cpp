/*
 * Switches the application into a film and back out of it. play_film reads and opens the archive
 * before it changes any screen state, then closes the menu, silences the sound and stores a
 * FilmRun that carries the song number and the choice of menu. end_film takes that run out again
 * and uses both to restore the music and open the next menu. A run held in screens.film is what
 * marks a film as under way.
 */
#include "tqview/src/ui/menus/film.hpp"

#include <string_view>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/film.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/menus/held_input.hpp"
#include "tqview/src/ui/menus/menu.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace view {

namespace {

constexpr std::string_view kNoFilm = "The film isn't in this copy of the game (STATIC/*.SKF).";
constexpr std::string_view kNoMenuArt = "The menu art (STATIC/TQGUMPS.FLX) is missing.";

// A toast when the text layer is there; the frame is painted either way.
void tell(App& a, std::string_view message) {
  a.frame.dirty = true;
  if (!a.services.text) return;
  static const Palette kNoPalette{};
  // With no game data loaded a default palette stands in, so the message can still be shown.
  const auto& g = a.services.game;
  const Palette& palette = g && g->data ? g->data->palette : kNoPalette;
  ui::toast(*a.services.text, message, palette, a.services.clock->now());
}

DataResult<FilmArchive> open_film(const std::filesystem::path& folder, bool end_film) {
  auto path = end_film ? gamedata::find_file(folder, "STATIC/ENDGAME.SKF")
                       : gamedata::find_localized(folder, "STATIC/{}INTRO.SKF");
  if (!path) return fail(std::move(path).error());
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return fail(std::move(bytes).error());
  return flex::open_skf(std::move(*bytes));
}

// The song the game asked for, to be asked for again after the film.
std::uint8_t silence_for_film(audio::Audio& au) {
  // Looked up before stop_all is called. No requested song, an index past the list and a number
  // too large for one byte all end as 0.
  std::uint32_t number = 0;
  if (au.requested_song && *au.requested_song < au.songs.size())
    number = au.songs[*au.requested_song].number;
  audio::stop_all(au);
  return number <= 255 ? static_cast<std::uint8_t>(number) : 0;
}

void restore_audio(audio::Audio& au, std::uint8_t song) {
  audio::stop_all(au);
  {
    // The lock lasts only for this block, so it is no longer held when the song is requested.
    auto mixer = au.mixer->lock();
    if (mixer->music) music::set_volume(*mixer->music, au.volume);
  }
  audio::request_song(au, song);
}

}  // namespace

bool play_film(App& a, bool end_film, bool to_main_menu) {
  auto film = open_film(a.services.data_folder, end_film);
  if (!film) {
    tell(a, kNoFilm);
    return false;
  }
  if (a.screens.menu) {
    a.screens.menu->kind = MenuKind::Closed;
    a.screens.menu->text_entry.reset();
  }
  const std::uint8_t song = a.services.audio ? silence_for_film(*a.services.audio) : 0;
  a.screens.film = FilmRun{film::new_player(std::move(*film)), song, to_main_menu};
  a.frame.dirty = true;
  return true;
}

void end_film(App& a) {
  if (!a.screens.film) return;
  // Dropped at the end of this operation, after the menu has opened.
  const FilmRun ended = std::move(*a.screens.film);
  // Moving out of an optional leaves it engaged, so without this reset the film would still count
  // as running.
  a.screens.film.reset();
  if (a.services.audio) restore_audio(*a.services.audio, ended.song_after);
  if (a.screens.menu && a.screens.menu_art) {
    menu::open(*a.screens.menu, ended.to_main_menu ? MenuKind::Main : MenuKind::NameEntry);
  } else {
    tell(a, kNoMenuArt);
  }
  held_input::forget(a);
  a.frame.dirty = true;
}

}  // namespace view
