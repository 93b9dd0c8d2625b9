#pragma once
// A running film with what the shell restores when it ends, and its
// subtitle as last rendered.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tqdata/src/image.hpp"
#include "tqengine/src/film/film.hpp"

struct FilmRun {
  // The subtitle starts unrendered whichever film is given.
  FilmRun(FilmPlayer film = {}, std::uint8_t song = 0, bool main_menu = false)
      : player(std::move(film)), song_after(song), to_main_menu(main_menu) {}

  FilmPlayer player;
  std::uint8_t song_after = 0;  // requested when the film ends; 0 none
  bool to_main_menu = false;    // else on to the name entry
  // Set once the film has started a fade: until then its picture shows
  // whole; from then on the fade level is how much of it shows.
  bool faded = false;
  // The subtitle text the picture was made for (none: no subtitle shown),
  // and the picture; no picture without text or without fonts.
  std::optional<std::string> subtitle_text;
  std::optional<RgbaImage> subtitle_image;
};
