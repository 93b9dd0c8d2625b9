#include "tests/support/fixture_film.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/pixel_face.hpp"

namespace support {

namespace {

// Palette indices of the scene. The sky is 20 bands of 8 rows.
enum Ink : std::uint8_t {
  kSkyTop = 1,
  kSkyBands = 20,
  kStar = 21,
  kSun = 30,
  kGlow = 31,
  kFarHills = 40,
  kNearHills = 41,
  kStone = 50,
  kShade = 51,
  kWindow = 52,
  kFlag = 53,
  kDoor = 54,
  kPath = 70,
};

constexpr int kSunX = 110;
constexpr int kSunRadius = 14;
constexpr int kGlowRadius = 19;
constexpr int kSunHidden = 400;

struct Bump {
  int x, y, spread;
};

// Hill lines as the lowest of a few parabolas; integers only, so every
// machine writes the same bytes.
int hill_line(const std::array<Bump, 3>& bumps, int x) {
  int top = 200;
  for (const Bump& b : bumps) top = std::min(top, b.y + (x - b.x) * (x - b.x) / b.spread);
  return top;
}

int far_line(int x) {
  return std::min(hill_line({{{60, 118, 90}, {170, 124, 120}, {290, 112, 70}}}, x), 152);
}
int near_line(int x) { return hill_line({{{20, 158, 300}, {250, 150, 260}, {140, 168, 400}}}, x); }

bool is_star(int x, int y) {
  const std::uint32_t h = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
  return y < 64 && (h >> 24) < 3;
}

// The tower: a crenellated keep standing on the near hill, with a flag.
int tower_pixel(int x, int y) {
  const int base = near_line(246) + 4;
  if (x == 246 && y >= 36 && y < 62) return kShade;
  if (x > 246 && x <= 262 && y >= 36 && y < 46 - (x - 246) / 3) return kFlag;
  if (x < 230 || x > 262 || y >= base) return -1;
  if (y < 62) return -1;
  if (y < 70) return (x - 230) % 8 < 5 ? (x >= 256 ? kShade : kStone) : -1;
  if (x >= 241 && x <= 251 && y >= base - 22) return kDoor;
  if (x >= 243 && x <= 249 && y >= 92 && y < 110) return kWindow;
  return x >= 254 ? kShade : kStone;
}

int path_pixel(int x, int y) {
  const int base = near_line(246) + 4;
  if (y < base) return -1;
  const int d = y - base;
  const int centre = 246 - d * 3 / 2;
  return std::abs(x - centre) <= 3 + d * 2 / 5 ? kPath : -1;
}

std::uint8_t scene_pixel(int x, int y, int sun_y) {
  if (const int t = tower_pixel(x, y); t >= 0) return static_cast<std::uint8_t>(t);
  if (const int p = path_pixel(x, y); p >= 0) return static_cast<std::uint8_t>(p);
  if (y >= near_line(x)) return kNearHills;
  if (y >= far_line(x)) return kFarHills;
  const int dx = x - kSunX;
  const int dy = y - sun_y;
  if (dx * dx + dy * dy <= kSunRadius * kSunRadius) return kSun;
  if (dx * dx + dy * dy <= kGlowRadius * kGlowRadius) return kGlow;
  if (is_star(x, y)) return kStar;
  return static_cast<std::uint8_t>(kSkyTop + std::min(y / 8, kSkyBands - 1));
}

FramePicture scene(int sun_y) {
  FramePicture p = FramePicture::solid(320, 200, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) p.set(x, y, scene_pixel(x, y, sun_y));
  }
  return p;
}

// The part of the picture that changes when the sun climbs from `from` to
// `to`, drawn whole.
FramePicture sun_patch(int from, int to) {
  const int left = kSunX - kGlowRadius - 1;
  const int top = std::max(to - kGlowRadius - 1, 0);
  const int bottom = std::min(from + kGlowRadius + 1, 199);
  FramePicture p = FramePicture::solid(2 * (kGlowRadius + 1) + 1, bottom - top + 1, 0);
  for (std::uint32_t j = 0; j < p.height; ++j) {
    for (std::uint32_t i = 0; i < p.width; ++i)
      p.set(i, j, scene_pixel(left + static_cast<int>(i), top + static_cast<int>(j), to));
  }
  p.x_offset = static_cast<std::int16_t>(-left);
  p.y_offset = static_cast<std::int16_t>(-top);
  return p;
}

struct Mood {
  Rgb6 sky_top, horizon, star, far, near, stone, shade, window, flag, door, path, sun, glow;
};

std::uint8_t mix(std::uint8_t a, std::uint8_t b, int k, int n) {
  return static_cast<std::uint8_t>((a * (n - k) + b * k) / n);
}

std::vector<Rgb6> palette_of(const Mood& m) {
  std::vector<Rgb6> c(256, Rgb6{0, 0, 0});
  for (int k = 0; k < kSkyBands; ++k) {
    for (int ch = 0; ch < 3; ++ch)
      c[kSkyTop + k][ch] = mix(m.sky_top[ch], m.horizon[ch], k, kSkyBands - 1);
  }
  c[kStar] = m.star;
  c[kSun] = m.sun;
  c[kGlow] = m.glow;
  c[kFarHills] = m.far;
  c[kNearHills] = m.near;
  c[kStone] = m.stone;
  c[kShade] = m.shade;
  c[kWindow] = m.window;
  c[kFlag] = m.flag;
  c[kDoor] = m.door;
  c[kPath] = m.path;
  return c;
}

const Mood kNight = {{2, 2, 10},   {10, 6, 20},  {60, 60, 63}, {4, 6, 12}, {3, 10, 6},
                     {14, 14, 18}, {9, 9, 13},   {20, 16, 6},  {20, 4, 4}, {8, 5, 3},
                     {12, 10, 8},  {63, 60, 30}, {63, 44, 16}};
const Mood kDawn = {{14, 20, 40}, {63, 40, 20}, {22, 26, 44}, {14, 16, 28}, {12, 30, 12},
                    {34, 32, 30}, {24, 22, 22}, {63, 56, 20}, {52, 8, 8},   {22, 14, 8},
                    {44, 36, 22}, {63, 60, 30}, {63, 44, 16}};
const Mood kDay = {{20, 36, 60}, {44, 54, 63}, {24, 40, 61}, {20, 32, 30}, {18, 44, 14},
                   {44, 42, 40}, {32, 30, 30}, {63, 58, 24}, {60, 10, 10}, {28, 18, 10},
                   {52, 44, 28}, {63, 63, 44}, {63, 56, 30}};

std::vector<std::int8_t> chime() {
  std::vector<std::int8_t> s;
  for (int i = 0; i < 2205; ++i) {
    const int level = 60 - i * 60 / 2205;
    s.push_back(static_cast<std::int8_t>((i % 20 < 10) ? level : -level));
  }
  return s;
}

FramePicture letter(std::string_view ink) {
  // One column of shadow and one of spacing to the right, a row of shadow
  // below; the hotspot row is the baseline.
  FramePicture p = FramePicture::blank(7, 8);
  p.y_offset = 6;
  for (std::uint32_t y = 0; y < 7; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) {
      if (ink[y * 5 + x] != '#') continue;
      p.set(x, y, fixture_font::kInk);
      if (p.mask[(y + 1) * p.width + x + 1] == 0) p.set(x + 1, y + 1, fixture_font::kEdge);
    }
  }
  return p;
}

