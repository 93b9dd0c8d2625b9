#pragma once
// The player's entry: the command line, the game folder, the game started
// or loaded, the application record built with every service that starts,
// the settings applied, the first screen, and then the window's event loop
// until the player quits. An error that ends the player is shown in a box
// and printed after "Error: ".

#include <iosfwd>

#include "tqview/src/app/startup.hpp"
#include "tqview/src/platform/message_box.hpp"

namespace player {

// The exit status: 0 after the usage lines or a normal quit, 1 after an
// error that ends the player.
int main(const startup::Args& args, std::ostream& out, std::ostream& errors,
         dialogs::MessageBoxes& boxes);

}  // namespace player
