#include "tqtool/src/export_picture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace exports {

ErrorResult<Unit> check_size(std::uint64_t width, std::uint64_t height, std::string_view hint) {
  // Each side is checked first, so the product cannot wrap.
  if (width > kMaxPicturePixels || height > kMaxPicturePixels ||
      width * height > kMaxPicturePixels) {
    return fail(Error(fmt::format("picture {}x{} is too large; {}", width, height, hint)));
  }
  return Unit{};
}

ErrorResult<Picture> new_picture(std::uint64_t width, std::uint64_t height, std::uint32_t colour,
                                 std::string_view hint) {
  if (auto fits = check_size(width, height, hint); !fits) return fail(std::move(fits).error());
  Picture p{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
            Bytes(static_cast<std::size_t>(width * height * 4))};
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
      static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) std::memcpy(p.rgba.data() + i, bytes, 4);
  return p;
}

void copy_into(Picture& picture, const Source& source, std::int64_t x, std::int64_t y,
               std::uint8_t min_alpha, std::uint32_t columns, std::uint32_t rows) {
  const std::int64_t w = std::min(source.width, columns);
  const std::int64_t h = std::min(source.height, rows);
  const std::int64_t from_x = std::max<std::int64_t>(0, -x);
  const std::int64_t to_x = std::min<std::int64_t>(w, std::int64_t{picture.width} - x);
  for (std::int64_t py = std::max<std::int64_t>(0, -y);
       py < h && y + py < std::int64_t{picture.height}; ++py) {
    const std::uint8_t* src = source.rgba + static_cast<std::size_t>(py) * source.width * 4;
    std::uint8_t* dst = picture.rgba.data() + static_cast<std::size_t>(y + py) * picture.width * 4;
    for (std::int64_t px = from_x; px < to_x; ++px) {
      const std::uint8_t* s = src + px * 4;
      if (s[3] >= min_alpha) std::memcpy(dst + (x + px) * 4, s, 4);
    }
  }
}

void Grid::place(Picture& picture, std::uint64_t k, const Source& source) const {
  const std::uint64_t c = cell();
  const auto x = static_cast<std::int64_t>((k % columns) * c + 2);
  const auto y = static_cast<std::int64_t>((k / columns) * c + 2);
  copy_into(picture, source, x, y, 1, content, content);
}

}  // namespace exports
