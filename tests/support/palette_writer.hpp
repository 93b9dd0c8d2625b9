#pragma once
// Writes palette files and colour transform archives for tests.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

using Rgb6 = std::array<std::uint8_t, 3>;   // red, green, blue, 6 bits each
using Rgba6 = std::array<std::uint8_t, 4>;  // with a 6-bit alpha

// A 772-byte palette file; colours past the list are black.
Bytes palette_file(const std::vector<Rgb6>& colours);
// A transform archive: entry 0 the table (absent when none), entry 1 the
// seven translucent colours.
Bytes transforms_file(const std::optional<Bytes>& table, const std::array<Rgba6, 7>& colours);

// The fixture game's colours: every index distinct, 6 bits a channel.
std::vector<Rgb6> fixture_colours();

}  // namespace support
