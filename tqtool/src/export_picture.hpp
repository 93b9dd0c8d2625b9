#pragma once
// How the image exports lay out their pictures: a background, sprites
// stamped in through a canvas, and grids of square cells.

#include <cstdint>
#include <string_view>

#include "tqdata/src/error.hpp"
#include "tqdata/src/image.hpp"
#include "tqrender/src/canvas.hpp"
#include "tqrender/src/sprite.hpp"

namespace exports {

inline constexpr std::uint32_t kGreyBackground = 0xFF3C3C3C;  // (60, 60, 60)
inline constexpr std::uint32_t kDarkBackground = 0xFF282828;  // (40, 40, 40)

// "picture {}x{} is too large; {hint}" past the picture limit.
ErrorResult<Unit> check_size(std::uint64_t width, std::uint64_t height, std::string_view hint);

// A picture filled with an RGBA word; sizes are checked in 64 bits against
// the limit before anything is allocated. `hint` ends the message:
// "picture {}x{} is too large; {hint}".
ErrorResult<RgbaImage> new_picture(std::uint64_t width, std::uint64_t height, std::uint32_t colour,
                                   std::string_view hint);

// A grid of square cells of side content + 4 with `columns` columns.
struct Grid {
  std::uint32_t content = 0;
  std::uint32_t columns = 1;

  std::uint64_t cell() const { return std::uint64_t{content} + 4; }
  std::uint64_t rows_for(std::uint64_t items) const { return (items + columns - 1) / columns; }
  // Item k's sprite, cut to the content size, at its cell's (2, 2); every
  // pixel that is not transparent is copied as it is.
  void place(Canvas& canvas, std::uint64_t k, const Sprite& sprite) const;
};

}  // namespace exports
