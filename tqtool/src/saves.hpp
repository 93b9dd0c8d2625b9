#pragma once
// What the saves report reads from a saved game.

#include <optional>
#include <string>

#include "tqdata/src/bytes.hpp"

namespace cli {

// The Avatar's name in a save's AVATAR.DAT entry: up to 32 bytes from
// offset 6, ending at the first zero byte, each byte read as Latin-1.
// Nothing when the entry is shorter than 7 bytes or the name is empty.
std::optional<std::string> save_avatar_name(ByteView entry);

}  // namespace cli
