/*
 * Makes, sets and hides the mouse pointer through SDL. make() wraps a picture in an SdlCursor,
 * which owns the SDL cursor and frees it when the last shared pointer goes, so the caller must
 * hold on to a cursor for as long as it should show.
 */
#include "tqview/src/platform/sdl_cursor.hpp"

#include <SDL.h>

#include <algorithm>
#include <iostream>

namespace sdl_cursor {

namespace {

class SdlCursor final : public shell::Cursor {
 public:
  explicit SdlCursor(SDL_Cursor* cursor) : cursor_(cursor) {}
  // SDL puts the default cursor back when the current one is freed.
  ~SdlCursor() override { SDL_FreeCursor(cursor_); }
  SdlCursor(const SdlCursor&) = delete;
  SdlCursor& operator=(const SdlCursor&) = delete;
  SDL_Cursor* get() const { return cursor_; }

 private:
  SDL_Cursor* cursor_;
};

constexpr std::uint32_t kMaxSide = 1024;

}  // namespace

std::shared_ptr<shell::Cursor> make(const RgbaImage& picture, std::int32_t hot_x,
                                    std::int32_t hot_y) {
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  // The product is taken in std::size_t, and the pixels may be longer than needed but not shorter:
  // a 32 by 32 picture needs 4096 bytes.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide ||
      picture.pixels.size() < std::size_t{w} * h * 4)
    return nullptr;
  // SDL only reads the pixels while it makes the cursor.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(picture.pixels.data()), static_cast<int>(w), static_cast<int>(h),
      32, static_cast<int>(w * 4), SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    std::cerr << "cursor: " << SDL_GetError() << '\n';
    return nullptr;
  }
  // SDL refuses a hot spot outside the picture.
  const int hx = std::clamp(hot_x, 0, static_cast<int>(w) - 1);
  const int hy = std::clamp(hot_y, 0, static_cast<int>(h) - 1);
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hx, hy);
  // Released before the check, so a failed cursor doesn't leak the surface.
  SDL_FreeSurface(surface);
  if (!cursor) {
    std::cerr << "cursor: " << SDL_GetError() << '\n';
    return nullptr;
  }
  return std::make_shared<SdlCursor>(cursor);
}

void set(const shell::Cursor* cursor) {
  // The cast yields null for a null pointer and for a foreign cursor alike, so both end at the
  // default.
  const auto* own = dynamic_cast<const SdlCursor*>(cursor);
  SDL_SetCursor(own ? own->get() : SDL_GetDefaultCursor());
}

void show(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace sdl_cursor
