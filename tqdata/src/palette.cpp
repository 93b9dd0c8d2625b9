/*
 * Expands 6-bit palette and transform colours to 8 bits a channel, and recolours RGB values
 * through a transform table. remap_nearest takes a Palette from parse and an index table, which
 * parse_transforms or builtin_transforms supplies.
 */
#include "tqdata/src/palette.hpp"

#include <algorithm>
#include <limits>

namespace palette {

DataResult<Palette> parse(ByteView bytes) {
  if (bytes.size() < kPaletteFileSize) return fail(DataError::bad("palette too short"));
  Palette out;
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* rgb = bytes.data() + 4 + 3 * i;
    out.rgba[4 * i + 0] = widen_channel(rgb[0]);
    out.rgba[4 * i + 1] = widen_channel(rgb[1]);
    out.rgba[4 * i + 2] = widen_channel(rgb[2]);
    out.rgba[4 * i + 3] = 255;
  }
  return out;
}

namespace {

std::array<std::uint8_t, 256> identity_table() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  return table;
}

}  // namespace

std::optional<ColourTransforms> parse_transforms(const FlexArchive& archive) {
  if (archive.count() < 2) return std::nullopt;
  const auto colours = flex::entry(archive, 1);
  // 28 bytes are seven colours of four, so the loop below ends its reads at byte 27. Missing
  // colours reject the whole archive, while a missing or short table merely falls back to the
  // identity.
  if (!colours || colours->size() < 28) return std::nullopt;

  ColourTransforms out;
  const auto table = flex::entry(archive, 0);
  if (table && table->size() >= 256) {
    std::copy_n(table->begin(), 256, out.table.begin());
  } else {
    out.table = identity_table();
  }
  for (std::size_t k = 0; k < out.colours.size(); ++k) {
    const std::uint8_t* c = colours->data() + 4 * k;
    // Alpha is scaled by division and clamped, unlike the colour channels: 6-bit values 25, 25,
    // 25, 25 give 101 for all four, but 32 gives 130 as a colour and (32 * 255 + 31) / 63 = 130 as
    // alpha.
    out.colours[k] = {widen_channel(c[0]), widen_channel(c[1]), widen_channel(c[2]),
                      widen_alpha(c[3])};
  }
  return out;
}

ColourTransforms builtin_transforms() {
  ColourTransforms out;
  out.table = identity_table();
  out.colours = {{{109, 109, 109, 101},
                  {36, 36, 36, 142},
                  {190, 195, 105, 93},
                  {255, 255, 255, 81},
                  {255, 81, 81, 146},
                  {60, 60, 255, 215},
                  {0, 0, 121, 134}}};
  return out;
}

std::uint32_t remap_nearest(const std::array<std::uint8_t, 256>& table, const Palette& palette,
                            std::uint32_t rgb) {
  const int r = static_cast<int>(rgb & 0xFF);
  const int g = static_cast<int>((rgb >> 8) & 0xFF);
  const int b = static_cast<int>((rgb >> 16) & 0xFF);
  int best = std::numeric_limits<int>::max();
  std::size_t nearest = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* c = palette.rgba.data() + 4 * i;
    const int dr = r - c[0];
    const int dg = g - c[1];
    const int db = b - c[2];
    // At most 3 * 255 * 255 = 195,075, so an int holds it.
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  // The table is applied after the search, so the result can differ from the nearest colour
  // itself. The top byte of the result is zero, as the input's top byte is ignored.
  const std::uint8_t* found = palette.colour(table[nearest]);
  return static_cast<std::uint32_t>(found[0]) | (static_cast<std::uint32_t>(found[1]) << 8) |
         (static_cast<std::uint32_t>(found[2]) << 16);
}

}  // namespace palette
