/*
 * Loads the game's data from a folder and turns a failure into an error whose context names that
 * folder.
 */
#include "tqtool/src/load.hpp"

#include <fmt/format.h>

namespace cli {

ErrorResult<LoadedData> load_data(const std::string& folder) {
  auto game = gamedata::load_game_data(folder, nullptr);
  if (!game) return fail(load_failure(folder, game.error()));
  return LoadedData{std::move(*game)};
}

Error load_failure(const std::string& folder, const DataError& error) {
  return Error(error).context(fmt::format("loading data from {}", folder));
}

}  // namespace cli
