#pragma once
// The player's entry: the command line, the game folder, the game started
// or loaded, the application record built with every service that starts,
// the settings applied, the first screen, and then the window's event loop
// until the player quits. An error that ends the player is shown in a box
// and printed after "Error: ".

#include <filesystem>
#include <iosfwd>

#include "tqview/src/app/startup.hpp"
#include "tqview/src/platform/message_box.hpp"
#include "tqview/src/ui/app.hpp"

namespace player {

// The App's services around the started game, the settings applied and the
// first screen opened; lines for what is missing go to `errors`.
void build_app(App& a, Game game, const std::filesystem::path& folder, std::ostream& errors);

// The exit status: 0 after the usage lines or a normal quit, 1 after an
// error that ends the player.
int main(const startup::Args& args, std::ostream& out, std::ostream& errors,
         dialogs::MessageBoxes& boxes);

}  // namespace player
