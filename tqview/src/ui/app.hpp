#pragma once
// The player's application record: every service and every piece of live
// state of the running player, made of sub-records (records/), each with one
// owner that changes it. It sits below the interface's modules, so that they
// may take the whole App; the window's handlers (app/) sit above.

#include "tqview/src/ui/records/frame.hpp"
#include "tqview/src/ui/records/input.hpp"
#include "tqview/src/ui/records/options.hpp"
#include "tqview/src/ui/records/pointer.hpp"
#include "tqview/src/ui/records/screens.hpp"
#include "tqview/src/ui/records/services.hpp"
#include "tqview/src/ui/records/touch.hpp"
#include "tqview/src/ui/records/view.hpp"

struct App {
  Services services;     // start-up (main)
  ViewState view;        // the frame loop and the camera (ui/view)
  LiveOptions options;   // start-up's settings, the key commands, the options book
  InputState input;      // the window's handlers (app/window_event)
  PointerState pointer;  // the mouse controls (ui/input/controls)
  TouchState touch;      // the touch controls (ui/input/controls)
  FrameState frame;      // the frame loop (draw) and the pacing (app/pacing)
  Screens screens;       // the interface's screens, each through its own module
};
