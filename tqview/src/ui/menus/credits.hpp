#pragma once
// The credits and quotes rolls: the game's line markup laid out once into
// placed pictures, and the roll's clock. The drawing is ui/menus/credits_draw.
//
// Markup: a line starting with "+" is a heading (up to a "*"); any other
// line is parts separated by "*", each optionally led by a style marker
// that carries over to the next part:
//   "&"  font 8, centred         "}"  font 6, centred
//   "~"  font 8, 32 pixels in    "@"  (and a later part's "+") unchanged
// A part whose text starts with "&" is a red rule; an empty part without a
// marker is a blank stretch. Lines start as font 6, left-aligned.

#include <string>
#include <vector>

#include "tqdata/src/font.hpp"
#include "tqdata/src/palette.hpp"
#include "tqview/src/ui/records/credits.hpp"

namespace credits {

// The decoded lines of the credits (quotes false) or quotes file laid out
// with the game's fonts: quotes leave 80 pixels after each line, credits 24.
CreditsRoll layout(bool quotes, const std::vector<std::string>& lines, const FontSet& fonts,
                   const Palette& palette);

// One frame of dt seconds (the frame loop caps it): the roll scrolls 15
// pixels a second to its total height, then is held there. True once it
// has been held 4 seconds, when the roll is to end.
bool advance(CreditsRoll& roll, float dt);

}  // namespace credits
