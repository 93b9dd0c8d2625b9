#include "tqview/src/app/window_icon.hpp"

#include <png.h>

#include <cstring>

namespace app {

namespace {

// An icon larger than this is not an icon; it also bounds what a forged
// header could make us allocate.
constexpr std::uint32_t kMaxSide = 1024;

}  // namespace

std::optional<shell::WindowIcon> decode_icon(std::span<const std::uint8_t> png) {
  if (png.empty()) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  shell::WindowIcon icon{image.width, image.height, {}};
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return icon;
}

std::optional<shell::WindowIcon> window_icon() { return decode_icon(window_icon_png()); }

}  // namespace app
