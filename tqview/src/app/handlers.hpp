#pragma once
// The event loop's three calls into the App, on the main thread.

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/platform/window_events.hpp"
#include "tqview/src/ui/app.hpp"

namespace app {

// The loop became active: the window and the presenter are made the first
// time; a failure is stored as the App's error and ends the loop.
void resumed(App& a, shell::EventLoop& loop);

// One event of the window.
void window_event(App& a, shell::EventLoop& loop, const shell::WindowEvent& event);

// The loop handled a batch of events and is about to sleep: idle upkeep,
// then the pacing sets when the next frame comes.
void about_to_wait(App& a, shell::EventLoop& loop);

}  // namespace app
