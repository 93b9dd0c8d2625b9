#pragma once
// The fixture game's intro film and the font its text is written in.

#include "tqdata/src/bytes.hpp"

namespace support {

// A dawn over hills with a tower on the right: the night scene, then the sun
// rising in three partial frames while the palette turns from night to dawn
// to day, the text "The Keeper wakes." with a chime, a wait, a fade-out and a
// music fade-out. About seven seconds long:
//   0 s   night                       1 s  dawn, sun peeking, text and chime
//   ~3 s  sun higher                  ~4 s day, sun up
//   ~5 s  text cleared, fade-out      ~6.6 s the film ends
Bytes fixture_intro_film();

// A readable 5 x 7 capital font with a shadow (small letters drawn as
// capitals): the font films write their texts in.
Bytes film_font_shape();

}  // namespace support
