#pragma once
// The quoted form in which the tool shows a word of the user's or of a
// script's text inside a message: between double quotes, with escapes, so
// blanks, control characters and empty words stay visible.

#include <string>
#include <string_view>

namespace cli {

// "\"" + text + "\"": a backslash before '"' and '\\'; tab, carriage return,
// line feed and NUL as \t \r \n \0; other characters that cannot be printed
// as \u{hex}; everything else unchanged. Bytes that are not UTF-8 read as
// U+FFFD.
std::string quoted(std::string_view text);

}  // namespace cli
