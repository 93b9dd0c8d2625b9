/*
 * Runs the tool's film command on a fixture game and compares the PNG stills it writes, byte for
 * byte, with pictures made here by stepping the film player directly. The reference pictures hold
 * the film's frame without its text, so the tests find the text by looking for pixels that differ.
 * Tests of the endgame film put their own ENDGAME.SKF into the game folder and take it out again,
 * because that folder doesn't belong to the single test object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_film.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqtool/tool_run.hpp"
#include "tqdata/src/font.hpp"
#include "tqengine/src/film/film.hpp"

namespace {

// The stills of a film as the film player makes them, for comparison:
// stepped in 0.05 s steps up to the time, through the film's own palette.
Bytes expected_still(const Bytes& film_bytes, float time) {
  auto archive = flex::open_skf(film_bytes);
  EXPECT_TRUE(archive.ok());
  FilmPlayer player = film::new_player(std::move(*archive));
  // The clock is a running sum of 0.05f, so float rounding helps decide the number of steps, and
  // the tool must count the same way to give the same still. For 0.05 there is one step: 0.05 > 0
  // holds, then 0.05 > 0.05 doesn't.
  for (float clock = 0.0f; time > clock && !player.ended; clock += 0.05f)
    (void)film::step(player, 0.05f);
  Bytes rgba;
  for (const std::uint8_t index : player.picture) {
    const std::uint8_t* c = player.palette.colour(index);
    rgba.insert(rgba.end(), c, c + 4);
  }
  return rgba;
}

// Rows [top, bottom) of a 320-wide picture.
Bytes rows(const Bytes& rgba, std::uint32_t top, std::uint32_t bottom) {
  // Four bytes a pixel: rows 0 to 172 are the first 172 * 320 * 4 = 220160 bytes.
  return Bytes(rgba.begin() + top * 320 * 4, rgba.begin() + bottom * 320 * 4);
}

class FilmStills : public support::FixtureGameSuite {
 protected:
  // The tool's exit status; its output and error text are kept.
  int run(std::vector<std::string> words) {
    const support::ToolRun r = FixtureGameSuite::run(std::move(words));
    output_ = r.out;
    error_ = r.err;
    return r.status;
  }
  std::string prefix() const { return (out_ / "still").string(); }
  // The time is passed as text because it becomes part of the file name as typed, such as
  // still_0.5.png. An unreadable picture fails the test and gives empty bytes.
  Bytes still(const std::string& time) {
    auto image = support::read_png_file(prefix() + "_" + time + ".png");
    EXPECT_TRUE(image.has_value()) << time;
    if (!image) return {};
    EXPECT_EQ(image->width, 320u);
    EXPECT_EQ(image->height, 200u);
    return image->rgba;
  }
  static void write_end_film(const Bytes& bytes) {
    support::write_file(folder() / "Static" / "ENDGAME.SKF", bytes);
  }
  static void remove_end_film() { std::filesystem::remove(folder() / "Static" / "ENDGAME.SKF"); }

  support::TempDir out_;
  std::string output_;
  std::string error_;
};

TEST_F(FilmStills, WritesOneStillPerTimeAndNamesTheTextShown) {
  ASSERT_EQ(run({"film", "intro", "0.5,2.5", prefix()}), 0) << error_;
  // Each time gives a "wrote" line and then the bare file name, followed by the quoted text if one
  // is showing; at 0.5 none is.
  EXPECT_EQ(output_, "wrote " + prefix() + "_0.5.png (320x200)\n" + prefix() + "_0.5.png\n" +
                         "wrote " + prefix() + "_2.5.png (320x200)\n" + prefix() +
                         "_2.5.png  \"The Keeper wakes.\"\n");
  const Bytes film = support::fixture_intro_film();
  EXPECT_EQ(still("0.5"), expected_still(film, 0.5f));
  // The text sits at its own height, 172; above it the still is the frame.
  const Bytes dawn = still("2.5");
  const Bytes frame = expected_still(film, 2.5f);
  EXPECT_EQ(rows(dawn, 0, 172), rows(frame, 0, 172));
  // One past the last column, so a still without text keeps 320 and fails the check below.
  std::uint32_t left = 320;
  for (std::uint32_t y = 172; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      const std::size_t o = (std::size_t{y} * 320 + x) * 4;
      if (!std::equal(dawn.begin() + o, dawn.begin() + o + 4, frame.begin() + o))
        left = std::min(left, x);
    }
  }
  // Centred in the 200 pixels from x = 60; the text picture has a margin of
  // one pixel and the "T" inks its first column.
  auto fonts_archive = flex::parse(support::fixture_font_archive());
  ASSERT_TRUE(fonts_archive.ok());
  const FontSet fonts = font::fonts_from_flex(*fonts_archive);
  const auto text = font::render_text_styled(
      fonts, 6, font::wrap(fonts, 6, "The Keeper wakes.", 200), Palette{}, std::nullopt);
  ASSERT_TRUE(text.ok());
  // Keeps the unsigned 200 - width below from wrapping round.
  ASSERT_LT(text->width, 200u);
  // The halving rounds down: a text picture 101 wide leaves 99, so its ink would start at 60 + 49
  // + 1 = 110.
  EXPECT_EQ(left, 60 + (200 - text->width) / 2 + 1);
}

TEST_F(FilmStills, ClockNeverRunsBackAndStopsAtTheFilmsEnd) {
  ASSERT_EQ(run({"film", "intro", "3,1,100", prefix()}), 0) << error_;
  // The clock already stands at 3 when 1 is asked for, so the same picture is written again.
  EXPECT_EQ(still("3"), still("1"));
  EXPECT_EQ(still("100"), expected_still(support::fixture_intro_film(), 100.0f));
  // The line break straight after the name shows that no text is up by then.
  EXPECT_NE(output_.find(prefix() + "_100.png\n"), std::string::npos);
}

TEST_F(FilmStills, EveryWordButEndgamePlaysTheIntro) {
  support::FilmWriter end;
  end.chunk(support::film_palette_chunk({{0, 0, 0}, {63, 0, 0}}));
  end.chunk(support::film_spot_chunk(1, 0, 0, 320, 200));
  write_end_film(end.build());
  ASSERT_EQ(run({"film", "outro", "0.5", prefix()}), 0) << error_;
  // Checked before the next run, which writes to the same file name.
  EXPECT_EQ(still("0.5"), expected_still(support::fixture_intro_film(), 0.5f));
  ASSERT_EQ(run({"film", "endgame", "0.5", prefix()}), 0) << error_;
  EXPECT_EQ(still("0.5"), expected_still(end.build(), 0.5f));
  remove_end_film();
}

TEST_F(FilmStills, WideTextStartsAtSixtyAndLowTextIsCutAtTheBottom) {
  support::FilmWriter end;
  // Row 195 leaves the text five of the 200 rows.
  end.chunk(support::film_text_chunk(195, std::string(40, 'W')));
  end.chunk(support::film_spot_chunk(0, 0, 0, 320, 200));
  end.cue(0, 14, 2);
  write_end_film(end.build());
  ASSERT_EQ(run({"film", "endgame", "0.05", prefix()}), 0) << error_;
  const Bytes picture = still("0.05");
  remove_end_film();
  const Bytes black = expected_still(end.build(), 0.05f);
  EXPECT_EQ(rows(picture, 0, 195), rows(black, 0, 195));
  std::uint32_t left = 320;
  for (std::uint32_t y = 195; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      // Comparing the red byte is enough to tell the text's ink from the frame.
      if (picture[(y * 320 + x) * 4] != black[(y * 320 + x) * 4]) left = std::min(left, x);
    }
  }
  // The text picture's margin of one pixel, then the first "W".
  EXPECT_EQ(left, 61u);
}

TEST_F(FilmStills, MissingOrDamagedFilmsAndBadTimesEndWithAnError) {
  struct Case {
    const char* what;
    // Without a value the case runs with no ENDGAME.SKF in the game.
    std::optional<Bytes> end_film;
    std::vector<std::string> words;
    // The start of the error text; the first case stops before the folder's path, which differs
    // from run to run.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"missing",
       std::nullopt,
       {"film", "endgame", "5"},
       "Error: bad data: missing ENDGAME.SKF in "},
      {"too short", Bytes(10, 7), {"film", "endgame", "5"}, "Error: bad data: flex too short\n"},
      {"bad time",
       std::nullopt,
       {"film", "intro", "1,x"},
       "Error: seconds must be a number, got x\n"},
      {"empty times",
       std::nullopt,
       {"film", "intro", ""},
       "Error: seconds must be a number, got \n"},
  };
  for (const Case& c : cases) {
    if (c.end_film)
      write_end_film(*c.end_film);
    else
      remove_end_film();
    std::vector<std::string> words = c.words;
    words.push_back(prefix());
    EXPECT_EQ(run(words), 1) << c.what;
    EXPECT_EQ(error_.substr(0, c.error.size()), c.error) << c.what;
    EXPECT_FALSE(std::filesystem::exists(prefix() + "_5.png")) << c.what;
  }
  remove_end_film();
}

}  // namespace
