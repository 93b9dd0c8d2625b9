#pragma once
// A running film on the overlay: its picture through its own palette and
// fade, centred on black, with the subtitle under it.

#include <cstdint>

#include "tqdata/src/font.hpp"
#include "tqdata/src/palette.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqview/src/ui/records/film.hpp"

namespace ui {

// The film's 320 × 200 picture as RGBA, always opaque: each colour mixed
// with the fade colour, the picture's share being the fade level once the
// film has faded (a fade from black takes it from 0 to 1, a fade out back
// to 0), and the whole picture before its first fade.
RgbaImage film_picture(const FilmRun& film);

// Notes, after a step of the film, whether it has started a fade.
void note_fade(FilmRun& film);

// The canvas is w × h interface pixels at `scale` canvas pixels each; it is
// blacked whole, the picture centred and the subtitle picture, when there
// is one, drawn outlined at the subtitle's height on the picture.
void draw_film(Canvas& canvas, std::int32_t scale, std::int32_t w, std::int32_t h,
               const FilmRun& film);

// When the film's subtitle text differs from the one rendered last, its
// picture is made again: wrapped to 200 pixels in font 6 of `fonts` (none:
// no picture) with the palette. True when the subtitle changed.
bool film_subtitle(FilmRun& film, const FontSet* fonts, const Palette& colours);

}  // namespace ui
