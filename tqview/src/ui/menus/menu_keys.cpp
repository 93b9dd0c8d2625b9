/*
 * Turns a key press in an open menu into an edit of its state, an action for the caller, or
 * nothing. An open text entry takes the key first; otherwise the kind of menu decides which
 * handler runs. Typed characters and default names go through the same width test, so neither can
 * outgrow the entry. Enter trims the text and hands it out as an action.
 */
#include "tqview/src/ui/menus/menu_keys.hpp"

#include <fmt/format.h>

#include "tqview/src/ui/menus/menu.hpp"

namespace menu {

namespace {

using app::KeyCode;

struct EntryLimit {
  std::uint32_t font = 4;
  std::uint64_t width = 95;
};

EntryLimit limit_of(const MenuState& m) {
  return m.kind == MenuKind::NameEntry ? EntryLimit{6, 102} : EntryLimit{4, 95};
}

// Blank-only text gives an empty string; " ab " has its first mark at 1 and last at 2, so two
// characters are kept.
std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return std::string(text.substr(first, last - first + 1));
}

// Needs an open entry, and copies its text before the entry goes away. A blank name is refused and
// the entry stays open, while a blank save label still goes out with its slot.
std::optional<MenuAction> enter(MenuState& m) {
  const std::string text = trimmed(*m.text_entry);
  if (m.kind == MenuKind::NameEntry) {
    if (text.empty()) return std::nullopt;
    close(m);
    return menu_action::SetName{text};
  }
  const auto slot = static_cast<std::uint32_t>(m.editing_slot);
  m.text_entry.reset();
  return menu_action::Save{text, slot};
}

// Characters outside printable ASCII never enter; one that would push the
// text past the entry's width is left out.
void type_into(MenuState& m, std::string_view typed) {
  for (const char c : typed) {
    // Bytes of multi-byte characters fail here whether char is signed (below 32) or unsigned
    // (above 126).
    if (c < 32 || c > 126) continue;
    std::string longer = *m.text_entry + c;
    // A character that is too wide does not end the loop, so a narrower one after it may still
    // fit.
    if (entry_fits(m, longer)) *m.text_entry = std::move(longer);
  }
}

std::optional<MenuAction> text_key(MenuState& m, KeyCode key, std::string_view typed) {
  switch (key) {
    case KeyCode::Backspace:
      if (!m.text_entry->empty()) m.text_entry->pop_back();
      return std::nullopt;
    case KeyCode::Enter:
    case KeyCode::NumpadEnter: return enter(m);
    case KeyCode::Escape:
      // Escape drops a save's label, but a name entry cannot be left this way.
      if (m.kind != MenuKind::NameEntry) m.text_entry.reset();
      return std::nullopt;
    default: type_into(m, typed); return std::nullopt;
  }
}

std::optional<MenuAction> quit_key(MenuState& m, KeyCode key) {
  if (key == KeyCode::KeyY || key == KeyCode::Enter || key == KeyCode::NumpadEnter) {
    return menu_action::Quit{};
  }
  if (key == KeyCode::KeyN || key == KeyCode::Escape) {
    return select(m, MenuButtonKind::Back, 0);
  }
  return std::nullopt;
}

void diary_key(MenuState& m, KeyCode key) {
  if (key == KeyCode::PageDown || key == KeyCode::PageUp || key == KeyCode::ArrowLeft ||
      key == KeyCode::ArrowRight) {
    select(m, MenuButtonKind::PageTurn, 1);
  } else if (key == KeyCode::Escape) {
    open(m, MenuKind::Main);
  }
}

// The digit row's and the keypad's 1 to 8 as entries 0 to 7.
std::optional<std::int32_t> entry_of(KeyCode key) {
  const auto k = static_cast<std::int32_t>(key);
  const auto row = static_cast<std::int32_t>(KeyCode::Digit1);
  const auto pad = static_cast<std::int32_t>(KeyCode::Numpad1);
  // Relies on the eight digit codes being consecutive: the key for 3 gives 2 from either block.
  if (k >= row && k < row + 8) return k - row;
  if (k >= pad && k < pad + 8) return k - pad;
  return std::nullopt;
}

std::optional<MenuAction> main_key(MenuState& m, KeyCode key) {
  if (key == KeyCode::Escape) return select(m, MenuButtonKind::Back, 0);
  const auto entry = entry_of(key);
  // Entries 6 and 7, keys 7 and 8, answer only when the menu has its extras.
  if (!entry || (*entry >= 6 && !m.extras)) return std::nullopt;
  return select(m, MenuButtonKind::Entry, *entry);
}

}  // namespace

bool entry_fits(const MenuState& m, std::string_view text) {
  const EntryLimit limit = limit_of(m);
  // The limit itself is excluded: a measured width of 95 is already too wide for a limit of 95.
  return font::text_width(m.fonts, limit.font, fmt::format("{}-", text)) < limit.width;
}

std::optional<MenuAction> key(MenuState& m, KeyCode key, std::string_view typed) {
  // Must come before the menu's own keys, or letters and digits meant as text would act as
  // shortcuts.
  if (m.text_entry) return text_key(m, key, typed);
  switch (m.kind) {
    case MenuKind::Quit: return quit_key(m, key);
    case MenuKind::LoadDiary:
    case MenuKind::SaveDiary: diary_key(m, key); return std::nullopt;
    case MenuKind::Main: return main_key(m, key);
    default: return std::nullopt;
  }
}

bool fill_default_name(MenuState& m, std::string_view fallback) {
  if (!m.text_entry || !m.text_entry->empty()) return false;
  const std::string first =
      m.kind == MenuKind::NameEntry ? std::string("Avatar") : std::string(fallback);
  for (const std::string& candidate : {first, fmt::format("Save {}", m.editing_slot)}) {
    if (entry_fits(m, candidate)) {
      *m.text_entry = candidate;
      break;
    }
  }
  // True even when neither candidate fitted and the entry is still empty.
  return true;
}

}  // namespace menu
