#pragma once
// A full-size synthetic game for benchmarks, from a fixed seed: a shape
// archive of 2,000 shapes and 20,000 frames (about 10 MB), 2,048 type-flag
// records, 500 globs, a FIXED.DAT of 256 maps and 150,000 records, the
// non-fixed items of every map, a full object cache whose chains cover map
// 0 (the largest map, where the Avatar is), 256 NPC records, an animation table, weapon overlays
// and a 1 MB executable holding the weapon table.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>

#include "tqdata/src/bytes.hpp"

namespace support {

namespace full_game {
constexpr std::size_t kShapes = 2000;
constexpr std::size_t kFramesPerShape = 10;
constexpr std::size_t kMaps = 256;
constexpr std::size_t kFixedRecords = 150000;
constexpr std::size_t kGlobs = 500;
constexpr std::uint16_t kLargestMap = 0;
}  // namespace full_game

Bytes full_shape_archive(std::uint32_t seed);
// One map entry of about `records` 16-byte records: plain items, containers
// with nested contents and glob eggs.
Bytes full_map_entry(std::mt19937& rng, std::size_t records);

// Writes the whole game under `folder`.
void write_full_game(const std::filesystem::path& folder);

}  // namespace support
