/*
 * Applies the menus' rules to a MenuState and hands back a MenuAction for whatever reaches beyond
 * that record. A click goes through button_at and select to choose_slot, choose_entry or
 * back_rule, which either change the state, often through open, or return an action. The button
 * list searched here is the one the last drawing left behind, so clicks and highlights follow what
 * was on screen. back_to_menu and end_credits work on the whole App instead.
 */
#include "tqview/src/ui/menus/menu.hpp"

#include <algorithm>
#include <string_view>

#include "tqview/src/audio/music.hpp"
#include "tqview/src/ui/menus/held_input.hpp"
#include "tqview/src/ui/menus/menu_diary.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace menu {

namespace {

using BK = MenuButtonKind;

constexpr std::string_view kMenuArtMissing = "The menu art (STATIC/TQGUMPS.FLX) is missing.";

bool in_diary(const MenuState& m) {
  return m.kind == MenuKind::LoadDiary || m.kind == MenuKind::SaveDiary;
}

// The right and bottom edges are outside, so touching buttons share no point and one without width
// or height is never hit.
bool holds(const MenuButton& b, std::int32_t x, std::int32_t y) {
  return b.x <= x && x < b.x + b.w && b.y <= y && y < b.y + b.h;
}

// The result points into m.buttons and is good only until that list is rebuilt.
const MenuButton* button_at(const MenuState& m, std::int32_t x, std::int32_t y) {
  const auto it = std::find_if(m.buttons.begin(), m.buttons.end(),
                               [&](const MenuButton& b) { return holds(b, x, y); });
  return it == m.buttons.end() ? nullptr : &*it;
}

// The back button's rule; a close is handed back for the caller to carry out.
std::optional<MenuAction> back_rule(MenuState& m) {
  // Tested before the text entry, because the name being typed must survive. In a diary the first
  // step back only drops the label being typed, and the next one returns to the main menu.
  if (m.kind == MenuKind::NameEntry) return std::nullopt;
  if (m.text_entry) {
    m.text_entry.reset();
    return std::nullopt;
  }
  switch (m.kind) {
    case MenuKind::Main:
      if (m.cannot_close) return std::nullopt;
      return menu_action::Close{};
    case MenuKind::Quit:
      if (!m.from_main_menu) return menu_action::Close{};
      open(m, MenuKind::Main);
      return std::nullopt;
    case MenuKind::LoadDiary:
    case MenuKind::SaveDiary: open(m, MenuKind::Main); return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<MenuAction> choose_slot(MenuState& m, std::int32_t s) {
  // The number is used as an index below, so anything outside the table has to stop here.
  if (!in_diary(m) || s < 0 || s >= static_cast<std::int32_t>(kDiarySlots)) return std::nullopt;
  const SlotEntry& slot = m.slots[static_cast<std::size_t>(s)];
  if (m.kind == MenuKind::LoadDiary) {
    if (slot.present) return menu_action::Load{static_cast<std::uint32_t>(s)};
    return std::nullopt;
  }
  // Slot 0 is the new game that ships with the game: never written.
  if (s == 0) return std::nullopt;
  // Typing starts from the label of a used slot, or from an empty text for an unused one.
  m.editing_slot = s;
  m.text_entry = slot.present ? slot.label : std::string();
  return std::nullopt;
}

std::optional<MenuAction> choose_entry(MenuState& m, std::int32_t i) {
  // The number is the row that draw_main gave the entry, 0 to 7. Row 7 and anything higher fall
  // through to Film{1}, and a negative number chooses nothing.
  switch (i) {
    case 0: return menu_action::Film{0};
    case 1: open(m, MenuKind::LoadDiary); return std::nullopt;
    case 2: open(m, MenuKind::SaveDiary); return std::nullopt;
    case 3: return menu_action::OpenSettings{};
    case 4: return menu_action::Credits{false};
    case 5: open(m, MenuKind::Quit); return std::nullopt;
    case 6: return menu_action::Credits{true};
    default: break;
  }
  if (i < 0) return std::nullopt;
  return menu_action::Film{1};
}

// Buttons of kinds 0 to 2 are told apart by their argument too.
bool same_button(const MenuButton& b, const MenuHighlight& h) {
  if (b.kind != h.kind) return false;
  return b.kind == BK::QuitYes || b.kind == BK::Back || b.argument == h.argument;
}

}  // namespace

void open(MenuState& m, MenuKind kind) {
  // Has to be read before m.kind is overwritten below. back_rule uses it to decide between
  // returning to the main menu and closing, and the drawing to decide whether the book lies behind
  // the box.
  if (kind == MenuKind::Quit) m.from_main_menu = m.kind == MenuKind::Main;
  if (kind == MenuKind::LoadDiary || kind == MenuKind::SaveDiary) {
    m.slots = diary::read_slots(m.data_folder);
    m.page = 0;
  }
  m.kind = kind;
  m.editing_slot = 0;
  // An empty text is not the same as none: the name entry takes typing at once, while a diary has
  // no text until a slot is chosen.
  m.text_entry = kind == MenuKind::NameEntry ? std::optional<std::string>("") : std::nullopt;
  m.highlight.reset();
}

void close(MenuState& m) {
  m.kind = MenuKind::Closed;
  m.text_entry.reset();
  m.highlight.reset();
}

std::optional<MenuAction> select(MenuState& m, MenuButtonKind kind, std::int32_t argument) {
  if (m.kind == MenuKind::Closed) return std::nullopt;
  switch (kind) {
    // The corners pass -1 and 1, both odd, so page 0 becomes 1 - 0 = 1 and page 1 becomes 1 - 1 =
    // 0. An even argument keeps the page.
    case BK::PageTurn:
      // Two pages: either corner turns to the other one.
      m.page = argument % 2 == 0 ? m.page : 1 - m.page % 2;
      m.highlight.reset();
      return std::nullopt;
    case BK::Slot: return choose_slot(m, argument);
    case BK::QuitYes: return menu_action::Quit{};
    case BK::Back: return back_rule(m);
    case BK::Entry: return choose_entry(m, argument);
  }
  return std::nullopt;
}

std::optional<MenuAction> click_at(MenuState& m, std::int32_t x, std::int32_t y) {
  const MenuButton* b = button_at(m, x, y);
  if (!b) return std::nullopt;
  const MenuButton hit = *b;  // choosing may rebuild the list
  return select(m, hit.kind, hit.argument);
}

void back(MenuState& m) {
  // Close is the only action back_rule returns, so having any action is enough to know what to do.
  if (back_rule(m)) close(m);
}

bool highlight_at(MenuState& m, std::int32_t x, std::int32_t y) {
  const MenuButton* b = button_at(m, x, y);
  std::optional<MenuHighlight> now;
  if (b) now = MenuHighlight{b->kind, b->argument};
  if (now == m.highlight) return false;
  m.highlight = now;
  return true;
}

void step_highlight(MenuState& m, int direction) {
  if (m.buttons.empty() || m.text_entry) return;
  const auto count = static_cast<std::int64_t>(m.buttons.size());
  // Used when nothing is highlighted or the highlighted button has left the list: moving down
  // starts at the first button, moving up at the last.
  std::int64_t at = direction <= 0 ? count - 1 : 0;
  if (m.highlight) {
    const auto it = std::find_if(m.buttons.begin(), m.buttons.end(),
                                 [&](const MenuButton& b) { return same_button(b, *m.highlight); });
    if (it != m.buttons.end()) {
      const std::int64_t step = direction < 0 ? -1 : direction > 0 ? 1 : 0;
      // Adding count keeps the sum from going negative: with 8 buttons, up from the first gives (0
      // - 1 + 8) % 8 = 7.
      at = ((it - m.buttons.begin()) + step + count) % count;
    }
  }
  const MenuButton& b = m.buttons[static_cast<std::size_t>(at)];
  m.highlight = MenuHighlight{b.kind, b.argument};
}

void back_to_menu(App& a) {
  if (a.screens.menu && a.screens.menu_art) {
    open(*a.screens.menu, MenuKind::Main);
  } else if (a.services.text) {
    static const Palette kNoPalette{};
    const auto& g = a.services.game;
    const Palette& palette = g && g->data ? g->data->palette : kNoPalette;
    ui::toast(*a.services.text, kMenuArtMissing, palette, a.services.clock->now());
  }
  held_input::forget(a);
  a.frame.dirty = true;
}

// Music that is off, or the combat song, is left as it is.
void end_credits(App& a) {
  if (!a.screens.credits) return;
  // Copied out before the reset destroys the record that holds it. When no song was kept, number 0
  // is requested below.
  const auto song = a.screens.credits->song;
  a.screens.credits.reset();
  auto& au = a.services.audio;
  if (au && !au->music_off && !au->combat_music) audio::request_song(*au, song.value_or(0));
  back_to_menu(a);
}

}  // namespace menu
