#pragma once
// Small files crafted to cost a reader gigabytes: a shape that decodes to the
// per-shape cap, archives whose index rows all point at the same bytes, and
// maps whose glob eggs each expand to a large glob.

#include <cstdint>

#include "tqdata/src/bytes.hpp"

namespace support {

// A shape of about 8 KB whose two frames point at one 4096 x 4096 frame, all
// of whose rows share one row of fills: 64 MiB of planes when decoded.
Bytes capped_shape();

// A Flex archive holding `entry` once, with `rows` index rows pointing at it.
Bytes flex_of_rows(ByteView entry, std::uint32_t rows);

// FIXED.DAT of one map: `eggs` glob eggs of shape `egg_shape`, all for glob 0.
Bytes glob_egg_map(std::uint32_t eggs, std::uint16_t egg_shape);

// GLOB.FLX of one glob with `members` members.
Bytes one_large_glob(std::uint32_t members);

}  // namespace support
