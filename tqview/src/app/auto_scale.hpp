#pragma once
// The automatic interface scale and zoom from the window's size, its
// monitor and its scale factor.

#include "tqview/src/ui/app.hpp"

namespace app {

// Recomputes both (each only while its automatic switch is on); a change
// marks the frame dirty.
void auto_scale(App& a);

}  // namespace app
