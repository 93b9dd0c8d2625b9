/*
 * Checks the fixture game as a whole: writing it twice gives identical folders, and its main
 * archives can be looked up by name and parsed as Flex. Each test writes into temporary folders of
 * its own.
 */
#include "tests/support/fixture_game.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"

namespace {

namespace fs = std::filesystem;

// Keys are paths relative to the root with forward slashes, so trees under different roots compare
// equal. Directories are skipped, which means an empty one goes unnoticed.
std::map<std::string, Bytes> read_tree(const fs::path& root) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    auto data = gamedata::read_file(entry.path());
    EXPECT_TRUE(data);
    files[fs::relative(entry.path(), root).generic_string()] = std::move(*data);
  }
  return files;
}

TEST(FixtureGame, WritesTheSameBytesEveryTime) {
  support::TempDir a, b;
  support::write_fixture_game(a.path());
  support::write_fixture_game(b.path());
  const auto first = read_tree(a.path());
  // Two empty trees would also be equal, so this keeps the comparison below from passing on
  // nothing.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, read_tree(b.path()));
}

TEST(FixtureGame, ItsArchivesAreFoundWithoutRegardToCaseAndParse) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  for (const char* name :
       {"STATIC/TQSHAPES.FLX", "STATIC/GLOB.FLX", "STATIC/FIXED.DAT", "USECODE/EUSECODE.FLX"}) {
    auto path = gamedata::find_file(dir.path(), name);
    ASSERT_TRUE(path) << name << ": " << path.error().to_string();
    auto data = gamedata::read_file(*path);
    ASSERT_TRUE(data) << name;
    EXPECT_TRUE(flex::parse(std::move(*data))) << name;
  }
}

}  // namespace
