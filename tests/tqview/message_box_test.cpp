#include "tqview/src/platform/message_box.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// A stand-in zenity on PATH that exits with `status` and leaves a mark when
// it ran.
struct FakeZenity {
  explicit FakeZenity(int status) {
    support::write_file(dir / "bin/zenity", "#!/bin/sh\ntouch '" + ran.string() + "'\nexit " +
                                                std::to_string(status) + "\n");
    fs::permissions(dir / "bin/zenity", fs::perms::owner_all);
  }
  support::TempDir dir;
  fs::path ran = dir / "ran";
  support::ScopedEnv path{"PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str()};
};

// Without a display no box can be on screen, whatever zenity answers: the
// real one exits 1 then, as if its box were closed, and the windowing layer
// takes that for a box shown. The caller must hear of it, with the reason,
// to say so in its place. A display that is named but not there (the video
// system can't start on it) is the same. (No server answers on :4093.)
TEST(MessageBox, SaysWhyNoBoxCanBeShownWithoutADisplay) {
  support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const std::string no_display =
      "no display to show it on: neither DISPLAY nor WAYLAND_DISPLAY is set";
  struct Case {
    int status;
    const char* display;
    const char* driver;
    std::string reason;
    bool cause_follows;  // the reason is followed by the windowing layer's
  };
  const Case cases[] = {
      {1, nullptr, nullptr, no_display, false},
      {0, nullptr, nullptr, no_display, false},
      {129, "", nullptr, no_display, false},
      {1, ":4093", "x11", "the video system couldn't start: ", true},
      // Left to itself, the video system falls back to a driver without a
      // display.
      {1, ":4093", nullptr,
       "no display to show it on: the video system couldn't open the one that DISPLAY or "
       "WAYLAND_DISPLAY names",
       false},
  };
  for (const Case& c : cases) {
    // Where the machine has a console display, the video system may start
    // there instead.
    if (c.display != nullptr && c.driver == nullptr && fs::exists("/dev/dri")) continue;
    FakeZenity zenity(c.status);
    support::ScopedEnv x11("DISPLAY", c.display);
    support::ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
    dialogs::SdlMessageBoxes boxes;
    const auto shown = boxes.show(dialogs::Level::Error, "Veltmoorgate", "the reason");
    ASSERT_FALSE(shown) << c.status << " " << c.reason;
    const std::string said = shown.error().to_string();
    if (c.cause_follows) {
      EXPECT_TRUE(said.starts_with(c.reason) && said.size() > c.reason.size()) << said;
    } else {
      EXPECT_EQ(said, c.reason);
    }
    EXPECT_FALSE(fs::exists(zenity.ran)) << c.reason;
  }
}

// On a display the box is asked of the windowing layer, whose zenity box
// counts as shown when zenity ends well.
TEST(MessageBox, ShowsTheBoxOnADisplay) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display != nullptr && *display != '\0') << "needs a display (DISPLAY)";
  FakeZenity zenity(0);
  support::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  dialogs::SdlMessageBoxes boxes;
  const auto shown = boxes.show(dialogs::Level::Error, "Veltmoorgate", "the reason");
  EXPECT_TRUE(shown) << shown.error().to_string();
  EXPECT_TRUE(fs::exists(zenity.ran));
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
