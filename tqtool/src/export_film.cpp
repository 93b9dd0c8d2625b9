// The "film" export: stills of the intro or end film at chosen times, with
// the film's subtitle drawn in as the player draws it.

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/font.hpp"
#include "tqengine/src/film/film.hpp"
#include "tqtool/src/export_images.hpp"
#include "tqtool/src/export_picture.hpp"
#include "tqtool/src/png.hpp"
#include "tqtool/src/quote.hpp"

namespace exports {

namespace {

constexpr float kStep = 0.05f;  // the film clock of the stills
constexpr std::uint32_t kSubtitleFont = 6;
constexpr std::uint32_t kSubtitleWidth = 200;
constexpr std::int64_t kSubtitleLeft = 60;

// "endgame" is the end film; every other word the intro of the folder's
// language, else the English one.
DataResult<Bytes> read_film(const std::filesystem::path& folder, std::string_view word) {
  if (word == "endgame") return gamedata::read_game_file(folder, nullptr, "STATIC/ENDGAME.SKF");
  auto path = gamedata::find_localized(folder, "STATIC/{}INTRO.SKF");
  if (!path) return fail(std::move(path).error());
  return gamedata::read_file(*path);
}

DataResult<FilmArchive> open_film(const std::filesystem::path& folder, std::string_view word) {
  auto bytes = read_film(folder, word);
  if (!bytes) return fail(std::move(bytes).error());
  return flex::open_skf(std::move(*bytes));
}

// Plays on in steps of 0.05 s until the clock reaches the time; it never
// runs back. Far out a float clock stops growing, and the stepping with it.
void run_to(FilmPlayer& player, float& clock, float time) {
  while (time > clock && !player.ended) {
    (void)film::step(player, kStep);
    const float next = clock + kStep;
    if (next == clock) return;
    clock = next;
  }
}

RgbaImage still_of(const FilmPlayer& player) {
  RgbaImage still{Bytes(player.picture.size() * 4), kFilmWidth, kFilmHeight};
  for (std::size_t i = 0; i < player.picture.size(); ++i) {
    const std::uint8_t* colour = player.palette.colour(player.picture[i]);
    std::copy(colour, colour + 4, still.pixels.begin() + static_cast<std::ptrdiff_t>(4 * i));
  }
  return still;
}

// Centred in the 200 pixels from x = 60, at the text's own height; what
// falls outside the still is left out.
ErrorResult<Unit> draw_subtitle(RgbaImage& still, const FontSet& fonts,
                                const FilmSubtitle& subtitle, const Palette& palette) {
  const auto lines = font::wrap(fonts, kSubtitleFont, subtitle.text, kSubtitleWidth);
  auto image = font::render_text_styled(fonts, kSubtitleFont, lines, palette, std::nullopt);
  if (!image) return fail(Error(image.error()).context("drawing the film's text"));
  const std::int64_t x = image->width > kSubtitleWidth
                             ? kSubtitleLeft
                             : kSubtitleLeft + (kSubtitleWidth - image->width) / 2;
  auto canvas = canvas::make(still);
  if (!canvas) return fail(std::move(canvas).error());
  canvas::stamp_sprite(*canvas, sprite::make(std::move(*image), 0, 0), static_cast<std::int32_t>(x),
                       static_cast<std::int32_t>(subtitle.value), {1});
  return Unit{};
}

ErrorResult<Unit> write_still(const FilmPlayer& player, const FontSet& fonts,
                              const Palette& palette, const std::string& name, std::ostream& out) {
  RgbaImage still = still_of(player);
  if (player.subtitle) {
    if (auto drawn = draw_subtitle(still, fonts, *player.subtitle, palette); !drawn) return drawn;
  }
  auto written = cli::write_png(name, still.width, still.height, std::move(still.pixels), out);
  if (!written) return written;
  const std::string text = player.subtitle ? "  " + cli::quoted(player.subtitle->text) : "";
  out << fmt::format("{}{}\n", name, text);
  return Unit{};
}

}  // namespace

ErrorResult<Unit> export_film(const cli::Args& args, const ImageData& data, std::ostream& out) {
  auto fonts = read_fonts(data.folder);
  if (!fonts) return fail(Error(fonts.error()));
  auto archive = open_film(data.folder, cli::arg_text(args, 2, "intro"));
  if (!archive) return fail(Error(archive.error()));
  FilmPlayer player = film::new_player(std::move(*archive));
  auto times = cli::parse_seconds_list(cli::arg_text(args, 3, "5,20,40,60,80"));
  if (!times) return fail(std::move(times).error());
  const std::string prefix = cli::arg_text(args, 4, "film");
  float clock = 0.0f;
  for (const float time : *times) {
    run_to(player, clock, time);
    auto written =
        write_still(player, *fonts, data.palette, fmt::format("{}_{}.png", prefix, time), out);
    if (!written) return written;
  }
  return Unit{};
}

}  // namespace exports
