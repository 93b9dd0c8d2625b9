#include "tqview/src/ui/menus/film.hpp"

#include <gtest/gtest.h>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_film.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tests/tqview/demo_app.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqview/src/app/screen_steps.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/ui/menus/film_draw.hpp"
#include "tqview/src/ui/screens/game_slots.hpp"
#include "tqview/src/ui/text/text_layer.hpp"

namespace {

using support::write_file;

// A film of one frame of palette index 1 that asks for song `song` and
// shows `marks` further spots, so that films can be told apart.
Bytes one_frame_film(std::uint16_t song, int marks = 0) {
  support::FilmWriter f;
  f.cue(0, 3, song);
  f.chunk(support::film_palette_chunk({{0, 0, 0}, {63, 32, 0}}));
  f.chunk(support::film_spot_chunk(1, 0, 0, 320, 200));
  for (int i = 0; i < marks; ++i) f.cue(0, 18, 0);
  return f.build();
}

// The chosen language for one test; automatic again after it.
struct ChosenLanguage {
  explicit ChosenLanguage(char letter) { gamedata::set_language(static_cast<char32_t>(letter)); }
  ~ChosenLanguage() { gamedata::set_language(std::nullopt); }
};

class Films : public ::testing::Test {
 protected:
  Films() {
    // German and English scripts, so German is the game's language.
    write_file(dir / "USECODE/GUSECODE.FLX", Bytes{});
    write_file(dir / "USECODE/EUSECODE.FLX", Bytes{});
    a.services.data_folder = dir.path();
  }
  support::TempDir dir;
  ChosenLanguage german{'G'};
  App a;
};

TEST_F(Films, AnIntroMissingInTheChosenLanguagePlaysTheEnglishOne) {
  write_file(dir / "STATIC/EINTRO.SKF", one_frame_film(1, 0));
  ASSERT_TRUE(view::play_film(a, false, false));
  ASSERT_TRUE(a.screens.film);
  EXPECT_EQ(a.screens.film->player.film.cues.size(), 1u) << "the English film";
  EXPECT_FALSE(a.screens.film->to_main_menu);

  write_file(dir / "STATIC/GINTRO.SKF", one_frame_film(1, 2));
  ASSERT_TRUE(view::play_film(a, false, true));
  EXPECT_EQ(a.screens.film->player.film.cues.size(), 3u) << "the German film replaces it";
  EXPECT_TRUE(a.screens.film->to_main_menu);
}

TEST_F(Films, AFilmThatCannotBeReadChangesNothing) {
  auto& menu = a.screens.menu.emplace();
  menu.kind = MenuKind::Main;
  menu.text_entry = "Iolo";
  menu.highlight = MenuHighlight{MenuButtonKind::Entry, 2};
  a.frame.dirty = false;
  EXPECT_FALSE(view::play_film(a, false, false)) << "no intro at all";
  write_file(dir / "STATIC/ENDGAME.SKF", Bytes{1, 2, 3});
  EXPECT_FALSE(view::play_film(a, true, true)) << "not an archive";
  EXPECT_FALSE(a.screens.film);
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Main);
  EXPECT_EQ(a.screens.menu->text_entry, "Iolo");
  EXPECT_TRUE(a.frame.dirty);
}

// The player is told in a toast, once the text layer is there; the end of
// a film without the menu art says so instead of opening a menu.
TEST_F(Films, MissingFilmsAndMenuArtAreToldInAToast) {
  const auto toasts = [this] {
    std::size_t n = 0;
    for (const UiElement& e : a.services.text->elements)
      n += std::holds_alternative<UiToast>(e.body);
    return n;
  };
  EXPECT_FALSE(view::play_film(a, false, false)) << "without a text layer: silence";
  a.services.text = ui::new_layer(FontSet{});
  EXPECT_FALSE(view::play_film(a, false, false));
  EXPECT_EQ(toasts(), 1u) << "no film";
  write_file(dir / "STATIC/ENDGAME.SKF", one_frame_film(1));
  a.screens.menu = MenuState{};
  ASSERT_TRUE(view::play_film(a, true, true));
  a.services.text->elements.clear();
  view::end_film(a);
  EXPECT_EQ(toasts(), 1u) << "no menu art";
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Closed);
}

TEST_F(Films, TheEndFilmClosesTheMenuAndTheEndOpensTheChosenMenu) {
  write_file(dir / "STATIC/ENDGAME.SKF", one_frame_film(1));
  auto& menu = a.screens.menu.emplace();
  menu.kind = MenuKind::SaveDiary;
  menu.text_entry = "a save";
  a.screens.menu_art = MenuArt{};
  ASSERT_TRUE(view::play_film(a, true, true));
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Closed);
  EXPECT_FALSE(a.screens.menu->text_entry);
  a.pointer.left_held = true;
  view::end_film(a);
  EXPECT_FALSE(a.screens.film);
  EXPECT_EQ(a.screens.menu->kind, MenuKind::Main);
  EXPECT_FALSE(a.pointer.left_held) << "held input is let go";

  ASSERT_TRUE(view::play_film(a, true, false));
  view::end_film(a);
  EXPECT_EQ(a.screens.menu->kind, MenuKind::NameEntry);
  view::end_film(a);  // no film: nothing
  EXPECT_EQ(a.screens.menu->kind, MenuKind::NameEntry);
}

