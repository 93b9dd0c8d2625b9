#pragma once
// A GameData made in memory from the fixture's shapes and globs with one
// map's FIXED and NONFIXED entries and, when given, an object cache and NPC
// table of the test's own.

#include <optional>

#include "tests/support/map_writer.hpp"
#include "tests/support/objcache_writer.hpp"
#include "tqdata/src/gamedata.hpp"

namespace support {

GameData fixture_data_with(const MapEntryWriter& fixed, const MapEntryWriter& nonfixed,
                           ObjectCacheWriter* cache = nullptr,
                           std::optional<Bytes> npcs = std::nullopt);

}  // namespace support
