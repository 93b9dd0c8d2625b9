// tqtool: reports on and exports the game's data from the command line.
#include <iostream>

#include "tqtool/src/cli.hpp"

int main(int argc, char** argv) { return cli::main(cli::args(argc, argv), std::cout, std::cerr); }
