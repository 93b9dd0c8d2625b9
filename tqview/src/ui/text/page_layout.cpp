#include "tqview/src/ui/text/page_layout.hpp"

#include <cmath>
#include <utility>

#include "tqdata/src/text.hpp"
#include "tqview/src/ui/text/page_face.hpp"

namespace pagefont {

namespace {

enum class LineEnd : std::uint8_t { Text, Break, Star, Wrap };

bool is_break(char b) { return b == '\n' || b == '*' || b == '~'; }
bool is_indent(char b) { return b == '\t' || b == '%'; }
bool is_blank(char b) { return b == '\r' || b == ' ' || b == '^'; }
bool is_markup(char b) { return is_break(b) || is_indent(b) || is_blank(b); }

// Widths in 1/64 pixel at the font's own size, rounded up, against the
// width limit (0: none).
struct Fit {
  PageFace& face;
  double to64 = 0.0;
  std::int64_t limit = 0;

  bool fits(const pageface::Pen& pen) const {
    return limit == 0 || static_cast<std::int64_t>(std::ceil(pen.units * to64)) <= limit;
  }
};

// The word that starts at `from`: its characters are added to the pen for
// as long as the line still fits (each one only widens it, so the rest need
// not be measured, and a long word is not scanned again for every line it
// fills). Returns where it stopped and whether the whole word fitted.
std::pair<std::size_t, bool> fit_word(const Fit& fit, pageface::Pen& pen, std::string_view text,
                                      std::size_t from) {
  std::size_t p = from;
  while (p < text.size() && !is_markup(text[p])) {
    pageface::add(fit.face, pen, text::next_code_point(text, p));
    if (!fit.fits(pen)) return {p, false};
  }
  return {p, true};
}

// A word too wide for an empty line: its first character always, then as
// many more as fit. Returns where the line stops.
std::size_t cut_word(const Fit& fit, const std::string& held, std::string_view text,
                     std::size_t from, std::string& line) {
  pageface::Pen pen;
  pageface::add(fit.face, pen, held);
  line = held;
  std::size_t p = from;
  while (p < text.size() && !is_markup(text[p])) {
    std::size_t q = p;
    pageface::Pen trial = pen;
    pageface::add(fit.face, trial, text::next_code_point(text, q));
    if (p > from && !fit.fits(trial)) break;
    pen = trial;
    line.append(text.substr(p, q - p));
    p = q;
  }
  return p;
}

// One line from `pos` on; blanks are held back until a word follows them.
LineEnd next_line(const Fit& fit, std::string_view text, std::size_t& pos, std::string& line) {
  line.clear();
  pageface::Pen pen;
  std::string held;
  while (pos < text.size()) {
    const char b = text[pos];
    if (is_break(b)) {
      ++pos;
      return b == '*' ? LineEnd::Star : LineEnd::Break;
    }
    if (is_indent(b) || is_blank(b)) {
      if (is_indent(b)) {
        held += "    ";
      } else if (!line.empty()) {
        held += ' ';
      }
      ++pos;
      continue;
    }
    pageface::Pen trial = pen;
    pageface::add(fit.face, trial, held);
    const auto [end, fitted] = fit_word(fit, trial, text, pos);
    if (fitted) {
      line += held;
      line += text.substr(pos, end - pos);
      held.clear();
      pen = trial;
      pos = end;
      continue;
    }
    if (!line.empty()) return LineEnd::Wrap;  // the word starts the next line
    pos = cut_word(fit, held, text, pos, line);
    return LineEnd::Wrap;
  }
  return LineEnd::Text;
}

}  // namespace

std::vector<TextPage> layout_pages(const PageFont& font, std::string_view text, std::uint32_t width,
                                   std::uint64_t page_height, bool book) {
  const PageMetrics m = metrics(font);
  const Fit fit{*font.face, pageface::unit_scale(*font.face, font.size) * 64.0,
                std::int64_t{width} * 64};
  const auto height = static_cast<std::uint64_t>(m.height * 64.0F);
  const auto advance = static_cast<std::uint64_t>(m.line_advance * 64.0F);
  std::vector<TextPage> pages;
  std::size_t pos = 0;
  std::string line;
  while (pos < text.size()) {
    TextPage page;
    page.begin = pos;
    for (std::uint64_t k = 0;; ++k) {
      if (k > 0 && height + k * advance > page_height) break;
      const LineEnd end = next_line(fit, text, pos, line);
      page.lines.push_back(line);
      if (pos >= text.size() || (book && end == LineEnd::Star)) break;
    }
    page.end = pos;
    pages.push_back(std::move(page));
    if (!book) {
      while (pos < text.size() && text::is_space(text[pos])) ++pos;
    }
  }
  return pages;
}

std::uint32_t speech_width(float size) {
  return static_cast<std::uint32_t>(std::floor(size * 194.0F / 11.0F));
}

std::uint64_t speech_page_height(const PageFont& font) {
  const PageMetrics m = metrics(font);
  return static_cast<std::uint64_t>((m.height + 4.0F * m.line_advance) * 64.0F);
}

}  // namespace pagefont
