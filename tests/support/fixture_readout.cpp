/*
 * Prints parts of a game folder as plain text: the glyphs of one font, or the Avatar and items of
 * a loaded game. Both entry points turn their text argument into a bounded number, load the data
 * and then print to stdout. Errors go to stderr, and the return value tells them apart: 2 for a
 * bad number, 1 for data that is absent or will not load, 0 for success.
 */
#include "tests/support/fixture_readout.hpp"

#include <fmt/format.h>

#include <map>
#include <string>

#include "tests/support/save_check.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/font.hpp"
#include "tqdata/src/gamedata.hpp"
#include "tqengine/src/run/start.hpp"

namespace support {

namespace fs = std::filesystem;

namespace {

// std::stoul throws on text that does not start with a number and on values too large for unsigned
// long; the catch turns both into nullopt. "-1" wraps to the largest unsigned long and so fails
// the limit.
std::optional<std::uint32_t> number(std::string_view text, std::uint32_t limit) {
  try {
    const unsigned long n = std::stoul(std::string(text));
    if (n <= limit) return static_cast<std::uint32_t>(n);
  } catch (const std::exception&) {}
  return std::nullopt;
}

// The palette index that most of a font's ink has: the letters' body, as
// against their shadow.
std::uint8_t body_ink(const Shape& font) {
  std::map<std::uint8_t, std::size_t> counts;
  for (const Frame& f : font.frames) {
    for (std::size_t i = 0; i < f.mask.size(); ++i) {
      if (f.mask[i] != 0) ++counts[f.pixels[i]];
    }
  }
  std::uint8_t best = 0;
  std::size_t most = 0;
  for (const auto& [index, count] : counts) {
    // The map runs in ascending index order and the comparison is strict, so a tie goes to the
    // lowest index. A font without ink yields 0.
    if (count > most) best = index, most = count;
  }
  return best;
}

std::optional<FontSet> read_fonts(const fs::path& folder) {
  const auto path = gamedata::find_file(folder, "STATIC/TQFONTS.FLX");
  if (!path) return std::nullopt;
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return std::nullopt;
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) return std::nullopt;
  return font::fonts_from_flex(*archive);
}

}  // namespace

int print_glyphs(const fs::path& folder, std::string_view font_arg) {
  const auto f = number(font_arg, 255);
  if (!f) {
    fmt::print(stderr, "tqfixture: bad font number {}\n", font_arg);
    return 2;
  }
  const auto fonts = read_fonts(folder);
  if (!fonts) {
    fmt::print(stderr, "tqfixture: no readable STATIC/TQFONTS.FLX in {}\n", folder.string());
    return 1;
  }
  // The bounds test must come first, since the second test indexes with the same number.
  if (*f >= fonts->fonts.size() || fonts->fonts[*f]->frames.empty()) {
    fmt::print(stderr, "tqfixture: the game has no font {}\n", *f);
    return 1;
  }
  const Shape& shape = *fonts->fonts[*f];
  const std::uint8_t body = body_ink(shape);
  for (std::uint32_t c = 32; c < shape.frames.size(); ++c) {
    const Frame& g = shape.frames[c];
    if (g.empty()) continue;
    fmt::print("glyph {} {} {} {}\n", c, g.width, g.height, g.y_offset);
    for (std::uint32_t y = 0; y < g.height; ++y) {
      std::string row;
      for (std::uint32_t x = 0; x < g.width; ++x) {
        const std::size_t i = std::size_t{y} * g.width + x;
        // The mask decides before the colour does, so an undrawn pixel prints '.' even if its
        // stored index equals the body's.
        row += g.mask[i] == 0 ? '.' : g.pixels[i] == body ? '#' : '+';
      }
      fmt::print("{}\n", row);
    }
  }
  return 0;
}

int print_saved(const fs::path& folder, std::string_view slot_arg) {
  const auto slot = number(slot_arg, 65535);
  if (!slot) {
    fmt::print(stderr, "tqfixture: bad slot number {}\n", slot_arg);
    return 2;
  }
  auto g = game::start_or_load(folder, true, *slot, std::nullopt);
  if (!g) {
    fmt::print(stderr, "tqfixture: {}\n", g.error().to_string());
    return 1;
  }
  if (const Item* a = world::find(g->world, kAvatar)) {
    fmt::print("avatar at {},{},{} map {}\n", a->stored.x, a->stored.y, a->stored.z,
               g->world.map());
  }
  for (const std::string& line : saved_inventory(*g)) fmt::print("{}\n", line);
  return 0;
}

}  // namespace support
