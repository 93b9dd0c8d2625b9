/*
 * Assembles a GameData in memory, without touching the disk: shapes, type flags and globs come
 * from the shared fixture, while the map items, object cache and NPC data come from the caller.
 * Archives are built by the writers and then parsed back.
 */
#include "tests/support/fixture_data.hpp"

#include "tests/support/fixture_records.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/typeflag_writer.hpp"
#include "tqdata/src/flex.hpp"

namespace support {

namespace {

// The entry becomes number 0, the map number its items belong to.
FlexArchive one_entry_archive(const MapEntryWriter& entry) {
  FlexWriter flex;
  flex.add(entry.bytes());
  return std::move(*flex::parse(flex.build()));
}

}  // namespace

GameData fixture_data_with(const MapEntryWriter& fixed, const MapEntryWriter& nonfixed,
                           ObjectCacheWriter* cache, std::optional<Bytes> npcs) {
  GameData data;
  data.shapes = shape::new_archive(std::move(*flex::parse(fixture_shape_archive())));
  data.shape_info = gamedata::unpack_typeflags(typeflag_file(fixture_typeflags()));
  data.globs = map::parse_globs(*flex::parse(fixture_globs()));
  data.fixed = one_entry_archive(fixed);
  data.nonfixed = one_entry_archive(nonfixed);
  // With a null cache both members keep their defaults; otherwise the cache and its index are set
  // as a pair from the same writer.
  if (cache != nullptr) {
    data.object_cache = cache->cache();
    data.cache_index = cache->index();
  }
  data.npcs = std::move(npcs);
  return data;
}

}  // namespace support
