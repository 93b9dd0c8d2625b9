#include "tqtool/src/quote.hpp"

#include <fmt/format.h>

#include "tqdata/src/text.hpp"

namespace cli {

namespace {

// Controls, blanks other than the space, invisible format characters,
// line and paragraph separators, private-use and non-characters: all of
// these would vanish or mislead in a message, so they are spelled out.
bool printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
  if (c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x180E)
    return false;
  if (c >= 0x2000 && c <= 0x200F) return false;
  if (c >= 0x2028 && c <= 0x202F) return false;
  if (c >= 0x205F && c <= 0x206F) return false;
  if (c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0) return false;
  if (c >= 0xFFF0 && c <= 0xFFFB) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  if ((c & 0xFFFE) == 0xFFFE) return false;
  if (c >= 0xE0000) return false;  // tags, variation selectors, private use
  return true;
}

void push_escaped(std::string& out, char32_t c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case 0: out += "\\0"; return;
    default: break;
  }
  if (printable(c)) {
    text::push_utf8(out, c);
  } else {
    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  }
}

}  // namespace

std::string quoted(std::string_view input) {
  std::string out = "\"";
  out.reserve(input.size() + 2);
  // An invalid sequence reads as U+FFFD, one byte long.
  for (std::size_t pos = 0; pos < input.size();)
    push_escaped(out, text::next_code_point(input, pos));
  out += '"';
  return out;
}

}  // namespace cli
