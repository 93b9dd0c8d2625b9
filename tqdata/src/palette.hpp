#pragma once
// The game's palette (STATIC/TQPAL.PAL) and colour transforms
// (STATIC/XFORMPAL.DAT).
//
// Palette file:
//   0    4 bytes    not read
//   4    256 * 3    red, green, blue, 6 bits each
//   772  ...        not read
//
// Transform file, a Flex archive:
//   entry 0  first 256 bytes: byte i is the palette index that i maps to
//   entry 1  first 28 bytes: seven translucent colours of red, green, blue,
//            alpha, 6 bits each, for the pixel values 8 to 14

#include <array>
#include <cstdint>
#include <optional>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"

// 256 colours of R, G, B, A; every alpha is 255.
struct Palette {
  std::array<std::uint8_t, 1024> rgba{};

  const std::uint8_t* colour(std::uint8_t index) const { return rgba.data() + 4 * index; }
};

struct ColourTransforms {
  std::array<std::uint8_t, 256> table{};                 // palette index -> palette index
  std::array<std::array<std::uint8_t, 4>, 7> colours{};  // pixel value 8 + k -> colours[k]
};

namespace palette {

constexpr std::size_t kPaletteFileSize = 772;
constexpr std::uint8_t kFirstTranslucent = 8;
constexpr std::uint8_t kLastTranslucent = 14;

// (v << 2) | (v >> 4 & 3) in the low 8 bits: 0 -> 0, 32 -> 130, 63 -> 255.
constexpr std::uint8_t widen_channel(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | ((v >> 4) & 3));
}
// (min(a, 63) * 255 + 31) / 63: 25 -> 101, 63 and above -> 255.
constexpr std::uint8_t widen_alpha(std::uint8_t a) {
  const unsigned clamped = a < 63 ? a : 63;
  return static_cast<std::uint8_t>((clamped * 255 + 31) / 63);
}

DataResult<Palette> parse(ByteView bytes);
// None when the archive does not hold the transform layout.
std::optional<ColourTransforms> parse_transforms(const FlexArchive& archive);
// The identity table with the game's seven default translucent colours.
ColourTransforms builtin_transforms();
// The palette colour nearest to `rgb` (red | green << 8 | blue << 16), sent
// through the transform table; ties go to the lower index.
std::uint32_t remap_nearest(const std::array<std::uint8_t, 256>& table, const Palette& palette,
                            std::uint32_t rgb);

}  // namespace palette