// The game asked for song 20; the film asks for song 1 and turns the music
// down; its end brings song 20 back at the music volume.
TEST_F(Films, EndingAFilmRestoresTheSongBeforeIt) {
  write_file(dir / "STATIC/ENDGAME.SKF", one_frame_film(1));
  support::AudioRig rig = support::audio_rig({{"intro", 1}, {"town", 20}});
  a.services.audio = std::move(rig.audio);
  auto& au = *a.services.audio;
  au.volume = 0.6f;
  audio::request_song(au, 20);
  ASSERT_TRUE(view::play_film(a, true, true));
  EXPECT_EQ(a.screens.film->song_after, 20);
  audio::request_song(au, 1);  // as the film's music cue asks
  ASSERT_TRUE(au.requested_song);
  EXPECT_EQ(au.songs.at(*au.requested_song).number, 1);
  {
    auto mixer = au.mixer->lock();
    music::set_volume(*mixer->music, 0.1f);
  }
  view::end_film(a);
  ASSERT_TRUE(au.requested_song);
  EXPECT_EQ(au.songs.at(*au.requested_song).number, 20);
  ASSERT_TRUE(au.current_song);
  EXPECT_EQ(au.songs.at(*au.current_song).number, 20);
  EXPECT_FLOAT_EQ(rig.synth->gain, 0.6f);
}

TEST_F(Films, AFilmRunsToItsEndAndEndsItself) {
  write_file(dir / "STATIC/EINTRO.SKF", support::fixture_intro_film());
  ASSERT_TRUE(view::play_film(a, false, false));
  for (int i = 0; i < 300 && a.screens.film; ++i) draw::step_film(a, 0.05f);
  EXPECT_FALSE(a.screens.film) << "the seven-second intro is over";
}

// Loading slot 0 starts a new game, whose nameless Avatar is first shown
// the intro; without the intro the name entry opens, and the toast says
// the film is missing. A numbered save goes straight to the world.
TEST(FilmAtLoad, TheNewGameSlotPlaysTheIntroOrOpensTheNameEntry) {
  demo_test::DemoApp d;
  d.a.screens.menu.emplace();
  d.a.screens.menu_art.emplace();
  keys::quick_load(d.a, keys::kNewGameSlot);
  ASSERT_TRUE(d.a.screens.film);
  EXPECT_FALSE(d.a.screens.film->to_main_menu) << "on to the name entry after it";
  EXPECT_EQ(d.a.screens.menu->kind, MenuKind::Closed);
  EXPECT_EQ(d.count_toasts(), 0u) << "no \"Game loaded.\" over the film";

  view::end_film(d.a);
  std::filesystem::remove(d.dir / "Static" / "EINTRO.skf");
  keys::quick_load(d.a, keys::kNewGameSlot);
  EXPECT_FALSE(d.a.screens.film);
  EXPECT_EQ(d.a.screens.menu->kind, MenuKind::NameEntry);
  EXPECT_EQ(d.count_toasts(), 1u) << "the film's absence is told";

  d.a.screens.menu->kind = MenuKind::Closed;
  keys::quick_load(d.a, 1);
  EXPECT_FALSE(d.a.screens.film);
  EXPECT_EQ(d.a.screens.menu->kind, MenuKind::Closed);
}

// A picture of index 5 = (200, 100, 0), faded halfway toward white.
FilmRun test_film() {
  FilmRun run{film::new_player(FilmArchive{})};
  std::fill(run.player.picture.begin(), run.player.picture.end(), std::uint8_t{5});
  run.player.palette.rgba[20] = 200;
  run.player.palette.rgba[21] = 100;
  run.player.palette.rgba[22] = 0;
  run.player.fade_level = 0.5f;
  run.player.fade_colour = 255;
  run.faded = true;
  return run;
}

std::array<std::uint8_t, 4> pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(DrawFilm, CentresTheFadedPictureOnBlack) {
  using Px = std::array<std::uint8_t, 4>;
  const FilmRun run = test_film();
  for (const std::int32_t scale : {1, 2}) {
    RgbaImage layer{Bytes(std::size_t{400} * 260 * 4 * scale * scale, 0),
                    400u * static_cast<std::uint32_t>(scale),
                    260u * static_cast<std::uint32_t>(scale)};
    auto canvas = canvas::make(layer);
    ASSERT_TRUE(canvas);
    ui::draw_film(*canvas, scale, 400, 260, run);
    const auto at = [&](int x, int y) { return pixel(layer, x * scale, y * scale); };
    EXPECT_EQ(at(0, 0), (Px{0, 0, 0, 255})) << scale;
    EXPECT_EQ(at(39, 30), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(40, 30), (Px{227, 177, 127, 255}));
    EXPECT_EQ(at(359, 229), (Px{227, 177, 127, 255}));
    EXPECT_EQ(at(360, 229), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(359, 230), (Px{0, 0, 0, 255}));
  }
}

