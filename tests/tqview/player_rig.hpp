#pragma once
// The player in a folder of its own, as a person starts it: its settings
// and runtime folders there, the sound playing into nothing without a
// SoundFont, the window through the shell harness, and its lines kept.

#include <sstream>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/shell_harness.hpp"

struct PlayerRig {
  // One frame of the loop `ms` after the last.
  void frame_after(int ms) {
    rig.clock->advance_ms(ms);
    rig.send(shell::event::RedrawRequested{});
  }

  support::TempDir dir;
  support::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  support::ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};
  support::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").c_str()};
  support::ScopedEnv font{"TQ_SOUNDFONT", (dir / "none.sf2").c_str()};
  support::ShellRig rig;
  std::ostringstream errors;
};
