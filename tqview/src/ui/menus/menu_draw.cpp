/*
 * Paints the open menu and in the same pass rebuilds MenuState::buttons, the list that clicks and
 * highlights are tested against. draw dims the canvas, empties the list and passes a Pen to the
 * quit box or to the book, whose contents depend on the menu's kind. The rectangle returned for a
 * drawn shape becomes its button, except for slots, which have a fixed size. area takes its
 * positions from book_origin and quit_box just as the drawing does, so a change to the layout
 * there reaches both.
 */
#include "tqview/src/ui/menus/menu_draw.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tqrender/src/text.hpp"
#include "tqview/src/ui/windows/art.hpp"

namespace menu {

namespace {

using BK = MenuButtonKind;

constexpr std::uint32_t kLabelFont = 4;
constexpr std::uint32_t kTitleFont = 6;
constexpr std::uint8_t kMarked[3] = {170, 30, 30};

// The shapes of the menus' gump art.
constexpr std::uint32_t kQuitFrame = 17;
constexpr std::uint32_t kQuitText = 18;
constexpr std::uint32_t kMainPicture = 32;
constexpr std::uint32_t kPageCorners = 34;
constexpr std::uint32_t kBook = 35;
constexpr std::uint32_t kSlotNumbers = 36;
constexpr std::uint32_t kEntries = 37;
constexpr std::uint32_t kSlotFrame = 46;
constexpr std::uint32_t kQuitButton = 47;
constexpr std::uint32_t kBackButton = 50;

// What the helpers share during one pass. It holds references, so it must not outlive the draw
// call that makes it.
struct Pen {
  MenuState& m;
  Canvas& canvas;
  MenuArt& art;
  std::int32_t width = 0;
  std::int32_t height = 0;

