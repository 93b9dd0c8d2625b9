#pragma once
// The options panel's input: keys, clicks on the regions of its last
// drawing and wheel turns, each answered with the change the options book
// is to make (ui/panel/book.hpp).

#include <cstdint>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace panel {

// The key list's lines on the Keys tab, headings included.
inline constexpr std::size_t kKeyListLines = 54;

// A physical key while the panel is open. Tab moves and selection moves
// happen here and answer a refresh; so does a key the panel has no use for.
OptionChange key(PanelState& p, app::KeyCode key, bool shift);

// A press of the primary button at interface pixel (x, y): the first region
// of the last drawing that holds it decides; outside every region the panel
// closes.
OptionChange hit(PanelState& p, std::int32_t x, std::int32_t y);

// The pointer at interface pixel (x, y): over a row of the last drawing,
// or one of its arrows, that row becomes the selection. Whether the
// selection changed.
bool hover(PanelState& p, std::int32_t x, std::int32_t y);

// Wheel turns: positive lines move down the rows (on the Keys tab, the key
// list's first line).
void scroll(PanelState& p, int lines);

// Goes to another tab with the selection and first line at 0; the tab
// already shown stays as it is.
void go_to_tab(PanelState& p, std::uint8_t tab);

}  // namespace panel
