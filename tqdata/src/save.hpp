#pragma once
// Saved games: named entries in the game's save container.

#include <map>
#include <string>

#include "tqdata/src/bytes.hpp"

// A saved game as a map from upper-case entry name to the entry's bytes.
// std::map orders names byte by byte, the order the writer needs.
using SaveFile = std::map<std::string, Bytes>;
