/*
 * Turns script events into text elements: barks cut into timed pages, questions with both styles
 * of reply picture, and readables with their gump layout. Control enters at take_event, which
 * checks the room, has make_text build the element and record its size, and appends it only if it
 * fits. Two ways of setting text run side by side: the game fonts through cut_pages and draw_line,
 * and the page faces through the page layout. Speech-face pictures start at scale 1 and keep their
 * lines and colours for redrawing, while book pages keep lines alone.
 */
#include "tqview/src/ui/text/text_make.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tqdata/src/shape.hpp"
#include "tqview/src/ui/text/page_layout.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace ui {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// A view into the bytes, not a copy: the event that owns them must outlive every use of the
// result.
std::string_view as_text(const Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The range from tab to carriage return covers codes 9 to 13.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_start(std::string_view t) {
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  return t;
}

// A failed rendering becomes an empty picture, so one bad font or line does not stop the element
// from being made.
RgbaImage or_empty(DataResult<RgbaImage> picture) {
  return picture ? std::move(*picture) : RgbaImage{};
}

RgbaImage draw_line(const UiLayer& layer, std::uint32_t font_number,
                    const std::vector<std::string>& lines, const Palette& palette,
                    std::uint32_t width, bool centre) {
  return or_empty(font::render_paragraph(layer.fonts, font_number, lines, palette, width, centre));
}

// Cuts the text into pages of the font's layout in the box; at least one
// page, each taking at least one whole character. A text longer than
// kMaxPages pages is cut there: each page is a picture, and a script's
// text of megabytes would otherwise ask for gigabytes of them.
template <class OnPage>
void cut_pages(const UiLayer& layer, std::uint32_t font_number, std::string_view text,
               std::uint32_t w, std::uint32_t h, bool skip_tabs, OnPage on_page) {
  std::string_view rest = text;
  std::size_t pages = 0;
  // The body runs before the test, so an empty text still yields one page; make_bark depends on
  // this when it takes the first page.
  do {
    if (++pages > kMaxPages) return;
    FontLayout lay = font::layout(layer.fonts, font_number, rest, w, h, skip_tabs);
    // Taking at least one byte guarantees progress when the layout fits nothing, and the outer min
    // keeps an empty text at 0. The loop below then completes a UTF-8 character: stopping after
    // the first byte of a two-byte letter, it moves on past the continuation byte.
    std::size_t take = std::min(std::max<std::size_t>(lay.next, 1), rest.size());
    while (take < rest.size() && (static_cast<unsigned char>(rest[take]) & 0xC0) == 0x80) ++take;
    on_page(rest.substr(0, take), std::move(lay.lines));
    rest = trim_start(rest.substr(take));
  } while (!rest.empty());
}

// None means that there is no recorded speech to match; zero, negative and NaN lengths count as 0
// ms.
std::optional<std::uint64_t> speech_millis(std::optional<float> seconds) {
  if (!seconds) return std::nullopt;
  const double ms = static_cast<double>(*seconds) * 1000.0;
  if (!(ms > 0.0)) return 0;
  // This is the largest double below 2 to the power 64; from here on the result saturates, since
  // converting a value that does not fit the integer is undefined.
  if (ms >= 18446744073709549568.0) return kMaxU64;
  return static_cast<std::uint64_t>(ms);
}

// The pages in the speech face, five lines of the text size's width each,
// drawn at scale 1 in the colour of the speaker's game font.
void speech_pages(const UiLayer& layer, std::uint32_t f, std::string_view text,
                  const Palette& palette, std::vector<BarkPage>& pages,
                  std::vector<std::uint64_t>& sizes) {
  const PageFont& font = *layer.speech_font;
  const std::uint32_t colour = font_colour(layer, f, palette);
  auto laid = pagefont::layout_pages(font, text, pagefont::speech_width(font.size),
                                     pagefont::speech_page_height(font), false);
  if (laid.size() > kMaxPages) laid.resize(kMaxPages);
  // An empty text still needs one page, because make_bark takes the front of the list
  // unconditionally.
  if (laid.empty()) laid.emplace_back();
  for (TextPage& page : laid) {
    BarkPage p;
    p.lines = std::move(page.lines);
    p.picture = speech_picture(font, p.lines, 1, colour);
    p.speech_font = true;
    p.colour = colour;
    pages.push_back(std::move(p));
    // One size is added per page, in step with the pages; it counts the page's bytes without
    // surrounding spaces and later sets its time.
    sizes.push_back(trim(text.substr(page.begin, page.end - page.begin)).size());
  }
}

UiElement make_bark(const UiLayer& layer, GameEvent::Bark b, const Palette& palette,
                    std::optional<float> speech) {
  const std::uint32_t f = speaker_font(b.speaker);
  const std::string_view text = trim(as_text(b.text));
  std::vector<BarkPage> pages;
  std::vector<std::uint64_t> sizes;
  if (layer.speech_font) {
    speech_pages(layer, f, text, palette, pages, sizes);
  } else {
    cut_pages(layer, f, text, kBarkWidth, kBarkHeight, false,
              [&](std::string_view page, std::vector<std::string> lines) {
                BarkPage p;
                p.picture = draw_line(layer, f, lines, palette, 0, false);
                pages.push_back(std::move(p));
                sizes.push_back(trim(page).size());
              });
  }
  const auto speech_ms = speech_millis(speech);
  // Times can only be set once all pages exist, because the last page is treated differently when
  // there is speech.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const bool last = i + 1 == pages.size();
    pages[i].time =
        from_millis(page_millis(sizes[i], layer.classic_replies, speech_ms, text.size(), last));
  }
  UiBark bark;
  bark.speaker = b.speaker;
  bark.pid = b.pid;
  // The first page is shown at once and the rest wait in the queue in reading order.
  bark.page = std::move(pages.front());
  bark.queue.assign(std::make_move_iterator(pages.begin() + 1),
                    std::make_move_iterator(pages.end()));
  return UiElement{std::move(bark)};
}

}  // namespace

