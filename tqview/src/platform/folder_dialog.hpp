#pragma once
// The desktop's folder picker, run as the separate program "zenity".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tqdata/src/error.hpp"

namespace dialogs {

// Opens the picker with the title, in `start` when given, and waits. The
// picked folder's text, none when the user cancelled, or an error when no
// picker could be shown (zenity missing, or failing).
ErrorResult<std::optional<std::string>> pick_folder(
    std::string_view title, const std::optional<std::filesystem::path>& start);

}  // namespace dialogs
