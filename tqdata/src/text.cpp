/*
 * Converts between UTF-8, code points and code page 437, and splits text into words. The UTF-8
 * loops in utf8_lossy, unicode_words and text_to_cp437 all advance through next_code_point, which
 * moves the position by at least one byte, so they end on any input. trim, words and unicode_words
 * return views into the caller's text, which must outlive them.
 */
#include "tqdata/src/text.hpp"

#include <algorithm>
#include <array>

namespace text {

// Neither surrogates nor values past U+10FFFF are checked for, so the caller must not pass them.
// The limits follow the payload bits: 7, 11 and 16, then 21. U+20A7 takes the three-byte branch
// and becomes E2 82 A7.
void push_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The lead byte is read unchecked, so pos must be below text.size() on entry.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  // C0 and C1 could only begin overlong forms, and F5 and up would pass U+10FFFF. Like stray
  // continuation bytes they match no branch, and length stays 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      // Only the lead byte is given up, so the bytes behind it are read afresh: E2 41 42 gives
      // U+FFFD, then "A" and "B".
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // Indexed by length: the smallest value that needs that many bytes. E0 80 AF decodes to 0x2F,
  // below 0x800, and is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return cp;
}

std::string utf8_lossy(ByteView s) {
  const std::string_view in(reinterpret_cast<const char*>(s.data()), s.size());
  std::string out;
  // Only a first guess, since an invalid byte grows to the three bytes of U+FFFD.
  out.reserve(in.size());
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t start = pos;
    if (next_code_point(in, pos) == 0xFFFD) {
      push_utf8(out, 0xFFFD);  // also a valid U+FFFD, which encodes the same
    } else {
      out.append(in.substr(start, pos - start));
    }
  }
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Bytes from 0x80 up fail both tests whether char is signed or not, so UTF-8 sequences are never
// split here.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    // White space at the line's end leaves i equal to start, and no empty word is added: " a  b "
    // gives "a" and "b".
    if (i > start) found.push_back(line.substr(start, i - start));
  }
  return found;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::vector<std::string_view> unicode_words(std::string_view text) {
  std::vector<std::string_view> found;
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < text.size()) {
    // The start of the character about to be read; if that is a space, the word ends here and the
    // next can begin only at pos, behind the whole character.
    const std::size_t at = pos;
    if (!is_unicode_space(next_code_point(text, pos))) continue;
    if (at > start) found.push_back(text.substr(start, at - start));
    start = pos;
  }
  // The last word has no space behind it to trigger the push in the loop.
  if (text.size() > start) found.push_back(text.substr(start));
  return found;
}

}  // namespace text

namespace gamedata {

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

void push_cp437(ByteView bytes, std::string& out) {
  for (std::uint8_t b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Byte 0x81 takes index 1, U+00FC, and is appended as C3 BC.
      text::push_utf8(out, kCp437High[b - 0x80]);
    }
  }
}

std::uint8_t cp437_byte(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  // The full code point is compared, not its low 16 bits, so U+100E9 becomes "?" while U+00E9, at
  // index 2, becomes 0x82.
  const auto it = std::find(kCp437High.begin(), kCp437High.end(), c);
  return it == kCp437High.end() ? std::uint8_t{'?'}
                                : static_cast<std::uint8_t>(0x80 + (it - kCp437High.begin()));
}

Bytes text_to_cp437(std::string_view input) {
  Bytes out;
  // Enough for the whole result: each character takes at least one input byte and gives exactly
  // one output byte.
  out.reserve(input.size());
  // An invalid sequence decodes as U+FFFD, which the code page lacks.
  for (std::size_t pos = 0; pos < input.size();)
    out.push_back(cp437_byte(text::next_code_point(input, pos)));
  return out;
}

}  // namespace gamedata
