/*
 * Brings text into one comparable form and splits it into known phrases. `normalise` decodes the
 * text one code point at a time, folds white space and upper-cases through `append_upper`, which
 * tries the table of longer forms before the script mappings. `cover` then compares plain bytes,
 * so both its phrases and its text must already be normalised.
 */
#include "tqview/src/audio/speech_text.hpp"

#include "tqdata/src/text.hpp"

namespace audio {

namespace {

// Pairs of an upper-case letter and the next code point as its lower case.
bool pair_lower_odd(char32_t c, char32_t first, char32_t last) {
  // An odd distance from `first` marks the lower-case letter: 0x101 - 0x100 is 1, so it maps to
  // 0x100. Each range must therefore start at an upper-case letter, whether its code is even
  // (0x14A) or odd (0x139).
  return c >= first && c <= last && (c - first) % 2 == 1;
}

char32_t latin_upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c == 0xB5) return 0x39C;
  // 0xF7 is the division sign, which sits among the letters but has no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return U'I';
  if (c == 0x17F) return U'S';
  if (c == 0x192) return 0x191;
  if (pair_lower_odd(c, 0x100, 0x12F) || pair_lower_odd(c, 0x132, 0x137) ||
      pair_lower_odd(c, 0x139, 0x148) || pair_lower_odd(c, 0x14A, 0x177) ||
      pair_lower_odd(c, 0x179, 0x17E) || pair_lower_odd(c, 0x200, 0x21F) ||
      pair_lower_odd(c, 0x222, 0x233) || pair_lower_odd(c, 0x1E00, 0x1E95) ||
      pair_lower_odd(c, 0x1EA0, 0x1EFF)) {
    return c - 1;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;  // full-width letters
  return c;
}

char32_t greek_cyrillic_upper(char32_t c) {
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  // Final sigma shares its capital with the ordinary sigma. It has to come before the next range,
  // whose offset would give the unassigned 0x3A2.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  // This block lies 80 above its capitals, not 32: 0x450 becomes 0x400.
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (pair_lower_odd(c, 0x460, 0x481) || pair_lower_odd(c, 0x48A, 0x4BF) ||
      pair_lower_odd(c, 0x4D0, 0x52F)) {
    return c - 1;
  }
  return c;
}

struct Expansion {
  char32_t from;
  const char32_t* to;
};

// The upper-case forms longer than one code point.
constexpr Expansion kExpansions[] = {
    {0xDF, U"SS"},
    {0x149, U"\u02BCN"},
    {0x1F0, U"J\u030C"},
    {0x390, U"\u0399\u0308\u0301"},
    {0x3B0, U"\u03A5\u0308\u0301"},
    {0x587, U"\u0535\u0552"},
    {0x1E96, U"H\u0331"},
    {0x1E97, U"T\u0308"},
    {0x1E98, U"W\u030A"},
    {0x1E99, U"Y\u030A"},
    {0x1E9A, U"A\u02BE"},
    {0xFB00, U"FF"},
    {0xFB01, U"FI"},
    {0xFB02, U"FL"},
    {0xFB03, U"FFI"},
    {0xFB04, U"FFL"},
    {0xFB05, U"ST"},
    {0xFB06, U"ST"},
};

}  // namespace

void append_upper(std::string& out, char32_t c) {
  // The table goes first because the single-letter mappings would pass these code points through
  // unchanged.
  for (const Expansion& e : kExpansions) {
    if (e.from != c) continue;
    for (const char32_t* p = e.to; *p != 0; ++p) text::push_utf8(out, *p);
    return;
  }
  // Code points from 0x370 up to 0x1DFF go to the Greek and Cyrillic mapping; the rest, including
  // the extended Latin and full-width letters higher up, go to the Latin one.
  const char32_t upper = c < 0x370 || c >= 0x1E00 ? latin_upper(c) : greek_cyrillic_upper(c);
  text::push_utf8(out, upper);
}

std::string normalise(std::string_view text) {
  std::string out;
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = text::next_code_point(text, pos);
    if (text::is_unicode_space(c)) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space vanish: "  Hail,\t friend " becomes "HAIL, FRIEND".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    append_upper(out, c);
  }
  return out;
}

std::optional<std::vector<std::size_t>> cover(const std::vector<std::string>& phrases,
                                              std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::size_t> found;
  std::string_view rest = text;
  // The choice is greedy and never taken back. With the phrases "HAIL", "HAIL FRIEND" and "BYE",
  // the text "HAIL FRIEND BYE" gives 1, 2. With "A", "A B" and "B C", the text "A B C" gives none:
  // "A B" is taken and nothing starts "C".
  while (!rest.empty()) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      const std::string& p = phrases[i];
      // An empty phrase would match anywhere without shortening the rest, and the loop would never
      // end.
      if (p.empty() || !rest.starts_with(p)) continue;
      if (!best || p.size() >= phrases[*best].size()) best = i;
    }
    if (!best) return std::nullopt;
    found.push_back(*best);
    rest.remove_prefix(phrases[*best].size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return found;
}

}  // namespace audio
