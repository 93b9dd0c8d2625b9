/*
 * Moves the two timed screens, a film and a credits roll, on by one frame's time. Stepping a film
 * yields a list of events, which are turned one by one into calls on the audio; then the subtitle
 * is renewed and the frame marked for painting. Each step does nothing while its screen is not
 * open.
 */
#include "tqview/src/app/screen_steps.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/speech.hpp"
#include "tqview/src/audio/voices.hpp"
#include "tqview/src/ui/menus/credits.hpp"
#include "tqview/src/ui/menus/film.hpp"
#include "tqview/src/ui/menus/film_draw.hpp"
#include "tqview/src/ui/menus/menu.hpp"

namespace draw {

namespace {

void film_music_volume(audio::Audio& au, float factor) {
  auto mixer = au.mixer->lock();
  // The film's factor only scales `volume` down: 0.5 with a volume of 0.8 gives 0.4, and 3.0 is
  // held at 1 and gives 0.8.
  if (mixer->music) music::set_volume(*mixer->music, std::clamp(factor, 0.0f, 1.0f) * au.volume);
}

void play_film_event(audio::Audio& au, const FilmEvent& event) {
  std::visit(
      [&au](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        // A plain cast to a byte would turn song 257 into song 1, hence the range test.
        if constexpr (std::is_same_v<E, film::event::Music>) {
          // Songs are numbered in a byte; a larger number names no song.
          audio::request_song(au, e.song <= 255 ? static_cast<std::uint8_t>(e.song) : 0);
        } else if constexpr (std::is_same_v<E, film::event::MusicVolume>) {
          film_music_volume(au, e.volume);
        } else if constexpr (std::is_same_v<E, film::event::Sound>) {
          audio::play_sound(au, e.number, 0, false, std::nullopt, 1.0f);
        } else if constexpr (std::is_same_v<E, film::event::StopSound>) {
          audio::stop_sound(au, e.number, std::nullopt);
        } else {
          audio::play_speech_sample(au, e.sound);
        }
      },
      event);
}

// The subtitle is rendered in font 6 of the menus' game fonts with their
// palette and stored with the film; without the menu record there is none.
void film_subtitle(App& a) {
  const auto& menu = a.screens.menu;
  static const Palette kNoColours{};
  ui::film_subtitle(*a.screens.film, menu ? &menu->fonts : nullptr,
                    menu ? menu->colours : kNoColours);
}

}  // namespace

void step_film(App& a, float dt) {
  if (!a.screens.film) return;
  const std::vector<FilmEvent> events = film::step(a.screens.film->player, dt);
  ui::note_fade(*a.screens.film);
  if (a.services.audio) {
    for (const FilmEvent& e : events) play_film_event(*a.services.audio, e);
  }
  film_subtitle(a);
  a.frame.dirty = true;
  // Tested last, so that the events and subtitle of the final step are still handled and nothing
  // here uses the film after end_film.
  if (a.screens.film->player.ended) view::end_film(a);
}

void step_credits(App& a, float dt) {
  if (!a.screens.credits) return;
  a.frame.dirty = true;
  if (credits::advance(*a.screens.credits, dt)) menu::end_credits(a);
}

}  // namespace draw
