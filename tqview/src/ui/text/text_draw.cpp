/*
 * Draws the layer's barks, questions and toasts onto the overlay canvas. Each draw first remakes
 * speech-face pictures whose scale is out of date and places the barks, then walks the elements in
 * list order. Layout is worked out in interface pixels; only the final blit turns it into canvas
 * pixels, either by multiplying the position for a speech picture or by letting the text module
 * enlarge a game-font one. Drawing a question also rebuilds its reply rectangles, one per reply in
 * reply order, so they match what was last drawn.
 */
#include "tqview/src/ui/text/text_draw.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "tqrender/src/text.hpp"
#include "tqview/src/ui/text/page_font.hpp"
#include "tqview/src/ui/text/page_layout.hpp"
#include "tqview/src/ui/text/text_make.hpp"

namespace ui {

namespace {

constexpr std::int32_t kClassicRow = 160;
constexpr std::uint32_t kClassicFont = 6;
constexpr std::uint16_t kAvatar = 1;

const RgbaImage& shown(const UiQuestion& q, const ReplyPicture& r, std::size_t i) {
  return q.hover && q.hover_index == i ? r.highlighted : r.normal;
}

// A speech picture already has canvas resolution, so only its position is multiplied by the scale;
// a game-font picture is one pixel per interface pixel and is enlarged together with its position.
void draw_picture(Canvas& c, std::int32_t scale, const RgbaImage& p, bool speech, std::int32_t x,
                  std::int32_t y) {
  if (speech)
    text::draw_blended(c, p, x * scale, y * scale);
  else
    text::draw_scaled(c, scale, p, x, y);
}

void draw_bark(const UiBark& bark, Canvas& c, std::int32_t scale, const TextView& view) {
  const auto at = bark_anchor(bark, view);
  if (at) draw_picture(c, scale, bark.page.picture, bark.page.speech_font, at->x, at->y);
}

// Low on the screen, clear of the bottom edge.
std::int32_t low_y(const TextView& v, std::int32_t block_h) {
  // The smaller of two tops wins: in a view 200 high, a block of 40 starts at min(148, 125) = 125,
  // while one of 100 starts at min(88, 125) = 88 to keep its 12 pixels of margin. A block too tall
  // for the view starts at 0.
  return std::max(0, std::min(v.height - 12 - block_h, v.height * 5 / 8));
}

// Measures the whole block first, because the dimmed backdrop must be drawn before the replies
// that lie on it. Each row is one pixel taller than its picture.
void draw_numbered(UiQuestion& q, Canvas& c, std::int32_t scale, const TextView& v) {
  std::int32_t wb = 0;
  std::int32_t hb = 0;
  for (const ReplyPicture& r : q.numbered) {
    wb = std::max(wb, interface_size(r.normal.width, r.scale));
    hb += interface_size(r.normal.height, r.scale) + 1;
  }
  const std::int32_t x = (v.width - wb) / 2;
  std::int32_t y = low_y(v, hb);
  text::dim_rect(c, scale, {x - 6, y - 4, wb + 12, hb + 8});
  for (std::size_t i = 0; i < q.numbered.size(); ++i) {
    const ReplyPicture& r = q.numbered[i];
    const std::int32_t h = interface_size(r.normal.height, r.scale);
    if (r.speech_font)
      text::draw_blended(c, shown(q, r, i), x * scale, y * scale);
    else
      text::draw_outlined(c, scale, shown(q, r, i), x, y);
    // The rectangle takes the block's full width, not the reply's own, and includes the spacing
    // pixel, so the rows have no gaps between them.
    q.reply_rects.push_back({x, y, wb, h + 1});
    y += h + 1;
  }
}

// The bullet replies flow in rows no wider than the row limit.
struct Flow {
  std::vector<UiRect> places;  // relative to the block
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// The row limit and the line height: the game font's, or with the speech
// face its width's share of 160 and the first reply's height.
std::pair<std::int32_t, std::int32_t> row_and_line(const UiLayer& layer, const UiQuestion& q) {
  if (!layer.speech_font) {
    return {kClassicRow, static_cast<std::int32_t>(font::line_height(layer.fonts, kClassicFont))};
  }
  const auto width = static_cast<std::int32_t>(pagefont::speech_width(layer.speech_font->size));
  const std::int32_t line =
      q.bullets.empty() ? 0 : interface_size(q.bullets[0].normal.height, q.bullets[0].scale);
  // At a speech width of 194 the limit is exactly 160; at 388 it is 320. The multiplication comes
  // first so that the integer division loses less.
  return {width * kClassicRow / 194, line};
}

Flow flow(const UiLayer& layer, const UiQuestion& q) {
  const auto [row, line] = row_and_line(layer, q);
  Flow f;
  std::int32_t rx = 0;
  std::int32_t ry = 0;
  for (const ReplyPicture& r : q.bullets) {
    const std::int32_t w = interface_size(r.normal.width, r.scale);
    const std::int32_t h = interface_size(r.normal.height, r.scale);
    // The test on rx keeps a reply wider than the limit on the row it starts, instead of leaving
    // an empty row before it.
    if (rx > 0 && rx + w > row) {
      rx = 0;
      ry += line;
    }
    f.places.push_back({rx, ry, w, h});
    f.w = std::max(f.w, rx + w);
    f.h = ry + h;
    rx += w + 4;
  }
  return f;
}

// Centres the block over the avatar, with its bottom on the anchor's top: an anchor at x 150, 20
// wide, puts a block 100 wide at 150 + 10 - 50 = 110. When that would pass the top of the view,
// the block goes 4 pixels below the anchor. Without an anchor it sits low in the middle.
UiPoint classic_place(const Flow& f, const TextView& v) {
  std::int32_t x = (v.width - f.w) / 2;
  std::int32_t y = low_y(v, f.h);
  if (const auto a = item_anchor(v, kAvatar)) {
    x = a->x + a->w / 2 - f.w / 2;
    y = a->y - f.h;
    if (y < 0) y = a->y + a->h + 4;
  }
  // The outer max wins, so a block larger than the view starts at 2 and runs over the right or
  // bottom edge.
  x = std::max(2, std::min(v.width - 2 - f.w, x));
  y = std::max(2, std::min(v.height - 2 - f.h, y));
  return {x, y};
}

void draw_classic(const UiLayer& layer, UiQuestion& q, Canvas& c, std::int32_t scale,
                  const TextView& v) {
  const Flow f = flow(layer, q);
  const UiPoint at = classic_place(f, v);
  for (std::size_t i = 0; i < q.bullets.size(); ++i) {
    const UiRect r{at.x + f.places[i].x, at.y + f.places[i].y, f.places[i].w, f.places[i].h};
    draw_picture(c, scale, shown(q, q.bullets[i], i), q.bullets[i].speech_font, r.x, r.y);
    q.reply_rects.push_back(r);
  }
}

void draw_toast(const UiToast& t, Canvas& c, std::int32_t scale, std::int32_t width) {
  const auto w = static_cast<std::int32_t>(t.picture.width);
  const auto h = static_cast<std::int32_t>(t.picture.height);
  const std::int32_t x = (width - w) / 2;
  text::dim_rect(c, scale, {x - 6, 6, w + 12, h + 8});
  text::draw_outlined(c, scale, t.picture, x, 10);
}

// Redraws from the kept lines and colours, which is why a speech-face reply must carry them; both
// pictures change together, so one scale value describes the two.
void redraw_reply(ReplyPicture& r, const PageFont& font, std::int32_t scale) {
  if (!r.speech_font || r.scale == scale) return;
  r.normal = speech_picture(font, r.lines, scale, r.colour);
  r.highlighted = speech_picture(font, r.lines, scale, r.highlight_colour);
  r.scale = scale;
}

// Speech-face pictures are made at the screen's scale, so a new interface
// scale draws them again; the game fonts' pictures are enlarged as they are
// drawn instead.
void rescale_speech(UiLayer& layer, std::int32_t scale) {
  if (!layer.speech_font || scale <= 0) return;
  const PageFont& font = *layer.speech_font;
  for (UiElement& e : layer.elements) {
    if (auto* bark = std::get_if<UiBark>(&e.body)) {
      BarkPage& page = bark->page;
      if (!page.speech_font || page.scale == scale) continue;
      page.picture = speech_picture(font, page.lines, scale, page.colour);
      page.scale = scale;
    } else if (auto* q = std::get_if<UiQuestion>(&e.body)) {
      for (ReplyPicture& r : q->numbered) redraw_reply(r, font, scale);
      for (ReplyPicture& r : q->bullets) redraw_reply(r, font, scale);
    }
  }
}

}  // namespace

void draw(UiLayer& layer, Canvas& canvas, std::int32_t scale, const TextView& view) {
  // This comes first so that the placing and measuring below work with pictures of the current
  // scale.
  rescale_speech(layer, scale);
  place_barks(layer, view);
  for (UiElement& e : layer.elements) {
    if (const auto* bark = std::get_if<UiBark>(&e.body)) {
      draw_bark(*bark, canvas, scale, view);
    } else if (auto* q = std::get_if<UiQuestion>(&e.body)) {
      // The drawing functions only append, so rectangles of the previous draw would otherwise pile
      // up and shift the reply indices.
      q->reply_rects.clear();
      if (layer.classic_replies)
        draw_classic(layer, *q, canvas, scale, view);
      else
        draw_numbered(*q, canvas, scale, view);
    } else if (const auto* t = std::get_if<UiToast>(&e.body)) {
      draw_toast(*t, canvas, scale, view.width);
    }
  }
}

void draw_messages(const UiLayer& layer, Canvas& canvas, std::int32_t scale, std::int32_t width) {
  for (const UiElement& e : layer.elements) {
    if (const auto* t = std::get_if<UiToast>(&e.body)) draw_toast(*t, canvas, scale, width);
  }
}

}  // namespace ui
