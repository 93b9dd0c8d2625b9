// tqview: plays the game in a window.
#include <iostream>

#include "tqview/src/app/player.hpp"

int main(int argc, char** argv) {
  dialogs::SdlMessageBoxes boxes;
  return player::main(startup::arguments(argc, argv), std::cout, std::cerr, boxes);
}
