#pragma once
// A key event's way through the screens: the slider, a film, the credits,
// the options panel and a menu each get the first say in that order; the
// world and its commands get what is left.

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/platform/window_events.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

void key_event(App& a, shell::EventLoop& loop, const shell::event::Key& key);

}  // namespace app
