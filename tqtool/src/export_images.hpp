#pragma once
// The image exports: "shape", "sheet", "anim", "fonts", "cursors", "gumps"
// and "film" compose one RGBA picture in memory for each file and write it
// as PNG. Sprites come from a sprite cache at the scale asked for; fonts,
// cursors, gumps and films are read from their own files in the data folder.

#include <filesystem>
#include <ostream>
#include <vector>

#include "tqdata/src/anim.hpp"
#include "tqdata/src/error.hpp"
#include "tqdata/src/font.hpp"
#include "tqdata/src/overlay.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/shapeinfo.hpp"
#include "tqrender/src/sprite_cache.hpp"
#include "tqtool/src/args.hpp"
#include "tqtool/src/load.hpp"

namespace exports {

// What the image exports read of the game's data.
struct ImageData {
  std::filesystem::path folder;
  const ShapeArchive& shapes;
  const Palette& palette;
  const ColourTransforms& transforms;
  const std::vector<ShapeInfo>& shape_info;
  const AnimTable& anim;
  const WeaponOverlays& overlays;

  SpriteSource sprites() const { return {shapes, palette, transforms, shape_info}; }
};

// The view of a loaded game that the exports draw from.
ImageData image_data(const std::filesystem::path& folder, const GameData& game);

// Chooses the command by the word at position 1: shape, sheet, anim,
// fonts, cursors, gumps or film. A line for each frame or sprite that a
// command could not draw goes to `err`.
ErrorResult<Unit> images(const cli::Args& args, const ImageData& data, std::ostream& out,
                         std::ostream& err);

// The tool's handler for those seven words.
ErrorResult<Unit> image_command(const cli::Args& args, const cli::LoadedData& loaded,
                                std::ostream& out, std::ostream& err);

// An empty sprite cache at the scale asked for.
SpriteCache cache_for(const cli::Scale& scale);

// The game's fonts, STATIC/TQFONTS.FLX.
DataResult<FontSet> read_fonts(const std::filesystem::path& folder);

// The commands one by one.
ErrorResult<Unit> export_shape(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err);
// The sheet converts and places one cell at a time, each from only the
// corner of its frame that the cell shows, so that its memory is the
// picture's and one cell's whatever the count and the frames' sizes.
ErrorResult<Unit> export_sheet(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err);
ErrorResult<Unit> export_anim(const cli::Args& args, const ImageData& data, std::ostream& out,
                              std::ostream& err);
ErrorResult<Unit> export_fonts(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err);
ErrorResult<Unit> export_cursors(const cli::Args& args, const ImageData& data, std::ostream& out,
                                 std::ostream& err);
ErrorResult<Unit> export_gumps(const cli::Args& args, const ImageData& data, std::ostream& out,
                               std::ostream& err);
// Stills of a film: "{prefix}_{seconds}.png" per time, each followed by a
// line with its name and the text shown.
ErrorResult<Unit> export_film(const cli::Args& args, const ImageData& data, std::ostream& out);

}  // namespace exports
