#pragma once
// The menus' keys, by their place on the keyboard, and the text entry of
// the name entry and of a save's label.

#include <optional>
#include <string_view>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/ui/records/menu.hpp"

namespace menu {

// A key press while a menu is open, with the text it types; the action it
// leads to, when any.
std::optional<MenuAction> key(MenuState& m, app::KeyCode key, std::string_view typed);

// Fills an open, empty text entry with the first candidate that fits:
// "Avatar" in the name entry, else `fallback`; then "Save {slot}". Whether
// it ran (the entry was open and empty).
bool fill_default_name(MenuState& m, std::string_view fallback);

// Whether the text, with the trailing "-" of the entry, fits the entry's
// width in its font.
bool entry_fits(const MenuState& m, std::string_view text);

}  // namespace menu
