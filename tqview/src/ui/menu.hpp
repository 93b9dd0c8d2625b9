#pragma once
// The menus' input and what their actions do. The menus' pages, buttons and
// drawing come with the menu art; what is here is what the key handling and
// the ends of films and credits need.

#include <optional>
#include <string_view>

#include "tqview/src/platform/keymap.hpp"
#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace menu {

// Opens a menu of that kind over whatever was open.
void open(MenuState& m, MenuKind kind);

// A key press while a menu is open, with the text it types; the action it
// leads to, when any.
std::optional<MenuAction> key(MenuState& m, app::KeyCode key, std::string_view typed);

// Carries out a menu's action.
void perform(App& a, const MenuAction& action, shell::EventLoop& loop);

// Ends the credits or quotes on screen: their song again, the main menu,
// and no held input left over.
void end_credits(App& a);

// Opens the main menu when the menus and their art exist; forgets held
// input either way.
void back_to_menu(App& a);

}  // namespace menu
