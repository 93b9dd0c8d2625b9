// tqview: plays the game in a window.
#include <iostream>

#include "tqdata/src/process_guard.hpp"
#include "tqview/src/app/player.hpp"

int main(int argc, char** argv) {
  return process_guard::run(std::cerr, [&] {
    dialogs::SdlMessageBoxes boxes;
    return player::main(startup::arguments(argc, argv), std::cout, std::cerr, boxes);
  });
}
