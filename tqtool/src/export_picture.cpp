/*
 * Sizes, allocates and fills a picture, then stamps sprites into its grid cells, whose 32-bit
 * corners rely on the picture having passed the size check first.
 */
#include "tqtool/src/export_picture.hpp"

#include <fmt/format.h>

namespace exports {

ErrorResult<Unit> check_size(std::uint64_t width, std::uint64_t height, std::string_view hint) {
  if (!image::fits(width, height)) {
    return fail(Error(fmt::format("picture {}x{} is too large; {}", width, height, hint)));
  }
  return Unit{};
}

ErrorResult<RgbaImage> new_picture(std::uint64_t width, std::uint64_t height, std::uint32_t colour,
                                   std::string_view hint) {
  if (auto fits = check_size(width, height, hint); !fits) return fail(std::move(fits).error());
  // The product and both casts are sound only because the size check has already bounded width and
  // height.
  RgbaImage picture{Bytes(static_cast<std::size_t>(width * height * 4)),
                    static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  auto canvas = canvas::make(picture);
  if (!canvas) return fail(std::move(canvas).error());
  canvas::fill(*canvas, colour);
  return picture;
}

void Grid::place(Canvas& canvas, std::uint64_t k, const Sprite& sprite) const {
  // The picture holds every cell, so a cell's corner fits its 32 bits.
  const std::uint64_t c = cell();
  // With content 60 and 8 columns a cell is 64 wide, so item 10 lies in column 2, row 1, at (130,
  // 66).
  const auto x = static_cast<std::int32_t>((k % columns) * c + 2);
  const auto y = static_cast<std::int32_t>((k / columns) * c + 2);
  canvas::stamp_sprite(canvas, sprite, x, y, {1, content, content});
}

}  // namespace exports
