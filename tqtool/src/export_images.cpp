/*
 * Carries out the image export commands. image_command bundles the loaded game data and images
 * picks an exporter by the word in argument 1. An exporter parses its arguments first, then gets
 * its sprites through a SpriteCache made for the requested scale; sheets and animations are drawn
 * on a canvas over one picture, while a shape gives a file per frame. Frames the decoder refused
 * are reported on err and skipped, whereas bad arguments, oversized pictures and failed writes end
 * the command with an error.
 */
#include "tqtool/src/export_images.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

#include "tqdata/src/datafolder.hpp"
#include "tqtool/src/export_picture.hpp"
#include "tqtool/src/png.hpp"
#include "tqtool/src/refusals.hpp"

namespace exports {

// The scale is set on the new cache before any sprite is asked of it, so one cache holds sprites
// of a single scale. Every scaler kind other than Nearest gives xbrz.
SpriteCache cache_for(const cli::Scale& scale) {
  SpriteCache cache = sprite::cache_new();
  sprite::cache_set_scale(
      cache, scale.factor,
      scale.scaler == cli::ScalerKind::Nearest ? Scaler::nearest() : Scaler::xbrz());
  return cache;
}

namespace {

// A missing argument stands for scale "1".
ErrorResult<SpriteCache> cache_arg(const cli::Args& args, std::size_t index) {
  auto scale = cli::parse_scale(cli::arg_text(args, index, "1"));
  if (!scale) return fail(std::move(scale).error());
  return cache_for(*scale);
}

// Unsigned decimal with an optional "+", reported as the standard library's
// integer parser words its failures.
ErrorResult<std::uint64_t> parse_plain_unsigned(std::string_view text, std::uint64_t max) {
  if (text.empty()) return fail(Error("cannot parse integer from empty string"));
  // Takes off one sign at most. A lone "+" leaves an empty text, which the next test reports as an
  // invalid digit, and "++5" fails there too.
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return fail(Error("invalid digit found in string"));
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too big for 64 bits and one above the caller's max get the same message: 4294967296
  // parses, but is refused when max is UINT32_MAX.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) {
    return fail(Error("number too large to fit in target type"));
  }
  return value;
}

}  // namespace

ErrorResult<Unit> export_shape(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err) {
  auto n = cli::arg_u32(args, 2, "0", "shape");
  if (!n) return fail(std::move(n).error());
  const std::uint64_t count = data.shapes.archive.count();
  if (*n >= count) {
    // The last valid number is worked out as signed, so an empty archive shows -1 here and not a
    // huge number.
    return fail(Error(fmt::format("shape {} out of range (0\u2013{})", *n,
                                  static_cast<std::int64_t>(count) - 1)));
  }
  auto cache = cache_arg(args, 3);
  if (!cache) return fail(std::move(cache).error());
  const std::filesystem::path folder = cli::arg_text(args, 4, "out");
  std::error_code ec;
  // The error code form reports failure without throwing, and a folder that already exists is no
  // error.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(Error(ec.message()));
  const ShapeRef shape = shape::get_shape(data.shapes, *n);
  const std::string name = fmt::format("shape {}", *n);
  for (const shape::Refusal& r : shape->refused) err << cli::refusal_line(name, r);
  for (std::uint32_t f = 0; f < shape->frames.size(); ++f) {
    // The sprite is still read after the cache is cleared below, so s has to hold its own
    // reference to it.
    const SpriteRef s = sprite::cache_get(*cache, data.sprites(), *n, f, false);
    cli::write_sprite_refusals(*cache, err);
    // Each frame is written once, so the cache keeps none of them.
    sprite::cache_clear(*cache);
    cache->total_bytes = 0;
    // The file number is the frame's index, so a skipped frame leaves a gap in the numbering.
    // Shape 7, frame 3 becomes shape0007_03.png.
    if (!s) continue;
    const std::string path = (folder / fmt::format("shape{:04}_{:02}.png", *n, f)).string();
    auto written = cli::write_png(path, s->width, s->height, s->pixels, out);
    if (!written) return written;
  }
  return Unit{};
}

