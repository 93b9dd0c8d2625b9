#pragma once
// Message boxes, behind an interface so that tests and headless runs never
// wait on one.

#include <cstddef>
#include <string>
#include <string_view>

#include "tqdata/src/error.hpp"

namespace dialogs {

enum class Level { Error, Warning, Information };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a box with an OK button and returns when it is closed; an error
  // says why no box could be shown, for the caller to pass on in words.
  virtual ErrorResult<Unit> show(Level level, const std::string& title,
                                 const std::string& text) = 0;
};

// The text broken into lines of at most `columns` characters (UTF-8 code
// points), at spaces where it can and inside a word only when the word
// alone is wider; the text's own line ends stay. Native boxes never wrap,
// so a long error would otherwise run off both sides of the screen.
std::string wrap_text(std::string_view text, std::size_t columns);
// How many characters a box's line holds on a screen this many pixels
// wide; an unknown width (0) gives a width that fits any screen.
std::size_t columns_for_screen(int width);

// The windowing layer's native boxes, their text wrapped to the screen.
// Under the headless video drivers the box is skipped, with success: nobody
// could close it, and every caller also reports in some other way or goes
// on. A box that the windowing layer fails to show is an error, and so is
// one that no display could hold (neither DISPLAY nor WAYLAND_DISPLAY set,
// or a video system that can't start): zenity reports those as closed.
class SdlMessageBoxes final : public MessageBoxes {
 public:
  ErrorResult<Unit> show(Level level, const std::string& title, const std::string& text) override;
};

}  // namespace dialogs
