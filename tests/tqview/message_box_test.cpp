#include "tqview/src/platform/message_box.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The windowing layer falls back to running zenity for a box; under a
// display that box would wait for a click forever. A stand-in zenity on PATH
// tells whether one was asked for.
TEST(MessageBox, ShowsNothingUnderTheHeadlessVideoDrivers) {
  support::TempDir dir;
  const fs::path script = dir / "bin/zenity";
  support::write_file(script, "#!/bin/sh\ntouch '" + (dir / "called").string() + "'\n");
  fs::permissions(script, fs::perms::owner_all);
  support::ScopedEnv path("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str());
  for (const char* driver : {"dummy", "offscreen"}) {
    support::ScopedEnv env("SDL_VIDEODRIVER", driver);
    dialogs::SdlMessageBoxes boxes;
    boxes.show(dialogs::Level::Error, "Veltmoorgate", driver);
    EXPECT_FALSE(fs::exists(dir / "called")) << driver;
  }
}

}  // namespace
