/*
 * Cuts a zero-ended name out of a raw save entry and returns it as UTF-8.
 */
#include "tqtool/src/saves.hpp"

#include <algorithm>

#include "tqdata/src/text.hpp"

namespace cli {

std::optional<std::string> save_avatar_name(ByteView entry) {
  constexpr std::size_t kOffset = 6;
  constexpr std::size_t kMaxLength = 32;
  if (entry.size() <= kOffset) return std::nullopt;
  const ByteView field = entry.subspan(kOffset, std::min(kMaxLength, entry.size() - kOffset));
  std::string name;
  for (std::uint8_t byte : field) {
    if (byte == 0) break;
    // Latin-1 values equal their code points, so 0xE9 becomes the two bytes C3 A9.
    text::push_utf8(name, static_cast<char32_t>(byte));
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace cli
