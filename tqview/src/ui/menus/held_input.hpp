#pragma once
// Letting go of held input: what focus loss, the ends of films and credits
// and the menus forget.

#include "tqview/src/ui/app.hpp"

namespace held_input {

// Forgets what the mouse holds: both buttons, the press, hold and pans,
// a window being moved and an item being dragged (it is not dropped).
void release_pointer(App& a);

// Forgets every held key and what the mouse holds, the touch walking and
// any drag.
void forget(App& a);

}  // namespace held_input
