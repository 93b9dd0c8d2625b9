#pragma once
// What the tool could not draw, one line each for the error stream: frames
// the shape decoder left empty to bound its memory, and sprites the sprite
// cache would not make because their scaled picture passes the picture limit.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "tqdata/src/shape.hpp"
#include "tqrender/src/sprite_cache.hpp"

namespace cli {

// "{name} frame {}: ...; not drawn", naming the limit. `name` says whose
// frame it is: "shape 12", "gump 3", a file's name.
std::string refusal_line(std::string_view name, const shape::Refusal& refusal);
// "shape {} frame {}: {}x{} pixels at scale {} is past the limit of {} pixels; not drawn".
std::string refusal_line(const SpriteRefusal& refusal);

// The decoder's refusal of one frame of a shape; none when it was not refused.
const shape::Refusal* refusal_of(const Shape& shape, std::uint64_t frame);

// Writes the cache's sprite refusals since the last call, one line each, and
// a count of those past its list; the number of sprites refused.
std::uint64_t write_sprite_refusals(SpriteCache& cache, std::ostream& err);

}  // namespace cli
