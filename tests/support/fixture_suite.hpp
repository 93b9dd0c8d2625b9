#pragma once
// The fixture game, written once for a suite of tests over it. A suite that
// adds files to it does so in its own SetUpTestSuite after this one's.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"

namespace support {

class FixtureGameFolder : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    write_fixture_game(dir_->path());
  }
  static void TearDownTestSuite() { dir_.reset(); }

 protected:
  static const std::filesystem::path& folder() { return dir_->path(); }

 private:
  static inline std::unique_ptr<TempDir> dir_;
};

}  // namespace support
