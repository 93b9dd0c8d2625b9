/*
 * Collects the numbers among a text's words; a word that does not parse is dropped alone, so "3 x
 * 7" gives 3 and 7.
 */
#include "tqengine/src/world/game_lists.hpp"

#include <optional>

#include "tqdata/src/save.hpp"
#include "tqdata/src/text.hpp"

namespace persist {

std::vector<std::uint32_t> numbers_in_text(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (const std::string_view word : text::unicode_words(text)) {
    if (const auto n = save::parse_decimal_u32(word)) out.push_back(*n);
  }
  return out;
}

}  // namespace persist
