#pragma once
// A running film with what the shell restores when it ends.

#include <cstdint>

#include "tqengine/src/film/film.hpp"

struct FilmRun {
  FilmPlayer player;
  std::uint8_t song_after = 0;  // requested when the film ends; 0 none
  bool to_main_menu = false;    // else on to the name entry
};
