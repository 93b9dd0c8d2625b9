#pragma once
// Decimal numbers in the player's command line and settings file, read
// without regard to the locale.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace numbers {

// One optional leading sign, then a number in `from_chars` form that takes
// the whole text; any other text, a second sign or an overflow gives none.
// Only floats may be negative: whole numbers here are counts and slots.
template <class T>
std::optional<T> parse(std::string_view text) {
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  if (text[0] == '-' && (plus || !std::is_floating_point_v<T>)) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace numbers
