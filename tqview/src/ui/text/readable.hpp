#pragma once
// Readables' page turning from the keyboard and the controller.

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/app.hpp"

namespace readable {

// Offers a key to the open readable; whether it took it. Nothing is taken
// without a text layer or a script machine, or with no readable open.
bool turn_page(App& a, app::KeyCode key);

}  // namespace readable