// The fade level is how much of the picture shows once the film has faded
// (a fade from black raises it from 0 to 1, a fade out lowers it); before
// its first fade a film shows its picture whole.
TEST(DrawFilm, TheFadeLevelIsTheShareOfThePictureOnceTheFilmHasFaded) {
  using Px = std::array<std::uint8_t, 4>;
  struct Case {
    bool faded;
    float level;
    std::uint8_t colour;
    Px shown;
  };
  const Case cases[] = {
      {false, 0.0f, 0, {200, 100, 0, 255}}, {true, 1.0f, 0, {200, 100, 0, 255}},
      {true, 0.0f, 0, {0, 0, 0, 255}},      {true, 0.0f, 255, {255, 255, 255, 255}},
      {true, 0.25f, 0, {50, 25, 0, 255}},   {true, 0.75f, 255, {213, 138, 63, 255}},
  };
  for (const Case& c : cases) {
    FilmRun run = test_film();
    run.faded = c.faded;
    run.player.fade_level = c.level;
    run.player.fade_colour = c.colour;
    const RgbaImage picture = ui::film_picture(run);
    EXPECT_EQ(pixel(picture, 100, 100), c.shown) << c.faded << " " << c.level;
  }
}

// The demo's intro fades in from black: a second and a half in, its sky
// shows at the top of the picture; just after its fade out at about five
// seconds (the music's fade still holding the film) the picture is black.
TEST_F(Films, TheIntroShowsItsPictureBetweenItsFadeInAndItsFadeOut) {
  write_file(dir / "STATIC/EINTRO.SKF", support::fixture_intro_film());
  ASSERT_TRUE(view::play_film(a, false, false));
  float clock = 0;
  const auto run_to = [&](float t) {
    for (; clock < t && a.screens.film; clock += 0.05f) draw::step_film(a, 0.05f);
  };
  const auto top_left = [&] {
    RgbaImage layer{Bytes(std::size_t{400} * 260 * 4, 0), 400, 260};
    auto canvas = canvas::make(layer);
    ui::draw_film(*canvas, 1, 400, 260, *a.screens.film);
    return pixel(layer, 40 + 5, 30 + 2);
  };
  run_to(1.5f);
  ASSERT_TRUE(a.screens.film);
  const auto sky = top_left();
  EXPECT_GT(sky[2], 20) << "blue";
  EXPECT_GT(sky[2], sky[0]);
  run_to(5.8f);
  ASSERT_TRUE(a.screens.film);
  EXPECT_EQ(top_left(), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST(DrawFilm, DrawsTheSubtitleOutlinedAtItsHeightOnThePicture) {
  using Px = std::array<std::uint8_t, 4>;
  FilmRun run = test_film();
  run.player.subtitle = FilmSubtitle{"Dawn", 150};
  run.subtitle_image = RgbaImage{Bytes(10 * 4 * 4, 255), 10, 4};
  RgbaImage layer{Bytes(std::size_t{400} * 260 * 4, 0), 400, 260};
  auto canvas = canvas::make(layer);
  ui::draw_film(*canvas, 1, 400, 260, run);
  // x = 40 + (200 - 10) / 2 + 60, y = 30 + 150.
  EXPECT_EQ(pixel(layer, 195, 180), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel(layer, 204, 183), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel(layer, 194, 180), (Px{0, 0, 0, 255})) << "the outline";
  EXPECT_EQ(pixel(layer, 193, 180), (Px{227, 177, 127, 255}));
}

TEST(FilmSubtitle, IsRenderedOnceForEachTextAndNotWithoutFonts) {
  FilmRun run = test_film();
  const Palette colours;
  EXPECT_FALSE(ui::film_subtitle(run, nullptr, colours));
  run.player.subtitle = FilmSubtitle{"THE KEEPER WAKES.", 150};
  EXPECT_TRUE(ui::film_subtitle(run, nullptr, colours));
  EXPECT_EQ(run.subtitle_text, "THE KEEPER WAKES.");
  EXPECT_FALSE(run.subtitle_image) << "no fonts, no picture";

  FontSet fonts;
  auto font = shape::parse(support::film_font_shape());
  ASSERT_TRUE(font);
  const auto shared = std::make_shared<const Shape>(std::move(*font));
  fonts.fonts.assign(7, shared);
  run.subtitle_text.reset();
  EXPECT_TRUE(ui::film_subtitle(run, &fonts, colours));
  ASSERT_TRUE(run.subtitle_image);
  EXPECT_GT(run.subtitle_image->width, 0u);
  EXPECT_LE(run.subtitle_image->width, 202u) << "wrapped to 200 pixels";
  EXPECT_FALSE(ui::film_subtitle(run, &fonts, colours)) << "the same text is not rendered again";
  run.player.subtitle.reset();
  EXPECT_TRUE(ui::film_subtitle(run, &fonts, colours));
  EXPECT_FALSE(run.subtitle_image);
}

}  // namespace
