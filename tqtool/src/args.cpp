/*
 * Turns command-line text into typed values, or into an error that names the argument and quotes
 * the rejected text. Integer parsing runs in two stages: the sign and digit form is checked first,
 * then the magnitude is accumulated against the limit of the target width. The indexed readers
 * pick an argument or its fallback and hand it to the same parsers, and the list readers run a
 * parser on each comma-separated piece. No state is kept between calls.
 */
#include "tqtool/src/args.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <limits>

namespace cli {

namespace {

Error not_a_number(std::string_view name, std::string_view text) {
  return Error(fmt::format("{} must be a number, got {}", name, text));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits of an optional sign and one or more decimal digits, with the
// sign's meaning; nothing when the text has any other form.
struct Digits {
  bool negative = false;
  std::string_view digits;
};

// With `allow_minus` false a leading '-' stays in the text and fails the digit check below, which
// is how the unsigned parsers refuse "-5".
std::optional<Digits> split_sign(std::string_view text, bool allow_minus) {
  Digits out;
  if (!text.empty() && (text[0] == '+' || (allow_minus && text[0] == '-'))) {
    out.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Catches a bare sign as well as empty text, so `magnitude` gets at least one digit.
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  out.digits = text;
  return out;
}

// The magnitude of the digits when it is at most `limit`.
std::optional<std::uint64_t> magnitude(std::string_view digits, std::uint64_t limit) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The test is value * 10 + digit <= limit, rearranged so that it cannot overflow. With limit
    // 65535 and value 6553, digit 5 gives (65535 - 5) / 10 = 6553 and passes, while digit 6 gives
    // 6552 and fails. The limit must be at least 9, or the subtraction would wrap.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

template <class T>
ErrorResult<T> parse_unsigned(std::string_view text, std::string_view name) {
  const auto split = split_sign(text, false);
  if (!split) return fail(not_a_number(name, text));
  const auto value = magnitude(split->digits, std::numeric_limits<T>::max());
  if (!value) return fail(not_a_number(name, text));
  // The cast loses nothing, because the limit was the maximum of T.
  return static_cast<T>(*value);
}

// Only `a` is folded, and only for ASCII letters, so `b` must be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char lower = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (lower != b[i]) return false;
  }
  return true;
}

// Returns `i` unchanged when no digit stands there; callers compare the two positions to detect an
// empty run.
std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Digits with an optional fraction ("5", "5.", "5.25", ".25") and an
// optional exponent ("1e3", "2.5E-2").
bool is_decimal_float(std::string_view s) {
  std::size_t i = skip_digits(s, 0);
  bool any_digit = i > 0;
  if (i < s.size() && s[i] == '.') {
    const std::size_t after = skip_digits(s, i + 1);
    any_digit = any_digit || after > i + 1;
    i = after;
  }
  // Refuses a lone "." and an exponent without a mantissa, such as "e5".
  if (!any_digit) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t after = skip_digits(s, i);
    // An exponent mark needs digits after it: "1e" and "1e+" fail here.
    if (after == i) return false;
    i = after;
  }
  return i == s.size();
}

// Stops at the first piece that fails and drops the values gathered so far. After a trailing
// comma, as in "1,", one more round parses the empty rest, so it counts as a piece.
template <class T, class Parse>
ErrorResult<std::vector<T>> parse_list(std::string_view text, Parse parse) {
  std::vector<T> out;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma the count is npos, and substr then takes the whole remaining text.
    auto value = parse(text.substr(0, comma));
    if (!value) return fail(std::move(value).error());
    out.push_back(*value);
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string arg_text(const Args& args, std::size_t index, std::string_view fallback) {
  return index < args.size() ? args[index] : std::string(fallback);
}

ErrorResult<std::uint64_t> parse_usize(std::string_view text, std::string_view name) {
  return parse_unsigned<std::uint64_t>(text, name);
}

ErrorResult<std::uint32_t> parse_u32(std::string_view text, std::string_view name) {
  return parse_unsigned<std::uint32_t>(text, name);
}

ErrorResult<std::uint16_t> parse_u16(std::string_view text, std::string_view name) {
  return parse_unsigned<std::uint16_t>(text, name);
}

ErrorResult<std::int32_t> parse_i32(std::string_view text, std::string_view name) {
  const auto split = split_sign(text, true);
  if (!split) return fail(not_a_number(name, text));
  // The negative range reaches one further than the positive one.
  const std::uint64_t limit =
      split->negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  const auto value = magnitude(split->digits, limit);
  if (!value) return fail(not_a_number(name, text));
  const auto signed_value = static_cast<std::int64_t>(*value);
  // Negating in 64 bits lets "-2147483648" through: its magnitude 2^31 does not fit a positive
  // int32.
  return static_cast<std::int32_t>(split->negative ? -signed_value : signed_value);
}

// The sign is taken off once, so "+-5" fails the form check. Negative values and infinities are
// accepted, but a sign before "nan" has no effect.
ErrorResult<float> parse_seconds(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return sign * std::numeric_limits<float>::infinity();
  }
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<float>::quiet_NaN();
  if (!is_decimal_float(body)) return fail(not_a_number("seconds", text));
  // The form is checked above, so strtof sees nothing it could read another
  // way; its rounding is exact, and it overflows to infinity.
  const std::string copy(body);
  // strtof needs a terminated string, which a view does not promise; hence the copy.
  const float value = std::strtof(copy.c_str(), nullptr);
  return sign * value;
}

ErrorResult<std::uint64_t> arg_usize(const Args& args, std::size_t index, std::string_view fallback,
                                     std::string_view name) {
  // The temporary string from `arg_text` lives until the end of this full expression, so the view
  // passed on stays valid during the parse.
  return parse_usize(arg_text(args, index, fallback), name);
}

ErrorResult<std::uint32_t> arg_u32(const Args& args, std::size_t index, std::string_view fallback,
                                   std::string_view name) {
  return parse_u32(arg_text(args, index, fallback), name);
}

ErrorResult<std::uint16_t> arg_u16(const Args& args, std::size_t index, std::string_view fallback,
                                   std::string_view name) {
  return parse_u16(arg_text(args, index, fallback), name);
}

ErrorResult<std::int32_t> arg_i32(const Args& args, std::size_t index, std::string_view fallback,
                                  std::string_view name) {
  return parse_i32(arg_text(args, index, fallback), name);
}

std::optional<std::string> key_value(const Args& args, std::size_t first, std::string_view key) {
  // The "=" is part of the match, so an argument "cutter=1" is not taken for the key "cut".
  const std::string prefix = std::string(key) + "=";
  for (std::size_t i = first; i < args.size(); ++i) {
    if (args[i].starts_with(prefix)) return args[i].substr(prefix.size());
  }
  return std::nullopt;
}

// An absent option is a success holding an empty optional, whereas "cut=" is present with empty
// text and fails as a number.
ErrorResult<std::optional<std::int32_t>> cut_arg(const Args& args, std::size_t first) {
  const auto text = key_value(args, first, "cut");
  if (!text) return std::optional<std::int32_t>{};
  auto value = parse_i32(*text, "cut");
  if (!value) return fail(std::move(value).error());
  return std::optional<std::int32_t>(*value);
}

ErrorResult<std::vector<std::int32_t>> parse_i32_list(std::string_view text) {
  return parse_list<std::int32_t>(text,
                                  [](std::string_view piece) { return parse_i32(piece, "at"); });
}

ErrorResult<std::vector<float>> parse_seconds_list(std::string_view text) {
  return parse_list<float>(text, [](std::string_view piece) { return parse_seconds(piece); });
}

ErrorResult<std::vector<std::uint64_t>> parse_usize_list(std::string_view text) {
  return parse_list<std::uint64_t>(
      text, [](std::string_view piece) { return parse_usize(piece, "gump"); });
}

// The prefix is removed before the number is read, so "n4" gives nearest-neighbour at 4, and a
// bare "n" fails as an empty number.
ErrorResult<Scale> parse_scale(std::string_view text) {
  Scale scale;
  if (text.starts_with("n")) {
    scale.scaler = ScalerKind::Nearest;
    text.remove_prefix(1);
  }
  auto factor = parse_u32(text, "scale");
  if (!factor) return fail(std::move(factor).error());
  // Zero parses as a valid number, so the range needs its own check and message.
  if (*factor < 1 || *factor > 16)
    return fail(Error(fmt::format("scale must be 1\u201316, got {}", *factor)));
  scale.factor = *factor;
  return scale;
}

}  // namespace cli
