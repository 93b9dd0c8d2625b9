/*
 * Leaves the panel unchanged on a key and keeps its scroll from going below zero.
 */
#include "tqview/src/ui/panel.hpp"

#include <algorithm>

namespace panel {

OptionChange key(PanelState&, app::KeyCode, bool) { return OptionChange{}; }

void scroll(PanelState& p, int lines) { p.scroll = std::max(0, p.scroll + lines); }

}  // namespace panel
