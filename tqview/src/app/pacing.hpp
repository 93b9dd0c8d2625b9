#pragma once
// When the next frame comes: back to back while anything moves, else every
// 100 ms (33 ms while texts are up) and at once for a change on screen.

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

inline constexpr auto kIdleRedraw = std::chrono::milliseconds(100);
inline constexpr auto kQuickIdleRedraw = std::chrono::milliseconds(33);
inline constexpr auto kPadWake = std::chrono::milliseconds(16);

// Whether frames must run back to back.
bool continuous(const App& a);

// Requests the redraw that is due and sets the loop's wake-up.
void pace(App& a, shell::EventLoop& loop);

}  // namespace app
