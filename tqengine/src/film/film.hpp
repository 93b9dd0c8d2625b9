#pragma once
// The film player: plays a cut-scene film archive into a 320 x 200 picture of
// palette indices. The shell steps it once a displayed frame and carries out
// the music and sound requests it returns; the picture, palette, fade and
// subtitle are read from the player after each step.
//
// Film events (entry 0 of the archive), by kind:
//   3 music (argument)           4 music fade-out over 1.5 s
//   5 sound (argument)           6 stop sound (argument)
//   7 frame delay in 1/70 s      8 fade from black     9 fade out
//   12 wait argument x 1/15 s    14 sound of entry n, subtitle from entry n - 1
//   15 fade from white           18 clear the subtitle
// Every other kind does nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/film.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/sound.hpp"

inline constexpr std::uint32_t kFilmWidth = 320;
inline constexpr std::uint32_t kFilmHeight = 200;

// The text shown under the film, with the value of its text entry (the
// text's vertical position on the picture).
struct FilmSubtitle {
  std::string text;
  std::uint32_t value = 0;

  bool operator==(const FilmSubtitle&) const = default;
};

struct FilmPlayer {
  FilmArchive film;
  Bytes picture = Bytes(std::size_t{kFilmWidth} * kFilmHeight, 0);  // rows from the top
  std::optional<FilmSubtitle> subtitle;
  bool fade_out_running = false;  // the music fades out (kind 4)
  float fade_out_left = 0.0f;     // seconds
  Palette palette;                // opaque black until the film gives one
  std::uint64_t next_entry = 0;   // the last entry read; frames start at entry 1
  std::uint64_t next_event = 0;
  std::uint32_t frame_delay = 12;  // in 1/70 s
  float frame_timer = 0.0f;        // seconds until the film's clock advances
  float fade_level = 0.0f;         // 0 to 1
  std::uint8_t fade_colour = 0;    // 0 black, 255 white
  float fade_target = 0.0f;
  std::uint16_t frame_counter = 0;  // frame images shown so far
  std::uint16_t wait_counter = 0;   // pending waits of 1/15 s
  bool ended = false;               // no entries are left
};

namespace film::event {

struct Music {
  std::uint16_t song = 0;  // 0: the film's music stops
  bool operator==(const Music&) const = default;
};
struct MusicVolume {
  float volume = 1.0f;
  bool operator==(const MusicVolume&) const = default;
};
struct Sound {
  std::uint16_t number = 0;
  bool operator==(const Sound&) const = default;
};
struct StopSound {
  std::uint16_t number = 0;
  bool operator==(const StopSound&) const = default;
};
// The film's own sound: unsigned 8-bit mono samples.
struct Audio {
  SoundSample sound;
};

}  // namespace film::event

using FilmEvent = std::variant<film::event::Music, film::event::MusicVolume, film::event::Sound,
                               film::event::StopSound, film::event::Audio>;

namespace film {

// The player at the film's start; it takes the archive over.
FilmPlayer new_player(FilmArchive archive);

// Advances the film by dt seconds: fades, the music fade-out, waits, the
// film events that came due and the frame images. Returns the requests for
// the shell in firing order.
std::vector<FilmEvent> step(FilmPlayer& player, float dt);

}  // namespace film
