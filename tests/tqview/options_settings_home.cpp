// Every test of the player runs with its settings folder in a temporary
// folder of its own: the options write the settings file whenever a live
// value changes, and a test must never rewrite the tester's own settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/temp_dir.hpp"

namespace {

class SettingsHome final : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<support::TempDir>();
    setenv("XDG_CONFIG_HOME", dir_->path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    dir_.reset();
  }

 private:
  std::unique_ptr<support::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const kSettingsHome =
    ::testing::AddGlobalTestEnvironment(new SettingsHome);

}  // namespace