namespace {

// The largest side among the sprites of frame 0 of the run's shapes, at
// least 1, judged without making any.
std::uint32_t largest_side(const SpriteCache& cache, const ImageData& data, std::uint32_t first,
                           std::uint32_t count) {
  const std::uint64_t shapes = data.shapes.archive.count();
  std::uint32_t largest = 1;
  // The sum is made in 64 bits: a first of 4294967290 and a count of 10 would wrap in 32 bits and
  // end the loop at once. Numbers past the archive's end are left out.
  for (std::uint64_t n = first; n < std::uint64_t{first} + count && n < shapes; ++n) {
    const auto size = sprite::planned_size(cache, data.sprites(), static_cast<std::uint32_t>(n), 0);
    if (size) largest = std::max({largest, size->width, size->height});
  }
  return largest;
}

}  // namespace

// Draws frame 0 of a run of shapes in a grid. The size is checked twice: once with the smallest
// cells possible, which turns away a hopeless count cheaply, and again by new_picture when the
// real cell size is known.
ErrorResult<Unit> export_sheet(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err) {
  auto first = cli::arg_u32(args, 2, "0", "first");
  if (!first) return fail(std::move(first).error());
  auto count = cli::arg_u32(args, 3, "64", "count");
  if (!count) return fail(std::move(count).error());
  if (*count == 0) return fail(Error("count must be > 0"));
  auto cache = cache_arg(args, 4);
  if (!cache) return fail(std::move(cache).error());
  // A short run narrows the sheet, so a count of 3 gives 3 columns. The test for 0 above keeps the
  // columns from being 0.
  Grid grid{1, std::min<std::uint32_t>(*count, 8)};
  // The smallest the sheet can be, refused before any frame is decoded.
  const std::uint64_t rows = grid.rows_for(*count);
  const char* hint = "lower the scale or count";
  if (auto fits = check_size(grid.columns * grid.cell(), rows * grid.cell(), hint); !fits)
    return fits;
  // A cell shows at most 256 unscaled pixels a side, so 512 at scale 2. corner_sprite gets the
  // same limit below, so that one large shape cannot swell the whole sheet.
  grid.content = std::min(largest_side(*cache, data, *first, *count), 256 * cache->scale);
  auto picture = new_picture(grid.columns * grid.cell(), rows * grid.cell(), kDarkBackground, hint);
  if (!picture) return fail(std::move(picture).error());
  auto canvas = canvas::make(*picture);
  if (!canvas) return fail(std::move(canvas).error());
  const std::uint64_t shapes = data.shapes.archive.count();
  // The rows were counted from the requested count, so cells for numbers past the last shape stay
  // background.
  for (std::uint32_t k = 0; k < *count && std::uint64_t{*first} + k < shapes; ++k) {
    const std::uint32_t n = *first + k;
    if (const auto* r = cli::refusal_of(*shape::get_shape(data.shapes, n), 0))
      err << cli::refusal_line(fmt::format("shape {}", n), *r);
    const SpriteRef cell = sprite::corner_sprite(*cache, data.sprites(), n, 0, grid.content);
    cli::write_sprite_refusals(*cache, err);
    // Cells are placed by k, not by the number drawn, so a shape without a sprite leaves its cell
    // empty and the others keep their places.
    if (cell) grid.place(*canvas, k, *cell);
  }
  return cli::write_png(cli::arg_text(args, 5, "sheet.png"), picture->width, picture->height,
                        std::move(picture->pixels), out);
}

