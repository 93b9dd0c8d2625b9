#pragma once
// Damaged shape art: items whose frames cannot be read are left out of the
// picture, and the player is told once, the first time a paint met one.

#include <iosfwd>

#include "tqview/src/ui/app.hpp"

namespace draw {

// After the sprite caches were asked for a paint: the first damaged frame
// either of them met gives a line on `errors` and a toast naming the
// archive, once in the run; later damage is not repeated.
void report_art_damage(App& a, std::ostream& errors);
// At start: an index row of the shape archive that reaches past its end is
// told the same way. The world never asks to draw such a shape (it has no
// frames to measure), so the paint alone would never meet it.
void check_shape_archive(App& a, std::ostream& errors);

}  // namespace draw
