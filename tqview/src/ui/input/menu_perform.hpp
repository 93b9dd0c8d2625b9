#pragma once
// What the menus' actions do to the running player: new games, loads and
// saves, the settings, credits, quotes and films, quitting; and the
// controller's accept, which leads to them.

#include <string>
#include <string_view>

#include "tqview/src/platform/shell.hpp"
#include "tqview/src/ui/app.hpp"

namespace menu {

inline constexpr std::string_view kCreditsMissing =
    "The credits (STATIC/ECREDITS.DAT, QUOTES.DAT) are missing.";

// Carries out a menu's action, then saves changed settings and repaints.
void perform(App& a, const MenuAction& action, shell::EventLoop& loop);

// The controller's accept: the highlighted button, or the text entry
// filled with a default label or accepted.
void accept(App& a, shell::EventLoop& loop);

// The label a save made without a typed name gets: the region of the
// current map and the game's day, "{region}, day {n}".
std::string default_label(const App& a);

}  // namespace menu
