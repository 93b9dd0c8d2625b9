#pragma once
// The game's data as every command receives it: loaded once a run, from the
// data folder, as for a new game, before the command word is looked up.

#include <string>

#include "tqdata/src/error.hpp"
#include "tqdata/src/gamedata.hpp"

namespace cli {

struct LoadedData {
  GameData game;
};

// The data of a new game in `folder`, or the load's error under the context
// "loading data from {folder}".
ErrorResult<LoadedData> load_data(const std::string& folder);

// The load's error as the tool reports it: the context first, the load's own
// message as its cause.
Error load_failure(const std::string& folder, const DataError& error);

}  // namespace cli