namespace {

struct Weapon {
  std::uint32_t shape = 0;
  // Kept at 64 bits as parsed; overlay_record checks the range before narrowing it.
  std::uint64_t kind = 0;
};

// Has three outcomes: an error for bad numbers, an empty optional when argument 6 is missing or
// empty, and otherwise a weapon whose kind is 0 unless argument 7 gives one.
ErrorResult<std::optional<Weapon>> weapon_arg(const cli::Args& args) {
  if (args.size() <= 6 || args[6].empty()) return std::optional<Weapon>{};
  auto shape = parse_plain_unsigned(args[6], UINT32_MAX);
  if (!shape) return fail(std::move(shape).error());
  auto kind = parse_plain_unsigned(cli::arg_text(args, 7, "0"), UINT64_MAX);
  if (!kind) return fail(std::move(kind).error());
  return std::optional<Weapon>{Weapon{static_cast<std::uint32_t>(*shape), *kind}};
}

// The overlay record of frame entry i in direction d, dx already turned for
// a mirrored body; nothing when there is none. A kind past 32 bits names no
// record inside any entry.
std::optional<OverlayRecord> overlay_record(const WeaponOverlays& overlays, std::uint64_t action,
                                            std::uint64_t kind, std::uint64_t d, std::uint64_t i,
                                            bool mirrored) {
  // Without this test the cast would turn 4294967296 into 0 and draw the overlay of another kind.
  if (kind > UINT32_MAX) return std::nullopt;
  return overlay::record_at(overlays, static_cast<std::uint32_t>(action),
                            static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(d),
                            static_cast<std::uint32_t>(i), mirrored);
}

// Each frame the decoder refused, said once however often it is drawn.
class RefusedFrames {
 public:
  // Keeps references to both, so the archive and the stream must outlive this object.
  RefusedFrames(const ShapeArchive& shapes, std::ostream& err) : shapes_(shapes), err_(err) {}
  void note(std::uint32_t shape, std::uint32_t frame) {
    // The pair is remembered before the refusal is looked up, so a frame that is missing for
    // another reason is also looked up just once, and stays silent.
    if (!said_.emplace(shape, frame).second) return;
    if (const auto* r = cli::refusal_of(*shape::get_shape(shapes_, shape), frame))
      err_ << cli::refusal_line(fmt::format("shape {}", shape), *r);
  }

 private:
  const ShapeArchive& shapes_;
  std::ostream& err_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> said_;
};

// Pixels of alpha 128 or more, the hotspot on the anchor. The anchors lie
// inside the picture and hotspots within a scaled frame's sides, so the
// corner fits 32 bits.
void draw_at(Canvas& canvas, const Sprite& s, std::int64_t x, std::int64_t y) {
  canvas::stamp_sprite(canvas, s, static_cast<std::int32_t>(x - s.hotspot_x),
                       static_cast<std::int32_t>(y - s.hotspot_y), {128});
}

}  // namespace

