/*
 * Loads the menu art and fonts from the data folder and turns gump frames into sprites ready to
 * draw. draw_shape makes a sprite through make_sprite on first use, keeps it in art.sprites and
 * draws it from there afterwards. The cache key holds shape, frame, zoom and border but neither
 * scale nor smoothing, so set_look has to empty the cache when one of those changes. Callers work
 * in interface pixels; art.scale comes in only when the sprite is made and placed.
 */
#include "tqview/src/ui/windows/art.hpp"

#include <algorithm>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/font.hpp"
#include "tqrender/src/upscale.hpp"

namespace art {

namespace {

namespace fs = std::filesystem;

// Far past any window's need; keeps zoom × scale from wrapping.
constexpr std::uint64_t kMaxFactor = 256;

// A failure at any stage gives none, so a caller cannot tell a missing file from an unreadable
// one.
std::optional<FlexArchive> read_flex(const fs::path& folder, std::string_view name) {
  auto path = gamedata::find_file(folder, name);
  if (!path) return std::nullopt;
  auto bytes = gamedata::read_file(*path);
  if (!bytes) return std::nullopt;
  auto archive = flex::parse(std::move(*bytes));
  if (!archive) return std::nullopt;
  return std::move(*archive);
}

// The cast brings back the sign: a stored 0xFFFF gives -1.
std::int32_t i16(const std::uint8_t* p) { return static_cast<std::int16_t>(bytes::load_u16(p)); }

// Zeroes all four channels of the outermost pixels. A picture no more than two pixels wide or high
// vanishes completely.
void clear_ring(RgbaImage& picture) {
  const std::uint32_t w = picture.width;
  const std::uint32_t h = picture.height;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (y == 0 || x == 0 || y + 1 == h || x + 1 == w) {
        std::fill_n(picture.pixels.begin() + (std::size_t{y} * w + x) * 4, 4, std::uint8_t{0});
      }
    }
  }
}

// The frame as a sprite at zoom × the art's scale; none for a missing frame
// or one too large to enlarge.
SpriteRef make_sprite(const MenuArt& art, std::uint32_t shape, std::uint32_t frame,
                      std::uint32_t zoom, bool clear_border) {
  const auto planes = shape::frame_planes(art.gumps, shape, frame);
  if (!planes) return nullptr;
  RgbaImage picture = shape::frame_to_rgba(*planes, art.colours, nullptr);
  // Done before enlarging, so the ring is one pixel of the art whatever the factor.
  if (clear_border) clear_ring(picture);
  const std::uint64_t wide = std::uint64_t{zoom} * static_cast<std::uint64_t>(art.scale);
  if (wide > kMaxFactor) return nullptr;
  const auto factor = static_cast<std::uint32_t>(wide);
  if (factor > 1) {
    if (!upscale::fits(picture.width, picture.height, factor)) return nullptr;
    picture.pixels = art.smooth
                         ? upscale::scale(picture.pixels, picture.width, picture.height, factor)
                         : upscale::nearest(picture.pixels, picture.width, picture.height, factor);
    picture.width *= factor;
    picture.height *= factor;
  }
  const auto z = static_cast<std::int32_t>(zoom);
  // The offsets grow by zoom alone while the picture grows by zoom × scale, so the hotspot stays
  // in interface pixels; draw_shape relies on that when it multiplies by the scale after
  // subtracting it.
  return std::make_shared<const Sprite>(
      sprite::make(std::move(picture), z * planes->x_offset, z * planes->y_offset));
}

}  // namespace

// A record of 10, 20, 110, 80 becomes the area at (10, 20), 100 wide and 60 high.
std::vector<GumpArea> read_page_table(ByteView bytes) {
  std::vector<GumpArea> table;
  table.reserve(bytes.size() / 8);
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    const std::uint8_t* p = bytes.data() + at;
    const std::int32_t x0 = i16(p);
    const std::int32_t y0 = i16(p + 2);
    table.push_back({x0, y0, i16(p + 4) - x0, i16(p + 6) - y0});
  }
  return table;
}

std::optional<MenuArt> load(const fs::path& data_folder, const Palette& palette) {
  auto gumps = read_flex(data_folder, "STATIC/TQGUMPS.FLX");
  if (!gumps) return std::nullopt;
  MenuArt art;
  art.gumps = shape::new_archive(std::move(*gumps));
  art.colours = palette;
  if (auto path = gamedata::find_file(data_folder, "STATIC/GUMPAGE.DAT")) {
    if (auto bytes = gamedata::read_file(*path)) art.page_table = read_page_table(*bytes);
  }
  return art;
}

std::optional<MenuState> load_fonts(const fs::path& data_folder, const Palette& palette) {
  auto archive = read_flex(data_folder, "STATIC/TQFONTS.FLX");
  if (!archive) return std::nullopt;
  MenuState fonts;
  fonts.fonts = font::fonts_from_flex(*archive);
  fonts.data_folder = data_folder;
  fonts.colours = palette;
  const char language = gamedata::effective_language(data_folder);
  fonts.diary_frame = language == 'F' ? 1 : language == 'G' ? 2 : 0;
  return fonts;
}

// The scale is raised to 1 before the comparison, so asking again for the same look keeps the
// cache.
void set_look(MenuArt& art, std::int32_t scale, bool smooth) {
  scale = std::max(scale, 1);
  if (scale == art.scale && smooth == art.smooth) return;
  art.scale = scale;
  art.smooth = smooth;
  art.sprites.clear();
}

// Measures the art itself, before any zoom or scale.
std::optional<FrameSize> frame_size(const MenuArt& art, std::uint32_t shape, std::uint32_t frame) {
  const ShapeRef s = shape::get_shape(art.gumps, shape);
  if (!s || frame >= s->frames.size() || s->frames[frame].empty()) return std::nullopt;
  const Frame& f = s->frames[frame];
  return FrameSize{f.width, f.height, f.x_offset, f.y_offset};
}

ScreenRect draw_shape(MenuArt& art, Canvas& canvas, std::uint32_t shape, std::uint32_t frame,
                      std::int32_t x, std::int32_t y, std::uint32_t zoom, bool clear_border) {
  // Raised before the key is built, so zoom 0 and zoom 1 share one sprite.
  zoom = std::max<std::uint32_t>(zoom, 1);
  const ArtSpriteKey key{shape, frame, zoom, clear_border};
  auto found = art.sprites.find(key);
  if (found == art.sprites.end()) {
    SpriteRef made = make_sprite(art, shape, frame, zoom, clear_border);
    // A failure is not cached; the next call tries again.
    if (!made) return {x, y, 0, 0};
    found = art.sprites.emplace(key, std::move(made)).first;
  }
  const Sprite& sprite = *found->second;
  const std::int32_t left = x - sprite.hotspot_x;
  const std::int32_t top = y - sprite.hotspot_y;
  canvas::draw_sprite(canvas, sprite, art.scale * left, art.scale * top);
  // Dividing by the scale returns to interface pixels: a frame 50 wide at zoom 2 and scale 3 makes
  // a sprite 300 wide and is reported as 100.
  return {left, top, static_cast<std::int32_t>(sprite.width) / art.scale,
          static_cast<std::int32_t>(sprite.height) / art.scale};
}

}  // namespace art
