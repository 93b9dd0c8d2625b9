#include "tqengine/src/world/game_lists.hpp"

#include <optional>

#include "tqdata/src/save.hpp"
#include "tqdata/src/text.hpp"

namespace persist {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::vector<std::uint32_t> numbers_in_text(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t pos = 0;
  std::size_t word_start = 0;
  auto end_word = [&](std::size_t word_end) {
    if (word_end > word_start) {
      if (const auto n = save::parse_decimal_u32(text.substr(word_start, word_end - word_start)))
        out.push_back(*n);
    }
  };
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (is_white_space(text::next_code_point(text, pos))) {
      end_word(at);
      word_start = pos;
    }
  }
  end_word(text.size());
  return out;
}

}  // namespace persist
