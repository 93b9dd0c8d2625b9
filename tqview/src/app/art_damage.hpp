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

}  // namespace draw
