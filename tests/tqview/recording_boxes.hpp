#pragma once
// Message boxes that only remember what they were asked to show.

#include <string>
#include <vector>

#include "tqview/src/platform/message_box.hpp"

namespace support {

struct ShownBox {
  dialogs::Level level;
  std::string title;
  std::string text;
};

class RecordingBoxes final : public dialogs::MessageBoxes {
 public:
  void show(dialogs::Level level, const std::string& title, const std::string& text) override {
    shown.push_back({level, title, text});
  }
  std::vector<ShownBox> shown;
};

}  // namespace support
