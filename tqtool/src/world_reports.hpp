#pragma once
// The tool's reports on one map's World: the painted map export, the items
// under a screen point and the map's eggs with their teleport destinations.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqtool/src/args.hpp"

namespace cli {

// The largest side of a painted area, in unscaled pixels.
constexpr std::int32_t kMaxMapSide = 16384;

// The painted export; before the picture is written, "items not drawn: {}" when
// limits kept any of them out, each frame concerned said on `err`.
ErrorResult<Unit> report_map(const Args& args, const GameData& data, std::ostream& out,
                             std::ostream& err);
ErrorResult<Unit> report_items(const Args& args, const GameData& data, std::ostream& out);
ErrorResult<Unit> report_eggs(const Args& args, const GameData& data, std::ostream& out);

// A size argument: "all" is the full extent, anything else a number; either
// must lie in 1 to 16384.
ErrorResult<std::int32_t> parse_size(const Args& args, std::size_t index, std::string_view fallback,
                                     std::int64_t extent);
// A position argument: `low` when the area takes the whole extent, the
// centring position for "c", else a number.
ErrorResult<std::int32_t> parse_position(const Args& args, std::size_t index, std::int32_t low,
                                         std::int32_t high, std::int32_t size, bool all);

// An elapsed time in the largest of s, ms, µs and ns in which it is at
// least 1, e.g. "41.3ms".
std::string elapsed_text(double seconds);

}  // namespace cli
