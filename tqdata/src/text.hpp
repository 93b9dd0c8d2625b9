#pragma once
// Decoding the game's 8-bit texts and UTF-8 texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace text {

// Appends one Unicode code point, encoded as UTF-8.
void push_utf8(std::string& out, char32_t code_point);
// The code point at `pos` of UTF-8 text, moving `pos` past it. An invalid
// sequence (overlong forms, surrogates and values past U+10FFFF included) is
// U+FFFD and one byte long.
char32_t next_code_point(std::string_view text, std::size_t& pos);
// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(ByteView bytes);
// ASCII upper-casing: 'a'-'z' become 'A'-'Z', every other byte stays.
std::string ascii_upper(std::string_view s);
// White space: the space and the ASCII control characters tab to carriage
// return.
bool is_space(char c);
// The text without white space at either end.
std::string_view trim(std::string_view s);
// The words of a line, split at runs of white space.
std::vector<std::string_view> words(std::string_view line);
// Unicode white space: the ASCII white space above, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_unicode_space(char32_t c);
// The words of UTF-8 text, split at runs of Unicode white space. An invalid
// byte is part of a word.
std::vector<std::string_view> unicode_words(std::string_view text);

}  // namespace text

namespace gamedata {

// Appends the bytes, decoded as code page 437, to the text. Every 8-bit text
// of the game goes through this one table.
void push_cp437(ByteView bytes, std::string& out);

// One character in code page 437: below U+0080 as itself, the code page's
// upper half as 0x80 plus its position, anything else as "?".
std::uint8_t cp437_byte(char32_t code_point);

// UTF-8 text to code page 437: characters below U+0080 as themselves, the
// characters of the code page's upper half as 0x80 plus their position,
// every other character (and every invalid sequence) as "?".
Bytes text_to_cp437(std::string_view text);

}  // namespace gamedata
