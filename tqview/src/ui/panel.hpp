#pragma once
// The options panel's input. Its rows, tabs and drawing come with the
// options book; until then the panel takes no key and only keeps its
// scroll.

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/records/panel.hpp"

namespace panel {

// A key press while the panel is open; the answer that changes nothing when
// the panel has no use for the key.
OptionChange key(PanelState& p, app::KeyCode key, bool shift);

// Wheel turns: positive lines scroll down the rows.
void scroll(PanelState& p, int lines);

}  // namespace panel