// The film's letters: the pixel face's capitals, digits and a few marks;
// small letters show as capitals.
std::string_view glyph_of(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const bool drawn = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::string_view(".,!?':-").find(c) != std::string_view::npos;
  return drawn ? pixel_face::glyph(c) : std::string_view();
}

}  // namespace

Bytes film_font_shape() {
  ShapeWriter s;
  for (int c = 0; c < 128; ++c) {
    const std::string_view ink = glyph_of(static_cast<char>(c));
    if (c < 32 || c > 126) {
      s.add_empty();
    } else if (ink.empty()) {
      FramePicture space = FramePicture::blank(4, 8);
      space.y_offset = 6;
      s.add(space);
    } else {
      s.add(letter(ink));
    }
  }
  return s.build();
}

Bytes fixture_intro_film() {
  FilmWriter film;
  film.chunk(film_palette_chunk(palette_of(kNight)));
  film.chunk(film_frame_chunk(scene(kSunHidden)));
  film.chunk(film_palette_chunk(palette_of(kDawn)));
  film.chunk(film_frame_chunk(sun_patch(kSunHidden - 230, 150), Compression::Literal));
  // The text right before the sound: one event shows the one and plays the
  // other.
  film.chunk(film_text_chunk(172, "The Keeper wakes."));
  const auto sound = film.chunk(film_sound_chunk(11025, false, chime()));
  film.chunk(film_frame_chunk(sun_patch(150, 122)));
  film.chunk(film_palette_chunk(palette_of(kDay)));
  film.chunk(film_frame_chunk(sun_patch(122, 92)));
  // A frame a second; kind 14 plays entry n when it is a sound and shows
  // entry n - 1 when it is a text.
  film.cue(0, 8, 0).cue(0, 3, 1).cue(0, 7, 70);
  film.cue(1, 14, static_cast<std::uint16_t>(sound));
  film.cue(2, 12, 15).cue(3, 5, 2);
  film.cue(4, 18, 0).cue(4, 9, 0).cue(4, 4, 0);
  return film.build();
}

}  // namespace support
