#pragma once
// The pictures the image exports compose: a background, pixels copied in
// by a per-command alpha test, and grids of square cells.

#include <cstdint>
#include <string_view>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"

namespace exports {

// The largest picture any export makes, as for painted maps.
inline constexpr std::uint64_t kMaxPicturePixels = 400'000'000;

inline constexpr std::uint32_t kGreyBackground = 0xFF3C3C3C;  // (60, 60, 60)
inline constexpr std::uint32_t kDarkBackground = 0xFF282828;  // (40, 40, 40)

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;
};

// "picture {}x{} is too large; {hint}" past the limit.
ErrorResult<Unit> check_size(std::uint64_t width, std::uint64_t height, std::string_view hint);

// A picture filled with an RGBA word; sizes are checked in 64 bits against
// the limit before anything is allocated. `hint` ends the message:
// "picture {}x{} is too large; {hint}".
ErrorResult<Picture> new_picture(std::uint64_t width, std::uint64_t height, std::uint32_t colour,
                                 std::string_view hint);

// A source picture to copy from: width x height RGBA pixels.
struct Source {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Copies the source's pixels whose alpha is at least `min_alpha` (all four
// bytes, no blending) with its top-left pixel at (x, y), at most `columns`
// columns and `rows` rows of it; what falls outside the picture is dropped.
void copy_into(Picture& picture, const Source& source, std::int64_t x, std::int64_t y,
               std::uint8_t min_alpha, std::uint32_t columns = UINT32_MAX,
               std::uint32_t rows = UINT32_MAX);

// A grid of square cells of side content + 4 with `columns` columns.
struct Grid {
  std::uint32_t content = 0;
  std::uint32_t columns = 1;

  std::uint64_t cell() const { return std::uint64_t{content} + 4; }
  std::uint64_t rows_for(std::uint64_t items) const { return (items + columns - 1) / columns; }
  // Item k's content, cut to the content size, at its cell's (2, 2).
  void place(Picture& picture, std::uint64_t k, const Source& source) const;
};

}  // namespace exports
