#pragma once
// Runs the tool's entry in the test's own process and keeps what it printed;
// the fixture game written once for a suite of such runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture_suite.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/cli.hpp"

namespace support {

struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
};

// `args` are the words after the program's name: the data folder, then the
// command and its words.
inline ToolRun run_tool(cli::Args args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::main(std::move(args), out, err);
  return {status, out.str(), err.str()};
}

inline ToolRun run_tool(const std::filesystem::path& folder, std::vector<std::string> words) {
  words.insert(words.begin(), folder.string());
  return run_tool(std::move(words));
}

// The fixture game, written once for the suite, and the tool run over it.
class FixtureGameSuite : public FixtureGameFolder {
 protected:
  static ToolRun run(std::vector<std::string> words) {
    return run_tool(folder(), std::move(words));
  }
};

}  // namespace support
