/*
 * Turns a film player's state into pixels and keeps the subtitle picture that goes with it.
 * film_picture maps the indexed picture through a faded palette; draw_film centres the result on
 * black and outlines the subtitle over it. note_fade and film_subtitle update the FilmRun fields
 * that the drawing reads, so they have to run before the draw for a frame to match its step.
 */
#include "tqview/src/ui/menus/film_draw.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tqrender/src/text.hpp"

namespace ui {

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kSubtitleFont = 6;
constexpr std::uint32_t kSubtitleWidth = 200;
// The subtitle is centred on a 200-pixel column starting 60 pixels into the
// picture.
constexpr std::int32_t kSubtitleLeft = 60;

// `shown` of the colour and the rest of the fade colour v.
std::uint8_t faded(std::uint8_t colour, float shown, std::uint8_t v) {
  // A colour of 200 with a share of 0.25 and a fade colour of 0 gives 50.
  const float c = shown * static_cast<float>(colour) + (1.0f - shown) * static_cast<float>(v);
  // The test is negated because comparing NaN is false either way, so NaN ends here instead of
  // reaching the cast.
  if (!(c > 0.0f)) return 0;  // a fade of no number gives black
  return static_cast<std::uint8_t>(std::min(c, 255.0f));
}

std::int32_t to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

RgbaImage film_picture(const FilmRun& film) {
  const FilmPlayer& player = film.player;
  // Before the first fade the level is still 0, which would show nothing but the fade colour, so
  // the full share is used.
  const float share = film.faded ? player.fade_level : 1.0f;
  RgbaImage out;
  out.width = kFilmWidth;
  out.height = kFilmHeight;
  const std::size_t n = std::size_t{kFilmWidth} * kFilmHeight;
  out.pixels.assign(n * 4, 0);
  // The look-up table of the faded palette, made once a frame.
  std::array<std::array<std::uint8_t, 4>, 256> colours{};
  // Mixing 256 palette entries once spares doing it for each of the 64,000 pixels.
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* p = player.palette.colour(static_cast<std::uint8_t>(i));
    for (int c = 0; c < 3; ++c) colours[i][c] = faded(p[c], share, player.fade_colour);
    colours[i][3] = 255;
  }
  // A picture shorter than the frame fills only its front; the rest stays black and is made opaque
  // by the last loop.
  const std::size_t shown = std::min(n, player.picture.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& c = colours[player.picture[i]];
    std::copy(c.begin(), c.end(), out.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
  }
  for (std::size_t i = shown; i < n; ++i) out.pixels[i * 4 + 3] = 255;
  return out;
}

void draw_film(Canvas& canvas, std::int32_t scale, std::int32_t w, std::int32_t h,
               const FilmRun& film) {
  canvas::fill(canvas, kOpaqueBlack);
  const std::int32_t x = (w - static_cast<std::int32_t>(kFilmWidth)) / 2;
  const std::int32_t y = (h - static_cast<std::int32_t>(kFilmHeight)) / 2;
  text::draw_scaled(canvas, scale, film_picture(film), x, y);
  if (!film.subtitle_image || !film.player.subtitle) return;
  const RgbaImage& sub = *film.subtitle_image;
  // Worked out in 64 bits and clamped at the draw call. A subtitle 120 pixels wide starts (200 -
  // 120) / 2 + 60 = 100 pixels into the picture.
  const std::int64_t sx =
      std::int64_t{x} + (std::int64_t{kSubtitleWidth} - sub.width) / 2 + kSubtitleLeft;
  const std::int64_t sy = std::int64_t{y} + film.player.subtitle->value;
  text::draw_outlined(canvas, scale, sub, to_i32(sx), to_i32(sy));
}

void note_fade(FilmRun& film) {
  // Every fade moves the level or the target off the 0 a film starts with.
  if (film.player.fade_level != 0.0f || film.player.fade_target != 0.0f) film.faded = true;
}

bool film_subtitle(FilmRun& film, const FontSet* fonts, const Palette& colours) {
  std::optional<std::string> text;
  if (film.player.subtitle) text = film.player.subtitle->text;
  // The text is optional, so an empty subtitle and no subtitle count as different.
  if (text == film.subtitle_text) return false;
  film.subtitle_text = text;
  // Dropped first, so that an empty text, missing fonts or a failed rendering cannot leave the
  // previous subtitle's picture on screen.
  film.subtitle_image.reset();
  if (!text || text->empty() || !fonts) return true;
  const auto lines = font::wrap(*fonts, kSubtitleFont, *text, kSubtitleWidth);
  auto picture = font::render_text_styled(*fonts, kSubtitleFont, lines, colours, std::nullopt);
  if (picture) film.subtitle_image = std::move(*picture);
  return true;
}

}  // namespace ui