  ScreenRect shape(std::uint32_t s, std::uint32_t frame, std::int32_t x, std::int32_t y) {
    return art::draw_shape(art, canvas, s, frame, x, y, 1, false);
  }
  void button(const ScreenRect& r, BK kind, std::int32_t argument) {
    m.buttons.push_back({r.x, r.y, r.w, r.h, kind, argument});
  }
  // The quit box lists one yes and one back button, so their kind is enough; other kinds are told
  // apart by argument.
  bool lit(BK kind, std::int32_t argument) const {
    if (!m.highlight || m.highlight->kind != kind) return false;
    return kind == BK::QuitYes || kind == BK::Back || m.highlight->argument == argument;
  }
};

// Missing art counts as no width, and the layout goes on without it.
std::int32_t frame_width(const MenuArt& art, std::uint32_t shape) {
  const auto size = art::frame_size(art, shape, 0);
  return size ? static_cast<std::int32_t>(size->width) : 0;
}

ScreenRect frame_at(const MenuArt& art, std::uint32_t shape, std::int32_t x, std::int32_t y) {
  const auto size = art::frame_size(art, shape, 0);
  if (!size) return {x, y, 0, 0};
  return {x, y, static_cast<std::int32_t>(size->width), static_cast<std::int32_t>(size->height)};
}

// The quit box centred.
ScreenRect quit_box(const MenuArt& art, std::int32_t width, std::int32_t height) {
  const ScreenRect r = frame_at(art, kQuitFrame, 0, 0);
  return {(width - r.w) / 2, (height - r.h) / 2, r.w, r.h};
}

void recolour(RgbaImage& picture) {
  for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
    // Fully transparent pixels are skipped, and the others keep their alpha, so the letters'
    // shapes do not change.
    if (picture.pixels[i + 3] == 0) continue;
    std::copy(std::begin(kMarked), std::end(kMarked), picture.pixels.begin() + i);
  }
}

// A rendered text's picture; an empty one when the text cannot be made.
RgbaImage text_picture(const MenuState& m, std::uint32_t font, const std::string& text,
                       bool centred) {
  auto made = centred ? font::render_lines(m.fonts, font, {text}, m.colours, std::nullopt, true)
                      : font::render_text_styled(m.fonts, font, {text}, m.colours, std::nullopt);
  return made ? std::move(*made) : RgbaImage{};
}

void put_text(Pen& p, const RgbaImage& picture, std::int32_t x, std::int32_t y) {
  // A text that could not be rendered arrives as an empty picture and is passed over.
  if (picture.width == 0) return;
  text::draw_scaled(p.canvas, p.art.scale, picture, x, y);
}

void draw_quit(Pen& p) {
  const auto [a, b, w, h] = quit_box(p.art, p.width, p.height);
  p.shape(kQuitFrame, 0, a, b);
  p.shape(kQuitText, 0, a + (w - frame_width(p.art, kQuitText)) / 2, b + 5);
  // Frame 1 is drawn for a highlighted button and frame 0 otherwise.
  const auto yes = p.shape(kQuitButton, p.lit(BK::QuitYes, 0) ? 1 : 0, a + 18, b + 41);
  // Placed from the right edge, so its 18 pixel margin matches the yes button's on the left,
  // whatever the width of the art.
  const std::int32_t back_x = a + w - frame_width(p.art, kBackButton) - 18;
  const auto no = p.shape(kBackButton, p.lit(BK::Back, 0) ? 1 : 0, back_x, b + 41);
  p.button(yes, BK::QuitYes, 0);
  p.button(no, BK::Back, 0);
}

void draw_main(Pen& p, std::int32_t a, std::int32_t t) {
  p.shape(kMainPicture, 0, a + 45, t - 1);
  if (!p.m.avatar_name.empty()) {
    const RgbaImage name = text_picture(p.m, kTitleFont, p.m.avatar_name, false);
    // Centred on a column of 99 pixels: a name 59 wide starts (99 - 59) / 2 = 20 pixels into it.
    put_text(p, name, a + 45 + (99 - static_cast<std::int32_t>(name.width)) / 2, t + 106);
  }
  // Without the extras, rows 6 and 7 are neither drawn nor listed, so they cannot be clicked.
  const std::int32_t entries = p.m.extras ? 8 : 6;
  for (std::int32_t i = 0; i < entries; ++i) {
    // Each entry has a plain frame followed by its highlighted one: entry 3 uses frame 6 or 7.
    const auto frame = static_cast<std::uint32_t>(2 * i + (p.lit(BK::Entry, i) ? 1 : 0));
    p.button(p.shape(kEntries, frame, a + 170, t + 7 + 14 * i), BK::Entry, i);
  }
}

bool choosable(const MenuState& m, std::int32_t s) {
  // Follows the same rule as choose_slot, so that a slot which would ignore a click is not marked
  // as if it could be chosen.
  if (m.kind == MenuKind::SaveDiary) return s != 0;
  return m.slots[static_cast<std::size_t>(s)].present;
}

void draw_slot(Pen& p, std::int32_t s, std::int32_t x, std::int32_t y) {
  const MenuState& m = p.m;
  const auto numbers_at = p.shape(kSlotFrame, static_cast<std::uint32_t>(m.diary_frame), x, y);
  p.shape(kSlotNumbers, static_cast<std::uint32_t>(s), x + numbers_at.w + 2, y);
  // Only the slot being edited shows the typed text in place of its stored label, with a dash to
  // mark where typing goes on.
  const bool editing = m.text_entry && m.editing_slot == s;
  const std::string label =
      editing ? *m.text_entry + "-" : m.slots[static_cast<std::size_t>(s)].label;
  if (!label.empty()) {
    RgbaImage picture = text_picture(m, kLabelFont, label, true);
    // The slot being typed into stays marked wherever the highlight is.
    if (editing || (choosable(m, s) && p.lit(BK::Slot, s))) recolour(picture);
    put_text(p, picture, x, y + (s == 0 ? 22 : 15));
  }
  // A fixed size, not that of the label, lets an unused slot with no text be chosen too.
  p.button({x, y, 105, 38}, BK::Slot, s);
}

void draw_diary(Pen& p, std::int32_t a, std::int32_t t) {
  for (std::int32_t j = 0; j < 6; ++j) {
    // Six slots to a page, three down each column. On page 1, j = 4 is slot 6 + 4 = 10, drawn in
    // the right column at t - 1 + 40 * 1 = t + 39.
    const auto s = static_cast<std::int32_t>(6 * (p.m.page % 2)) + j;
    draw_slot(p, s, j < 3 ? a + 50 : a + 170, t - 1 + 40 * (j % 3));
  }
  // The corners go first in the list: they win over a slot they overlap.
  const auto back = p.shape(kPageCorners, 0, a + 38, t - 8);
  const auto ahead = p.shape(kPageCorners, 1, a + 249, t - 8);
  p.m.buttons.insert(p.m.buttons.begin(), {{back.x, back.y, back.w, back.h, BK::PageTurn, -1},
                                           {ahead.x, ahead.y, ahead.w, ahead.h, BK::PageTurn, 1}});
}

// Adds no buttons, so the list stays empty and the pointer has nothing to choose while a name is
// typed.
void draw_name_entry(Pen& p, std::int32_t a, std::int32_t t) {
  p.shape(kMainPicture, 0, a + 45, t + 16);
  const RgbaImage ask = text_picture(p.m, kTitleFont, "Give thy name:", false);
  put_text(p, ask, a + 166, t + 3);
  const std::string typed = p.m.text_entry.value_or("") + "-";
  const RgbaImage entry = text_picture(p.m, kTitleFont, typed, false);
  // The typed name sits below the question by the height of its picture, which is 0 if the
  // question could not be rendered.
  put_text(p, entry, a + 166, t + 5 + static_cast<std::int32_t>(ask.height));
}

// The book's block centred: its left edge and its text's top.
std::pair<std::int32_t, std::int32_t> book_origin(std::int32_t width, std::int32_t height) {
  // The book's art starts 11 pixels above this top, so 11 is the least that keeps it on the
  // screen. A height of 200 gives (200 - 158) / 2 = 21, while 160 gives 1 and is raised to 11.
  return {(width - 307) / 2, std::max((height - 158) / 2, 11)};
}

ScreenRect joined(const ScreenRect& r, const ScreenRect& q) {
  // An empty rectangle must not count, or its corner would stretch the result towards a place
  // where nothing is drawn.
  if (r.w <= 0 || r.h <= 0) return q;
  if (q.w <= 0 || q.h <= 0) return r;
  const std::int32_t x = std::min(r.x, q.x);
  const std::int32_t y = std::min(r.y, q.y);
  return {x, y, std::max(r.x + r.w, q.x + q.w) - x, std::max(r.y + r.h, q.y + q.h) - y};
}

void draw_book(Pen& p, MenuKind kind) {
  const auto [a, t] = book_origin(p.width, p.height);
  p.shape(kBook, 0, a + 4, t - 11);
  switch (kind) {
    case MenuKind::Main: return draw_main(p, a, t);
    case MenuKind::LoadDiary:
    case MenuKind::SaveDiary: return draw_diary(p, a, t);
    case MenuKind::NameEntry: return draw_name_entry(p, a, t);
    default: return;
  }
}

}  // namespace

