#pragma once
// The Keys tab's list of keys, buttons and gestures with what they do.

#include <array>
#include <string_view>

#include "tqview/src/ui/panel/panel.hpp"

namespace panel {

// A line without key text is a heading.
struct KeyLine {
  std::string_view key;
  std::string_view action;
};

extern const std::array<KeyLine, kKeyListLines> kKeyList;

}  // namespace panel
