#pragma once
// The fixture game in a folder of its own, for suites that start, save and
// load games as a player would.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqengine/src/run/start.hpp"

namespace savetest {

class SavedGames : public ::testing::Test {
 protected:
  void SetUp() override { support::write_fixture_game(dir.path()); }

  Game new_game() {
    auto g = game::start_or_load(dir.path(), false, 0, std::nullopt);
    EXPECT_TRUE(g) << g.error().to_string();
    return std::move(g).value();
  }
  Game load(std::uint32_t slot) {
    auto g = game::start_or_load(dir.path(), true, slot, std::nullopt);
    EXPECT_TRUE(g) << g.error().to_string();
    return std::move(g).value();
  }

  support::TempDir dir;
};

// One fixture game written for the whole suite; every test starts a new game
// of it in `g`.
class NewGameOfSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new support::TempDir;
    support::write_fixture_game(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    auto started = game::start_or_load(dir_->path(), false, 0, std::nullopt);
    ASSERT_TRUE(started) << started.error().to_string();
    g = std::make_unique<Game>(std::move(started).value());
  }

  static inline support::TempDir* dir_ = nullptr;
  std::unique_ptr<Game> g;
};

}  // namespace savetest
