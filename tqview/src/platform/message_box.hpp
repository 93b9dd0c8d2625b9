#pragma once
// Message boxes, behind an interface so that tests and headless runs never
// wait on one.

#include <string>

namespace dialogs {

enum class Level { Error, Warning, Information };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a box with an OK button and returns when it is closed.
  virtual void show(Level level, const std::string& title, const std::string& text) = 0;
};

// The windowing layer's native boxes. Without a display the box is skipped:
// every caller also reports in some other way or goes on.
class SdlMessageBoxes final : public MessageBoxes {
 public:
  void show(Level level, const std::string& title, const std::string& text) override;
};

}  // namespace dialogs
