#include "tqview/src/platform/message_box.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_TRUE(boxes.show(dialogs::Level::Error, "Veltmoorgate", driver)) << "skipped, not failed";
    EXPECT_FALSE(fs::exists(dir / "called")) << driver;
  }
}

// Without a display nor a zenity that starts (its status 128 and up) no box
// can show: the caller must hear of it, with the windowing layer's reason,
// to say so in its place.
TEST(MessageBox, TellsWhyNoBoxCouldBeShownAndWhenOneWas) {
  support::TempDir dir;
  const fs::path script = dir / "bin/zenity";
  support::ScopedEnv path("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str());
  support::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  support::ScopedEnv x11("DISPLAY", nullptr);
  support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  for (const int status : {129, 0}) {
    support::write_file(script, "#!/bin/sh\n[ \"$1\" = --version ] && echo 3.44.0\nexit " +
                                    std::to_string(status) + "\n");
    fs::permissions(script, fs::perms::owner_all);
    dialogs::SdlMessageBoxes boxes;
    const auto shown = boxes.show(dialogs::Level::Error, "Veltmoorgate", "the reason");
    EXPECT_EQ(shown.ok(), status == 0) << status;
    if (!shown) {
      EXPECT_NE(shown.error().to_string(), "") << status;
    }
  }
}

TEST(MessageBox, WrapsTextAtSpacesToTheColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"exactly ten", 11, "exactly ten"},
      // A word wider than the line is cut; its rest starts the next line.
      {"in /a/very/long/folder/name now", 8, "in\n/a/very/\nlong/fol\nder/name\nnow"},
      // The text's own line ends stay, and each line wraps alone.
      {"first line\nsecond line here", 11, "first line\nsecond line\nhere"},
      // Characters are counted, not bytes.
      {"\u00e9\u00e9\u00e9 \u00e9\u00e9", 6, "\u00e9\u00e9\u00e9 \u00e9\u00e9"},
      {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9\n\u00e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogs::wrap_text(c.text, c.columns), c.wrapped) << c.text;
  }
}

TEST(MessageBox, NoLineOfALongErrorIsWiderThanTheScreenAllows) {
  const std::string error =
      "no game to start: GAMEDAT holds none and SAVEGAME/TQSAVE.000 can't be read (io: "
      "/home/someone/Games/a-folder-that-is-not-there/SAVEGAME/TQSAVE.000: No such file or "
      "directory)";
  for (const int width : {0, 640, 1024, 1920, 7680}) {
    const std::size_t columns = dialogs::columns_for_screen(width);
    EXPECT_LE(columns * 8, static_cast<std::size_t>(std::max(width, 640))) << width;
    const std::string wrapped = dialogs::wrap_text(error, columns);
    std::size_t start = 0;
    while (start <= wrapped.size()) {
      const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
      EXPECT_LE(end - start, columns) << width;
      start = end + 1;
    }
    // Only spaces became line ends, or line ends were put inside a word.
    const auto letters = [](std::string s) {
      std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
      return s;
    };
    EXPECT_EQ(letters(wrapped), letters(error)) << width;
  }
}

}  // namespace
