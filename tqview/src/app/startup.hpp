#pragma once
// The first steps of the player's start-up: the command line, the game
// folder, the game it asks for, and the report of an error that ends the
// player.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqengine/src/game/game.hpp"
#include "tqview/src/platform/message_box.hpp"

namespace startup {

using Args = std::vector<std::string>;

constexpr std::string_view kUsage =
    "usage: tqview [TQ data dir] [map] [--save N]\n"
    "  map: default is wherever the Avatar is in the game being played\n"
    "  --save N: play saved game N from SAVEGAME/ (0 = new game; `tqtool TQ saves` lists them)\n";

// The arguments after the program's own name.
Args arguments(int argc, const char* const* argv);

// Whether any argument asks for the usage lines.
bool wants_help(const Args& args);

// The arguments without "--save N", and the slot N.
struct SlotAndRest {
  std::optional<std::uint32_t> slot;
  Args rest;
};
ErrorResult<SlotAndRest> take_save_slot(Args args);

// The map number: the second of the remaining arguments, when there is one.
ErrorResult<std::optional<std::uint16_t>> map_argument(const Args& rest);

// What the command line asks the player to start.
struct Launch {
  std::filesystem::path folder;
  std::optional<std::uint32_t> slot;
  std::optional<std::uint16_t> map;
};

// Reads the command line and finds the game folder, in start-up's order. None
// after the usage lines were printed on `out`: the player then ends with
// success.
ErrorResult<std::optional<Launch>> read_command_line(
    const Args& args, std::ostream& out, dialogs::MessageBoxes& boxes,
    const std::optional<std::filesystem::path>& program);

// Whether the game folder is there at all, before the game is started from
// it: a mistyped folder would otherwise end the player with the save it
// could not read.
ErrorResult<Unit> check_folder_exists(const std::filesystem::path& folder);

// The game the command line asks for: without "--save", or with slot 0 as
// the usage says, a new game; any other slot, the save in it.
ErrorResult<Game> start_game(const Launch& launch);

// Shows an error that ends the player in a box, prints it after "Error: "
// on `errors` and gives the failure status. A box that could not be shown
// adds a line that says so and why.
int report_fatal(const Error& error, dialogs::MessageBoxes& boxes, std::ostream& errors);

}  // namespace startup
