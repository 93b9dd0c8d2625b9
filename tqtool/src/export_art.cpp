// The exports that read their own files: fonts, cursors and gumps; and the
// reading of the pieces of game data that the sprite exports need.

#include <fmt/format.h>

#include <algorithm>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/font.hpp"
#include "tqtool/src/export_images.hpp"
#include "tqtool/src/export_picture.hpp"
#include "tqtool/src/png.hpp"
#include "tqtool/src/refusals.hpp"

namespace exports {

namespace {

constexpr const char* kDefaultText = "Greetings! Who are you that you dare address the Dadodar?";
constexpr std::uint32_t kFonts = 16;

// The bytes are moved into the parser, and a failed read or a failed parse reaches the caller
// through the same result.
DataResult<FlexArchive> read_flex(const std::filesystem::path& folder, std::string_view name) {
  auto bytes = gamedata::read_game_file(folder, nullptr, name);
  if (!bytes) return fail(std::move(bytes).error());
  return flex::parse(std::move(*bytes));
}

// A frame a gump list names; the shape is shared, never copied, since many
// list entries or archive rows may name the same one.
struct GumpFrame {
  std::uint64_t gump = 0;
  std::uint64_t frame = 0;
  ShapeRef shape;

  // Does no range check: gump_frames stores only frame numbers it has just walked in this same
  // shape.
  const Frame& planes() const { return shape->frames[frame]; }
};

Sprite frame_sprite(const Frame& frame, const Palette& palette) {
  return sprite::make(shape::frame_to_rgba(frame, palette, nullptr), frame.x_offset,
                      frame.y_offset);
}

// The frames a gump list names, in order; entries that are absent or do not
// parse, missing frames and empty frames are dropped, and frames the decoder
// refused are said on `err`.
std::vector<GumpFrame> gump_frames(const FlexArchive& archive,
                                   const std::optional<std::vector<std::uint64_t>>& list,
                                   std::ostream& err) {
  // One SharedDecoding serves the whole run, so it must outlive the calls of add below.
  std::vector<GumpFrame> out;
  shape::SharedDecoding shared;
  auto add = [&](std::uint64_t gump, bool every_frame) {
    if (gump >= archive.count()) return;
    ShapeRef shape = shape::decode_entry(archive, static_cast<std::size_t>(gump), shared);
    // Without every_frame the count is 0 or 1, so a shape with no frames adds nothing and frame 0
    // is not touched.
    const std::size_t frames =
        every_frame ? shape->frames.size() : std::min<std::size_t>(1, shape->frames.size());
    for (std::size_t f = 0; f < frames; ++f) {
      // A width of 0 marks a frame with nothing to draw; a refusal is looked up only for those,
      // and one without a refusal is dropped silently.
      if (shape->frames[f].width != 0) {
        out.push_back({gump, f, shape});
      } else if (const auto* r = cli::refusal_of(*shape, f)) {
        err << cli::refusal_line(fmt::format("gump {}", gump), *r);
      }
    }
  };
  // With no list the result is a survey, the first frame of each entry. A list asks for every
  // frame of the gumps it names, and a gump named twice appears twice.
  if (!list) {
    for (std::size_t g = 0; g < archive.count(); ++g) add(g, false);
  } else {
    for (std::uint64_t g : *list) add(g, true);
  }
  return out;
}

// The top-left `side` x `side` of a frame as RGBA: only what a grid cell shows.
RgbaImage cell_image(const Frame& frame, std::uint32_t side, const Palette& palette) {
  if (frame.width <= side && frame.height <= side)
    return shape::frame_to_rgba(frame, palette, nullptr);
  // The cut frame's own offsets are left unset; the caller takes the hotspot from the full frame
  // instead.
  Frame cut;
  cut.width = std::min(frame.width, side);
  cut.height = std::min(frame.height, side);
  for (std::uint32_t y = 0; y < cut.height; ++y) {
    // Rows are found by the full frame's width, not the cut one's. For a frame 400 wide and a side
    // of 320, row 2 is copied from 800 up to 1120. Pixels and mask take the same range, so they
    // stay matched.
    const auto from = static_cast<std::ptrdiff_t>(std::size_t{y} * frame.width);
    const auto to = from + static_cast<std::ptrdiff_t>(cut.width);
    cut.pixels.insert(cut.pixels.end(), frame.pixels.begin() + from, frame.pixels.begin() + to);
    cut.mask.insert(cut.mask.end(), frame.mask.begin() + from, frame.mask.begin() + to);
  }
  return shape::frame_to_rgba(cut, palette, nullptr);
}

}  // namespace

DataResult<FontSet> read_fonts(const std::filesystem::path& folder) {
  auto archive = read_flex(folder, "STATIC/TQFONTS.FLX");
  if (!archive) return fail(std::move(archive).error());
  return font::fonts_from_flex(*archive);
}

// Works in two passes because the picture's size depends on the texts: each font's line is wrapped
// and rendered first, adding up the height and keeping the widest, and then the images are stamped
// below one another. A font that fails to render ends the export before anything is written.
ErrorResult<Unit> export_fonts(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err) {
  auto read = read_fonts(data.folder);
  if (!read) return fail(Error(read.error()));
  const FontSet& fonts = *read;
  // Refused glyphs are reported up front and do not stop the export. The set may hold fewer or
  // more fonts than kFonts, so both limits apply.
  for (std::uint32_t f = 0; f < kFonts && f < fonts.fonts.size(); ++f) {
    for (const shape::Refusal& r : fonts.fonts[f]->refused)
      err << cli::refusal_line(fmt::format("font {}", f), r);
  }
  const std::string text = cli::arg_text(args, 2, kDefaultText);
  std::vector<RgbaImage> images;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  for (std::uint32_t f = 0; f < kFonts; ++f) {
    const auto lines = font::wrap(fonts, f, fmt::format("{}: {}", f, text), 300);
    auto image = font::render_text_styled(fonts, f, lines, data.palette, std::nullopt);
    if (!image) return fail(Error(image.error()).context(fmt::format("font {}", f)));
    images.push_back(std::move(*image));
    width = std::max<std::uint64_t>(width, images.back().width);
    // Each image takes its height plus a gap of 4, so heights 10 and 12 give 30. The stamping loop
    // below must step by the same gap, or the last lines would not fit.
    height += std::uint64_t{images.back().height} + 4;
  }
  auto picture = new_picture(width, height, kGreyBackground, "use a shorter text");
  if (!picture) return fail(std::move(picture).error());
  auto canvas = canvas::make(*picture);
  if (!canvas) return fail(std::move(canvas).error());
  std::int32_t y = 0;
  for (RgbaImage& image : images) {
    // Worked out before the stamp, since the image is moved away there and its height should not
    // be read afterwards.
    const std::int32_t next = y + static_cast<std::int32_t>(image.height) + 4;
    canvas::stamp_sprite(*canvas, sprite::make(std::move(image), 0, 0), 0, y, {1});
    y = next;
  }
  return cli::write_png(cli::arg_text(args, 3, "fonts.png"), picture->width, picture->height,
                        std::move(picture->pixels), out);
}

// Draws the cursor frames in a grid of eight columns and prints one line per frame. The number at
// the start of a line is also the cell's place in the grid, so the text serves as the key to the
// picture.
ErrorResult<Unit> export_cursors(const cli::Args& args, const ImageData& data, std::ostream& out,
                                 std::ostream& err) {
  auto bytes = gamedata::read_game_file(data.folder, nullptr, "STATIC/TQMOUSE.SHP");
  if (!bytes) return fail(Error(bytes.error()));
  auto shape = shape::parse(*bytes);
  if (!shape) return fail(Error(shape.error()));
  for (const shape::Refusal& r : shape->refused) err << cli::refusal_line("cursor shape", r);
  Grid grid{0, 8};
  // The cell takes the largest side found in any frame, so nothing is cut and the frames can be
  // drawn whole.
  for (const Frame& f : shape->frames) grid.content = std::max({grid.content, f.width, f.height});
  if (shape->frames.empty()) grid.content = 1;
  auto picture =
      new_picture(grid.columns * grid.cell(), grid.rows_for(shape->frames.size()) * grid.cell(),
                  kGreyBackground, "the cursor shape is too large");
  if (!picture) return fail(std::move(picture).error());
  auto canvas = canvas::make(*picture);
  if (!canvas) return fail(std::move(canvas).error());
  for (std::size_t k = 0; k < shape->frames.size(); ++k) {
    const Frame& f = shape->frames[k];
    grid.place(*canvas, k, frame_sprite(f, data.palette));
    out << fmt::format("{:2}: {}x{} hotspot ({}, {})\n", k, f.width, f.height, f.x_offset,
                       f.y_offset);
  }
  return cli::write_png(cli::arg_text(args, 2, "cursors.png"), picture->width, picture->height,
                        std::move(picture->pixels), out);
}

ErrorResult<Unit> export_gumps(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err) {
  auto archive = read_flex(data.folder, "STATIC/TQGUMPS.FLX");
  if (!archive) return fail(Error(archive.error()));
  // An unset list is different from an empty one: gump_frames reads unset as a request for the
  // first frame of each gump.
  std::optional<std::vector<std::uint64_t>> list;
  if (args.size() > 3) {
    auto parsed = cli::parse_usize_list(args[3]);
    if (!parsed) return fail(std::move(parsed).error());
    list = std::move(*parsed);
  }
  const std::vector<GumpFrame> frames = gump_frames(*archive, list, err);
  // Starts at 1 so that a run without frames still has a cell with a size.
  std::uint32_t largest = 1;
  for (const GumpFrame& g : frames)
    largest = std::max({largest, g.planes().width, g.planes().height});
  // One huge gump would blow up every cell, so the content stops at 320 and larger frames show
  // their top-left part. The single column is a placeholder: cell() needs the content first, and
  // the column count then follows from a width of about 1600.
  Grid grid{std::min<std::uint32_t>(largest, 320), 1};
  grid.columns = static_cast<std::uint32_t>(1600 / grid.cell());
  // With no frames there is still one row, so an empty picture is written instead of one with no
  // height.
  const std::uint64_t rows = std::max<std::uint64_t>(grid.rows_for(frames.size()), 1);
  auto picture = new_picture(grid.columns * grid.cell(), rows * grid.cell(), kGreyBackground,
                             "list fewer gumps");
  if (!picture) return fail(std::move(picture).error());
  auto canvas = canvas::make(*picture);
  if (!canvas) return fail(std::move(canvas).error());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const GumpFrame& g = frames[k];
    const Frame& f = g.planes();
    grid.place(*canvas, k,
               sprite::make(cell_image(f, grid.content, data.palette), f.x_offset, f.y_offset));
    // Reports the frame's full size, even where the cell shows only a part of it.
    out << fmt::format("{:3}: gump {} frame {}: {}x{} hotspot ({}, {})\n", k, g.gump, g.frame,
                       f.width, f.height, f.x_offset, f.y_offset);
  }
  return cli::write_png(cli::arg_text(args, 2, "gumps.png"), picture->width, picture->height,
                        std::move(picture->pixels), out);
}

}  // namespace exports