ScreenRect area(const MenuState& m, const MenuArt& art, std::int32_t width, std::int32_t height) {
  if (m.kind == MenuKind::Closed) return {};
  ScreenRect r;
  // The book is included for the quit box only when it was opened from the main menu, which is
  // when draw paints it behind.
  if (m.kind != MenuKind::Quit || m.from_main_menu) {
    const auto [a, t] = book_origin(width, height);
    r = joined({a, t, 307, 158}, frame_at(art, kBook, a + 4, t - 11));
  }
  return m.kind == MenuKind::Quit ? joined(r, quit_box(art, width, height)) : r;
}

void draw(MenuState& m, Canvas& canvas, MenuArt& art, std::int32_t width, std::int32_t height) {
  // The old button list stays in place here; select ignores it while the menu is closed.
  if (m.kind == MenuKind::Closed) return;
  Pen p{m, canvas, art, width, height};
  text::dim_rect(canvas, art.scale, {0, 0, width, height});
  m.buttons.clear();
  if (m.kind == MenuKind::Quit) {
    if (m.from_main_menu) {
      draw_book(p, MenuKind::Main);
      // The main menu is only a backdrop here. Its entries have to go, or a click beside the quit
      // box would still choose them.
      m.buttons.clear();
    }
    return draw_quit(p);
  }
  draw_book(p, m.kind);
}

}  // namespace menu