namespace {

constexpr std::uint32_t kNumberFont = 0;
constexpr std::uint32_t kNumberHighlight = 8;
constexpr std::uint32_t kBulletFont = 6;
constexpr std::uint32_t kBulletHighlight = 5;

// Draws the same text twice, in the normal and the highlight font or colour, so hovering only has
// to choose between finished pictures.
ReplyPicture reply_picture(const UiLayer& layer, const std::string& text, std::uint32_t normal,
                           std::uint32_t highlighted, const Palette& palette, bool plain) {
  ReplyPicture r;
  r.normal = layout_reply(layer, normal, text, palette, plain);
  r.highlighted = layout_reply(layer, highlighted, text, palette, plain);
  if (layer.speech_font) {
    // Kept so that the pictures can be drawn again at a new interface scale.
    r.speech_font = true;
    r.lines = reply_lines(*layer.speech_font, text);
    r.colour = font_colour(layer, normal, palette);
    r.highlight_colour = font_colour(layer, highlighted, palette);
  }
  return r;
}

// None once its pictures pass `room` bytes: each reply is a line of any
// length drawn four times, so a question is given up as soon as it is too
// large rather than drawn whole first.
std::optional<UiElement> make_question(const UiLayer& layer, GameEvent::Ask ask,
                                       const Palette& palette, std::uint64_t room) {
  UiQuestion q;
  q.pid = ask.pid;
  // The game fonts have no bullet; "@" stands in for it there.
  const std::string bullet = layer.speech_font ? "\u2022" : "@";
  // Surplus answers are dropped before anything is drawn, so the replies and both picture lists
  // have the same length and share one index.
  ask.answers.resize(std::min(ask.answers.size(), kMaxReplies));
  std::uint64_t made = 0;
  for (std::size_t i = 0; i < ask.answers.size(); ++i) {
    const std::string reply(trim(as_text(ask.answers[i])));
    // Numbers start at 1 for the player, while the reply index starts at 0.
    const std::string numbered = std::to_string(i + 1) + ". " + reply;
    q.numbered.push_back(
        reply_picture(layer, numbered, kNumberFont, kNumberHighlight, palette, false));
    q.bullets.push_back(
        reply_picture(layer, bullet + " " + reply, kBulletFont, kBulletHighlight, palette, true));
    made += ask.answers[i].size() + reply_bytes(q.numbered.back()) + reply_bytes(q.bullets.back());
    // Checked after each reply, so at most one reply is drawn beyond the room.
    if (made > room) return std::nullopt;
  }
  // The answers are kept as they came; only the pictures show them trimmed.
  q.replies = std::move(ask.answers);
  return UiElement{std::move(q)};
}

// What each kind of readable is made of.
struct ReadableForm {
  std::uint32_t font = 0;
  std::uint16_t gump = 0;
  std::uint32_t box_w = 0;
  std::uint32_t box_h = 0;
  std::vector<UiPoint> origins;
  std::vector<UiPoint> corners;
};

// Books and scrolls are set in this game font when the layer has no book
// face.
constexpr std::uint32_t kBookFallbackFont = 1;

// Books have two page origins and two corners, a scroll one origin and no corners. Graves and
// plaques leave the gump, box and origins empty, because sign_pages and the event supply them.
ReadableForm form_of(ReadableKind kind) {
  switch (kind) {
    case ReadableKind::Book:
      return {kBookFallbackFont, 6, 123, 126, {{9, 5}, {150, 5}}, {{6, 140}, {278, 140}}};
    case ReadableKind::Scroll: return {kBookFallbackFont, 19, 204, 115, {{22, 29}}, {}};
    case ReadableKind::Grave: return {11, 0, 0, 0, {}, {}};
    case ReadableKind::Plaque: return {10, 0, 0, 0, {}, {}};
  }
  return {};
}

std::pair<std::int32_t, std::int32_t> gump_size(const MenuArt* art, std::uint16_t shape) {
  if (!art) return {200, 120};
  const auto sizes = shape::frame_sizes(art->gumps, shape);
  if (sizes.empty()) return {0, 0};
  return {static_cast<std::int32_t>(std::min<std::uint32_t>(sizes[0].width, 1u << 20)),
          static_cast<std::int32_t>(std::min<std::uint32_t>(sizes[0].height, 1u << 20))};
}

// A grave or plaque: the whole text centred on the gump.
void sign_pages(const UiLayer& layer, UiReadable& r, std::uint32_t f, std::string_view text,
                const Palette& palette, const MenuArt* art) {
  const auto [gw, gh] = gump_size(art, r.gump_shape);
  // Leaves 16 pixels of the gump's width free: 200 gives 184. Gumps of 32 or less get a fixed 16,
  // so the subtraction never produces a tiny or negative width.
  const std::uint32_t width = gw > 32 ? static_cast<std::uint32_t>(gw - 16) : 16;
  std::vector<std::string> lines;
  // The pieces are joined again into one list of lines, so a sign has a single picture however the
  // text was cut.
  cut_pages(layer, f, text, width, 0, true, [&](std::string_view, std::vector<std::string> l) {
    lines.insert(lines.end(), std::make_move_iterator(l.begin()), std::make_move_iterator(l.end()));
  });
  RgbaImage picture = draw_line(layer, f, lines, palette, width, true);
  r.box_w = width;
  r.box_h = picture.height;
  // The origin is relative to the gump and may be negative: a picture 150 wide on a gump of 200
  // starts at 25, one of 220 at -10.
  r.origins = {{(gw - static_cast<std::int32_t>(picture.width)) / 2,
                (gh - static_cast<std::int32_t>(picture.height)) / 2}};
  r.pictures.push_back(std::move(picture));
}

// A book's or scroll's pages in the book face, in book mode ("*" ends a
// page); their pictures are made when first drawn, at the screen's scale.
void book_pages(const PageFont& font, UiReadable& r, std::string_view text) {
  auto pages = pagefont::layout_pages(font, text, r.box_w, std::uint64_t{r.box_h} * 64, true);
  if (pages.size() > kMaxPages) pages.resize(kMaxPages);
  for (TextPage& page : pages) r.page_lines.push_back(std::move(page.lines));
  r.game_font = false;
}

UiElement make_readable(const UiLayer& layer, GameEvent::Readable e, const Palette& palette,
                        const MenuArt* art) {
  UiReadable r;
  // Styles above 3 are taken as 3, so the cast stays within the four kinds that form_of handles.
  r.kind = static_cast<ReadableKind>(std::min<std::uint8_t>(e.style, 3));
  r.pid = e.pid;
  r.game_font = true;
  ReadableForm form = form_of(r.kind);
  const std::string_view text = as_text(e.text);
  if (r.kind == ReadableKind::Grave || r.kind == ReadableKind::Plaque) {
    // A sign's gump comes from the event, whereas books and scrolls have a fixed one from their
    // form.
    r.gump_shape = e.gump_shape;
    sign_pages(layer, r, form.font, text, palette, art);
  } else {
    r.gump_shape = form.gump;
    r.box_w = form.box_w;
    r.box_h = form.box_h;
    r.origins = std::move(form.origins);
    r.corners = std::move(form.corners);
    if (layer.book_font) {
      book_pages(*layer.book_font, r, text);
    } else {
      // Without the book face the pages are drawn right away in the game font, and game_font stays
      // true.
      cut_pages(layer, form.font, trim(text), form.box_w, form.box_h, true,
                [&](std::string_view, std::vector<std::string> lines) {
                  r.pictures.push_back(draw_line(layer, form.font, lines, palette, 0, false));
                });
    }
  }
  return UiElement{std::move(r)};
}

}  // namespace

