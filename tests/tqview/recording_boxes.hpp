#pragma once
// Message boxes that only remember what they were asked to show, and fail
// with `refusal` when one is set, as a desktop without a box would.

#include <optional>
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
  ErrorResult<Unit> show(dialogs::Level level, const std::string& title,
                         const std::string& text) override {
    shown.push_back({level, title, text});
    if (refusal) return fail(Error(*refusal));
    return Unit{};
  }
  std::vector<ShownBox> shown;
  std::optional<std::string> refusal;
};

}  // namespace support
