// Breaking text into lines: plain word wrap, and the game's marked-up pages.
#include "tqdata/src/font.hpp"

namespace font {

// Takes the text one newline-ended paragraph at a time and fills each line greedily, measuring the
// whole candidate line again for each added word.
std::vector<std::string> wrap(const FontSet& fonts, std::uint32_t font_number,
                              std::string_view text, std::uint32_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    const std::string_view paragraph = text.substr(
        start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    std::string line;
    std::size_t pos = 0;
    // With <= an empty paragraph is still entered once, finds only an empty word and leaves an
    // empty line to push. So empty text gives one empty line, and "a\n" gives "a" and an empty
    // one.
    while (pos <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', pos);
      if (space == std::string_view::npos) space = paragraph.size();
      const std::string_view word = paragraph.substr(pos, space - pos);
      pos = space + 1;
      // Neighbouring spaces yield empty words; skipping them makes a run of spaces count as one
      // and drops those at either end.
      if (word.empty()) continue;
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (line.empty() || text_width(fonts, font_number, candidate) <= width) {
        line = std::move(candidate);
      } else {
        lines.push_back(std::move(line));
        line = std::string(word);
      }
    }
    lines.push_back(std::move(line));
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

namespace {

bool is_stop(char c) { return c == '\n' || c == '*' || c == '~'; }
bool is_separator(char c) { return c == ' ' || c == '\r' || c == '^' || c == '\t' || c == '%'; }

// Why a line ended. Text: nothing is left. Stop: p rests on the mark, which the caller must step
// over. Overflow: p rests on the first character that did not go onto the line.
enum class LineEnd { Text, Stop, Overflow };

// Works on borrowed fonts and text, which must outlive it. The position and the line belong to the
// caller, so one builder serves a whole page. layout fills the fields by position, so their order
// matters.
struct LineBuilder {
  const FontSet& fonts;
  std::uint32_t font_number;
  std::string_view text;
  std::uint32_t max_width;
  bool skip_leading_tabs;

  bool fits(const std::string& candidate) const {
    return max_width == 0 || text_width(fonts, font_number, candidate) <= max_width;
  }

  // The separators from p up to a word, as the spaces they add; false when a
  // stop mark or the end of the text comes first (p is left on it).
  bool read_separators(const std::string& line, std::size_t& p, std::string& pending) const {
    for (; p < text.size() && (is_separator(text[p]) || is_stop(text[p])); ++p) {
      const char c = text[p];
      if (is_stop(c)) return false;
      if (c == '\t' || c == '%') {
        // Without skip_leading_tabs a tab adds its four spaces even on an empty line, while a
        // plain space there adds nothing.
        if (!(line.empty() && skip_leading_tabs)) pending += "    ";
      } else if (!line.empty()) {
        pending += ' ';
      }
    }
    return p < text.size();
  }

  // A word too wide for an empty line: as many characters as fit, at least one.
  std::size_t fitting_prefix(const std::string& pending, std::string_view word) const {
    std::size_t end = 0;
    // The first character is taken without a test. Otherwise a limit narrower than one glyph would
    // return 0 and layout would add lines without end. The result counts bytes but ends on whole
    // characters.
    next_code_point(word, end);
    while (end < word.size()) {
      std::size_t next = end;
      next_code_point(word, next);
      if (!fits(pending + std::string(word.substr(0, next)))) break;
      end = next;
    }
    return end;
  }

  // Adds words until the line is full or the text stops it. With glyphs 6 wide and a limit of 30,
  // "ab cde" needs 36, so the line is "ab" and p is left at byte 3, on the "c".
  LineEnd build(std::size_t& p, std::string& line) const {
    for (;;) {
      if (p >= text.size()) return LineEnd::Text;
      if (is_stop(text[p])) return LineEnd::Stop;
      std::string pending;
      // On false the pending spaces are dropped, so separators before a stop mark or the end leave
      // no trailing spaces.
      if (!read_separators(line, p, pending)) {
        if (p >= text.size()) return LineEnd::Text;
        continue;
      }
      std::size_t word_end = p;
      while (word_end < text.size() && !is_separator(text[word_end]) && !is_stop(text[word_end]))
        ++word_end;
      const std::string_view word = text.substr(p, word_end - p);
      std::string candidate = line + pending + std::string(word);
      if (fits(candidate)) {
        line = std::move(candidate);
        p = word_end;
      } else if (!line.empty()) {
        // p is already past the separators, so the next line begins with this word and not with
        // the spaces before it.
        return LineEnd::Overflow;
      } else {
        const std::size_t prefix = fitting_prefix(pending, word);
        line = pending + std::string(word.substr(0, prefix));
        p += prefix;
        return LineEnd::Overflow;
      }
    }
  }
};

}  // namespace

FontLayout layout(const FontSet& fonts, std::uint32_t font_number, std::string_view text,
                  std::uint32_t max_width, std::uint32_t max_height, bool skip_leading_tabs) {
  const LineBuilder builder{fonts, font_number, text, max_width, skip_leading_tabs};
  const std::uint64_t pitch = line_height(fonts, font_number);
  // Qualified because the parameter max_height hides the function of that name.
  const std::uint64_t tallest = font::max_height(fonts, font_number);
  FontLayout out;
  std::size_t p = 0;
  std::uint64_t y = 0;
  for (;;) {
    std::string line;
    const LineEnd end = builder.build(p, line);
    out.lines.push_back(std::move(line));
    if (end == LineEnd::Text) break;
    if (end == LineEnd::Stop) ++p;
    y += pitch;
    // y is the top of the next line, which must fit whole. With pitch 11, tallest 12 and a limit
    // of 40, lines start at 0, 11 and 22; 33 + 12 passes 40. The test follows the push, so a page
    // has at least one line.
    if (max_height != 0 && y + tallest > max_height) break;
  }
  out.next = p;
  return out;
}

}  // namespace font
