#pragma once
// Writing a file whole so that a failure never leaves a stub behind: the
// bytes go to a sibling temporary file, are synced, and then the temporary
// file is moved over the target. Saves, the tool's exports and the player's
// settings all write this way.

#include <filesystem>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

namespace files {

// Replaces `target` whole with `data`. The temporary file is named after the
// target (target + ".tmp"), so two targets never share one. On failure the
// old file is untouched and the temporary file is removed.
DataResult<Unit> replace(const std::filesystem::path& target, ByteView data);

}  // namespace files
