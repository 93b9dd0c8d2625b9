/*
 * Turns keys, clicks and pointer moves into a new selection or tab, or into an OptionChange that
 * the caller carries out. Only the PanelState is altered here; option values are not. It depends
 * on two lists filled elsewhere: the rows, which book::build_rows makes for the current tab, and
 * the regions of the last drawing. Each index taken from a region is checked against the rows
 * before use.
 */
#include "tqview/src/ui/panel/panel.hpp"

#include <algorithm>

namespace panel {

namespace {

using K = app::KeyCode;

constexpr std::uint8_t kTabs = 5;
constexpr std::size_t kLastKeyLine = kKeyListLines - 1;

bool on_keys(const PanelState& p) { return p.tab == kKeysTab; }

// The selection's last place: the key list's last line, or the last row.
std::size_t last_place(const PanelState& p) {
  if (on_keys(p)) return kLastKeyLine;
  return p.rows.empty() ? 0 : p.rows.size() - 1;
}

void move_selection(PanelState& p, std::int64_t by) {
  // Signed, because the selection is unsigned: one step up from 0 must give -1, which is clamped
  // to 0, and not a huge number.
  const auto at = static_cast<std::int64_t>(p.selection) + by;
  p.selection = static_cast<std::size_t>(
      std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(last_place(p))));
}

// A change of the row at `index`, when there is such a row to change.
OptionChange change_row(const PanelState& p, std::size_t index, std::int32_t step, bool wrap) {
  if (on_keys(p) || index >= p.rows.size()) return {};
  return OptionChange{true, false, p.rows[index].row, step, wrap};
}

OptionChange close() { return OptionChange{true, true, 0, 0, false}; }

OptionChange step_tab(PanelState& p, int by) {
  // Adding the count keeps the sum from going negative: from tab 0 one step back is (0 + 5 - 1) %
  // 5 = 4.
  go_to_tab(p, static_cast<std::uint8_t>((p.tab + kTabs + by) % kTabs));
  return {};
}

bool holds(const PanelRegion& r, std::int32_t x, std::int32_t y) {
  // The right and lower edges lie outside: x 10 with width 5 holds 10 to 14.
  return r.x <= x && x - r.x < r.w && r.y <= y && y - r.y < r.h;
}

// The topmost region of the last drawing that holds the point, if any.
const PanelRegion* region_at(const PanelState& p, std::int32_t x, std::int32_t y) {
  // The first match wins, so regions on top must stand earlier in the list.
  const auto found = std::find_if(p.regions.begin(), p.regions.end(),
                                  [&](const PanelRegion& r) { return holds(r, x, y); });
  return found == p.regions.end() ? nullptr : &*found;
}

}  // namespace

// The rows still belong to the old tab afterwards, until build_rows runs. The same tab keeps its
// selection.
void go_to_tab(PanelState& p, std::uint8_t tab) {
  if (tab == p.tab || tab >= kTabs) return;
  p.tab = tab;
  p.selection = 0;
  p.first_visible = 0;
}

OptionChange key(PanelState& p, app::KeyCode key, bool shift) {
  switch (key) {
    case K::Digit1:
    case K::Digit2:
    case K::Digit3:
    case K::Digit4:
    case K::Digit5:
      // Relies on the five digit codes being consecutive: Digit3 gives tab 2.
      go_to_tab(p, static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(K::Digit1)));
      return {};
    case K::Tab: return step_tab(p, shift ? -1 : 1);
    case K::KeyE:
    case K::PageDown: return step_tab(p, 1);
    case K::KeyQ:
    case K::PageUp: return step_tab(p, -1);
    case K::KeyW:
    case K::ArrowUp: move_selection(p, -1); return {};
    case K::KeyS:
    case K::ArrowDown: move_selection(p, 1); return {};
    case K::Home: p.selection = 0; return {};
    case K::End: p.selection = last_place(p); return {};
    case K::KeyA:
    case K::ArrowLeft: return change_row(p, p.selection, -1, false);
    case K::KeyD:
    case K::ArrowRight: return change_row(p, p.selection, 1, false);
    case K::Enter:
    case K::Space:
    // Left and right stop at the ends of a value, while these keys step forward and go round, so
    // they alone can reach every choice.
    case K::NumpadEnter: return change_row(p, p.selection, 1, true);
    case K::Backspace:
    case K::Escape:
    case K::F1: return close();
    default: return {};
  }
}

OptionChange hit(PanelState& p, std::int32_t x, std::int32_t y) {
  const auto found = region_at(p, x, y);
  // A click outside all regions closes the panel.
  if (!found) return close();
  const PanelRegion r = *found;
  switch (r.kind) {
    case PanelRegionKind::Tab:
      if (r.index < kTabs) go_to_tab(p, static_cast<std::uint8_t>(r.index));
      return {};
    case PanelRegionKind::Row:
      if (on_keys(p) || r.index >= p.rows.size()) return {};
      p.selection = static_cast<std::size_t>(r.index);
      // A region with step 0 acts like Enter, one step forward with wrap; a region with its own
      // step stops at the ends.
      return change_row(p, p.selection, r.step == 0 ? 1 : r.step, r.step == 0);
    case PanelRegionKind::Close: return close();
    default: return {};
  }
}

// True only when the selection moved, so resting on the same row reports nothing new.
bool hover(PanelState& p, std::int32_t x, std::int32_t y) {
  const auto found = region_at(p, x, y);
  if (!found || found->kind != PanelRegionKind::Row) return false;
  if (on_keys(p) || found->index >= p.rows.size() || found->index == p.selection) return false;
  p.selection = static_cast<std::size_t>(found->index);
  return true;
}

// The wheel moves the selection, which stops at the first and last place.
void scroll(PanelState& p, int lines) { move_selection(p, lines); }

}  // namespace panel
