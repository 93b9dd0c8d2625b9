#pragma once
// Matching spoken text against a speaker's phrases: both are normalised the
// same way (white space runs become one space, letters upper case), then the
// text is covered from the left by the longest phrase that starts it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// Whether the code point is white space in Unicode's sense.
bool is_unicode_space(char32_t c);

// Appends the full upper-case form of a code point: letters of the Latin,
// Greek and Cyrillic scripts, ligatures and the special cases that grow
// (ß becomes SS); anything else as it is.
void append_upper(std::string& out, char32_t c);

// The UTF-8 text split at white space, joined with single spaces and upper-
// cased. Invalid sequences become U+FFFD.
std::string normalise(std::string_view text);

// The phrase indices that cover the normalised text from the left, each the
// longest phrase starting the rest (the last of equally long ones). None when
// some rest starts with no phrase, the list is empty or the text is.
std::optional<std::vector<std::size_t>> cover(const std::vector<std::string>& phrases,
                                              std::string_view text);

}  // namespace audio
