#pragma once
// The menus' rules on their own record: opening a kind, choosing a button,
// stepping back, the highlight; and the two ways back to the main menu. The
// keys (ui/menus/menu_keys), what an action does (ui/input/menu_perform), the diary's
// slots (ui/menus/menu_diary) and the drawing (ui/menus/menu_draw) are the neighbouring
// modules.

#include <cstdint>
#include <optional>

#include "tqview/src/ui/app.hpp"

namespace menu {

// Opens a menu of that kind over whatever was open: a diary lists the
// saves afresh and shows its first page, the name entry starts an empty
// text, every kind drops the highlight.
void open(MenuState& m, MenuKind kind);

// Closes the menu and drops any text being typed.
void close(MenuState& m);

// What choosing the button leads to; nothing while the menu is closed.
std::optional<MenuAction> select(MenuState& m, MenuButtonKind kind, std::int32_t argument);

// The first button of the list under the point (interface pixels), chosen.
std::optional<MenuAction> click_at(MenuState& m, std::int32_t x, std::int32_t y);

// The secondary button: the back button's rule, with a close carried out
// here rather than handed back.
void back(MenuState& m);

// The pointer's motion: the first button under it is highlighted, or none.
// Whether the highlight changed.
bool highlight_at(MenuState& m, std::int32_t x, std::int32_t y);

// The controller's up and down through the buttons, wrapping around.
void step_highlight(MenuState& m, int direction);

// Opens the main menu when the menus and their art exist, else says the art
// is missing; forgets held input either way.
void back_to_menu(App& a);

// Ends the credits or quotes on screen: their song again, the main menu,
// and no held input left over.
void end_credits(App& a);

}  // namespace menu
