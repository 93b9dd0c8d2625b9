// tqtool: reports on and exports the game's data from the command line.
#include <iostream>

#include "tqdata/src/process_guard.hpp"
#include "tqtool/src/cli.hpp"

int main(int argc, char** argv) {
  return process_guard::run(std::cerr,
                            [&] { return cli::main(cli::args(argc, argv), std::cout, std::cerr); });
}