// Lays an action out as a table with one row per direction and one column per frame entry, in
// cells of 128 unscaled pixels. The body is drawn first and the weapon's overlay, if one was asked
// for, on top of it.
ErrorResult<Unit> export_anim(const cli::Args& args, const ImageData& data, std::ostream& out,
                              std::ostream& err) {
  auto shape = cli::arg_u32(args, 2, "1", "shape");
  if (!shape) return fail(std::move(shape).error());
  auto action_number = cli::arg_usize(args, 3, "0", "action");
  if (!action_number) return fail(std::move(action_number).error());
  // The number is compared in full width before it is narrowed to 32 bits, so a huge one cannot
  // wrap round to a valid action. Out of range and absent end in the same message.
  const AnimAction* action =
      *action_number < kAnimActions
          ? anim::action(data.anim, *shape, static_cast<std::uint32_t>(*action_number))
          : nullptr;
  if (action == nullptr)
    return fail(Error(fmt::format("shape {} has no action {}", *shape, *action_number)));
  auto cache = cache_arg(args, 4);
  if (!cache) return fail(std::move(cache).error());
  auto weapon = weapon_arg(args);
  if (!weapon) return fail(std::move(weapon).error());
  const std::int64_t s = cache->scale;
  // At least 1, so an action without frames still gives the picture a width.
  const std::uint64_t frames = std::max<std::size_t>(action->frame_count(), 1);
  RefusedFrames refused(data.shapes, err);
  // The height of 1024 is eight directions of 128.
  auto picture = new_picture(128 * s * frames, 1024 * s, kDarkBackground, "lower the scale");
  if (!picture) return fail(std::move(picture).error());
  auto canvas = canvas::make(*picture);
  if (!canvas) return fail(std::move(canvas).error());
  for (std::uint64_t d = 0; d < action->directions.size(); ++d) {
    const auto& entries = action->directions[d];
    for (std::uint64_t i = 0; i < entries.size(); ++i) {
      const bool mirrored = (entries[i].frame_flags & anim::kMirroredFlag) != 0;
      const SpriteRef body =
          sprite::cache_get(*cache, data.sprites(), *shape, entries[i].frame, mirrored);
      if (!body) {
        // Leaving the entry here also leaves out its weapon, so no overlay floats without a body.
        refused.note(*shape, entries[i].frame);
        continue;
      }
      // The anchor is halfway across the cell and three quarters down. At scale 2, entry 1 of
      // direction 2 has x = 256 + 128 = 384 and y = 512 + 192 = 704.
      const std::int64_t x = 128 * s * static_cast<std::int64_t>(i) + 64 * s;
      const std::int64_t y = 128 * s * static_cast<std::int64_t>(d) + 96 * s;
      draw_at(*canvas, *body, x, y);
      // The first star opens the result, already checked for an error; what is tested is the
      // optional inside it.
      if (!*weapon) continue;
      const auto record =
          overlay_record(data.overlays, *action_number, (*weapon)->kind, d, i, mirrored);
      if (!record) continue;
      const SpriteRef over =
          sprite::cache_get(*cache, data.sprites(), (*weapon)->shape, record->frame, mirrored);
      if (over) {
        // The record's offsets are in unscaled pixels, so they are multiplied by the scale. The dx
        // was already turned for a mirrored body and must not be negated again.
        draw_at(*canvas, *over, x + record->dx * s, y + record->dy * s);
      } else {
        refused.note((*weapon)->shape, record->frame);
      }
    }
  }
  cli::write_sprite_refusals(*cache, err);
  out << fmt::format("shape {} action {}: {} frames \u00d7 8 dirs, repeat {}, flags {:#06x}\n",
                     *shape, *action_number, frames, action->frame_delay, action->flags);
  return cli::write_png(cli::arg_text(args, 5, "anim.png"), picture->width, picture->height,
                        std::move(picture->pixels), out);
}

// The word must be present, since at() throws when it is not. A word that matches no exporter is
// an error that names it.
ErrorResult<Unit> images(const cli::Args& args, const ImageData& data, std::ostream& out,
                         std::ostream& err) {
  const std::string& word = args.at(1);
  if (word == "shape") return export_shape(args, data, out, err);
  if (word == "sheet") return export_sheet(args, data, out, err);
  if (word == "anim") return export_anim(args, data, out, err);
  if (word == "fonts") return export_fonts(args, data, out, err);
  if (word == "cursors") return export_cursors(args, data, out, err);
  if (word == "gumps") return export_gumps(args, data, out, err);
  if (word == "film") return export_film(args, data, out);
  return fail(Error(fmt::format("{} is not an image export", word)));
}

ImageData image_data(const std::filesystem::path& folder, const GameData& game) {
  // The values are matched to ImageData's fields by position, so their order must follow the
  // struct's.
  return {folder,          game.shapes, game.palette, game.transforms,
          game.shape_info, game.anim,   game.overlays};
}

ErrorResult<Unit> image_command(const cli::Args& args, const cli::LoadedData& loaded,
                                std::ostream& out, std::ostream& err) {
  return images(args, image_data(args.at(0), loaded.game), out, err);
}

}  // namespace exports