// Other speakers below 257 share three fonts by remainder: 3 gets font 0, 4 gets font 5 and 5 gets
// font 7.
std::uint32_t speaker_font(std::uint16_t speaker) {
  constexpr std::array<std::uint32_t, 3> kNpcFonts{0, 5, 7};
  if (speaker == kAvatar || speaker == events::kNoSpeaker) return 6;
  if (speaker >= 257) return 8;
  return kNpcFonts[speaker % 3];
}

// The time grows with the page: 100 bytes give 4500 ms in classic mode and otherwise 7000, from 70
// ms a byte up to 8000. Speech can only lengthen it, by the page's share of the recording: 50 of
// 200 bytes with 40,000 ms gives 10,000, and 10,300 on the last page.
std::uint64_t page_millis(std::uint64_t page_bytes, bool classic,
                          std::optional<std::uint64_t> speech_ms, std::uint64_t text_bytes,
                          bool last) {
  // Limits the length so that neither 70 * l nor 16 * l + 2900 can overflow.
  const std::uint64_t l = std::min<std::uint64_t>(page_bytes, kMaxU64 / 70);
  std::uint64_t ms = 16 * l + 2900;
  if (!classic) ms = std::max(ms, std::min<std::uint64_t>(70 * l, 8000));
  if (!speech_ms) return ms;
  // The product is formed in 128 bits because two 64-bit factors can exceed 64; the divisor is at
  // least 1, so an empty text does not divide by zero.
  const unsigned __int128 share = static_cast<unsigned __int128>(page_bytes) * *speech_ms /
                                  std::max<std::uint64_t>(text_bytes, 1);
  ms = std::max<std::uint64_t>(ms, share > kMaxU64 ? kMaxU64 : static_cast<std::uint64_t>(share));
  if (last) ms = ms > kMaxU64 - 300 ? kMaxU64 : ms + 300;
  return ms;
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Events of other kinds give none, as does a question that outgrows the room. The size is recorded
// once here, and kept_bytes later relies on it.
std::optional<UiElement> make_text(const UiLayer& layer, GameEvent e, const Palette& palette,
                                   std::optional<float> speech, const MenuArt* art,
                                   std::uint64_t room) {
  std::optional<UiElement> made;
  if (auto* bark = std::get_if<GameEvent::Bark>(&e.body)) {
    made = make_bark(layer, std::move(*bark), palette, speech);
  } else if (auto* ask = std::get_if<GameEvent::Ask>(&e.body)) {
    made = make_question(layer, std::move(*ask), palette, room);
  } else if (auto* readable = std::get_if<GameEvent::Readable>(&e.body)) {
    made = make_readable(layer, std::move(*readable), palette, art);
  }
  if (made) made->bytes = element_bytes(*made);
  return made;
}

// The element count is checked before any drawing. The room is passed on so that a question can
// stop early; barks and readables are measured only once made, which is why the size is compared
// again before the element is appended.
bool take_event(UiLayer& layer, GameEvent e, const Palette& palette, std::optional<float> speech,
                const MenuArt* art) {
  if (layer.elements.size() >= kMaxTextElements) return false;
  const std::uint64_t kept = kept_bytes(layer);
  const std::uint64_t room = kept < layer.byte_budget ? layer.byte_budget - kept : 0;
  std::optional<UiElement> made = make_text(layer, std::move(e), palette, speech, art, room);
  if (!made || made->bytes > room) return false;
  layer.elements.push_back(std::move(*made));
  return true;
}

// Draws a few sample letters and picks their most frequent colour, leaving out transparent and
// pure black pixels. With no pixel left to count, the result is white.
std::uint32_t font_colour(const UiLayer& layer, std::uint32_t font_number, const Palette& palette) {
  const RgbaImage sample = draw_line(layer, font_number, {"MWHOEA"}, palette, 0, false);
  std::map<std::uint32_t, std::uint64_t> counts;
  for (std::size_t i = 0; i + 3 < sample.pixels.size(); i += 4) {
    const auto* p = &sample.pixels[i];
    const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    if (p[3] != 0 && rgb != 0) ++counts[rgb];
  }
  std::uint32_t best = 0xFFFFFF;
  std::uint64_t best_count = 0;
  // Ascending colours: on equal counts the greater red, green, blue wins.
  for (const auto& [rgb, n] : counts) {
    if (n >= best_count) {
      best = rgb;
      best_count = n;
    }
  }
  return best;
}

// With the speech face the font number only selects the colour and plain has no effect; in the
// game fonts plain chooses between the simple and the styled rendering.
RgbaImage layout_reply(const UiLayer& layer, std::uint32_t font_number, std::string_view text,
                       const Palette& palette, bool plain) {
  if (layer.speech_font) {
    return speech_picture(*layer.speech_font, reply_lines(*layer.speech_font, text), 1,
                          font_colour(layer, font_number, palette));
  }
  const std::vector<std::string> lines{std::string(text)};
  if (plain) return draw_line(layer, font_number, lines, palette, 0, false);
  return or_empty(font::render_text_styled(layer.fonts, font_number, lines, palette, std::nullopt));
}

// The height is unlimited and the lines of whatever pages come back are joined, so the reply ends
// up as one list of lines.
std::vector<std::string> reply_lines(const PageFont& font, std::string_view text) {
  std::vector<std::string> lines;
  for (TextPage& page :
       pagefont::layout_pages(font, text, 0, std::numeric_limits<std::uint64_t>::max(), false)) {
    lines.insert(lines.end(), std::make_move_iterator(page.lines.begin()),
                 std::make_move_iterator(page.lines.end()));
  }
  return lines;
}

// Callers pass red in the high byte and the order is swapped here: 0xFF8000 becomes 0x0080FF.
// Green stays in the middle, so only red and blue change places.
RgbaImage speech_picture(const PageFont& font, const std::vector<std::string>& lines,
                         std::int32_t scale, std::uint32_t rgb) {
  // The page font takes its colours as R | G << 8 | B << 16.
  const std::uint32_t colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return pagefont::render_outlined(font, lines, scale, colour);
}

}  // namespace ui
