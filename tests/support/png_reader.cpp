/*
 * Decodes PNG bytes with libpng's simplified API: the header is read first and its stored layout
 * noted, then the pixels come out as 8-bit RGBA. The path variant loads the file into memory and
 * goes the same way.
 */
#include "tests/support/png_reader.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace support {

std::optional<PngImage> read_png(ByteView data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  PngImage out;
  out.width = image.width;
  out.height = image.height;
  out.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  out.has_colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  out.sixteen_bit = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
  out.palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  // From here on the format names the wanted output, so the flags above must be copied first.
  // PNG_IMAGE_SIZE and the final read both go by this value.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

std::optional<PngImage> read_png_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return read_png(data);
}

std::array<std::uint8_t, 4> pixel(const PngImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * image.width + x) * 4;
  return {image.rgba.at(i), image.rgba.at(i + 1), image.rgba.at(i + 2), image.rgba.at(i + 3)};
}

}  // namespace support
