// A test-support program: writes the fixture game and lists its archives.
//
//   tqfixture write <folder>   writes the fixture game
//   tqfixture flex <folder>    lists every Flex archive below the folder

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"

namespace fs = std::filesystem;

namespace {

int list_archives(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    auto data = gamedata::read_file(file);
    if (!data) continue;
    auto archive = flex::parse(std::move(*data));
    if (!archive) continue;
    std::size_t present = 0;
    for (std::size_t i = 0; i < archive->count(); ++i) present += flex::entry(*archive, i) ? 1 : 0;
    fmt::print("{:<28} {:>4} entries, {:>4} present, {:>7} bytes\n",
               fs::relative(file, folder).generic_string(), archive->count(), present,
               archive->bytes.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tqfixture write|flex <folder>\n", stderr);
    return 2;
  }
  const std::string_view command = argv[1];
  const fs::path folder = argv[2];
  try {
    if (command == "write") {
      support::write_fixture_game(folder);
      return 0;
    }
    if (command == "flex") return list_archives(folder);
  } catch (const std::exception& e) {
    fmt::print(stderr, "tqfixture: {}\n", e.what());
    return 1;
  }
  fmt::print(stderr, "tqfixture: unknown command {}\n", command);
  return 2;
}
