/*
 * Plays small films built in memory and checks what film::step does with the time it is given. A
 * step fires the due entries of the event table, then draws the next frame into player.picture,
 * and repeats this while time is left. Music, sounds and volume come back as events for the
 * caller, while palette, subtitle, fades and frame delay stay in the player and are read from
 * there. Most tests make a first step of 0 seconds, which draws frame 0, and then go on by
 * kDelay12. Frame delays count in 70ths of a second, waits and fades in 15ths.
 */
#include "tqengine/src/film/film.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/film_writer.hpp"

namespace {

using support::FilmWriter;
using Cue = FilmCue;

// The delay a film starts with, 12 ticks of 1/70 second, or about 0.171 seconds.
constexpr float kDelay12 = 12.0f / 70.0f;

// An archive that does not open fails the test, and an empty one takes its place so that no
// missing value is dereferenced.
FilmPlayer play(const FilmWriter& writer) {
  auto archive = flex::open_skf(writer.build());
  EXPECT_TRUE(archive.ok());
  return film::new_player(archive.ok() ? std::move(*archive) : FilmArchive{});
}

std::uint8_t at(const FilmPlayer& p, std::uint32_t x, std::uint32_t y) {
  return p.picture[std::size_t{y} * kFilmWidth + x];
}

// A film of `frames` one-pixel frames at (0, 0), frame k of palette index
// k + 1, after the given cues.
FilmWriter counting_film(std::size_t frames, const std::vector<Cue>& cues = {}) {
  FilmWriter writer;
  for (const Cue& c : cues) writer.cue(c.frame, c.kind, c.argument);
  // Colour 0 is the black a film starts with, so frames count from 1; the pixel at (0, 0) then
  // equals the number of frames drawn so far.
  for (std::size_t k = 0; k < frames; ++k)
    writer.chunk(support::film_spot_chunk(static_cast<std::uint8_t>(k + 1), 0, 0));
  return writer;
}

// Steps the film in small steps for `seconds` and notes the film time at
// which each frame image was drawn.
std::vector<double> draw_times(FilmPlayer& player, double seconds, float dt = 0.001f) {
  // A draw is noticed by the change of frame_counter, so dt must stay below the shortest delay,
  // 1/70 or about 0.014 seconds; two draws in one step would be noted as one. The first step takes
  // no time, which puts frame 0 at time 0. The times are exact to one dt.
  std::vector<double> times;
  std::uint16_t shown = player.frame_counter;
  for (std::size_t n = 0; n * double{dt} <= seconds && !player.ended; ++n) {
    (void)film::step(player, n == 0 ? 0.0f : dt);
    if (player.frame_counter != shown && !player.ended) times.push_back(n * double{dt});
    shown = player.frame_counter;
  }
  return times;
}

// Keeps the events of one type in their order, so a test can ignore what else a step returned.
template <class T>
std::vector<T> only(const std::vector<FilmEvent>& events) {
  std::vector<T> out;
  for (const FilmEvent& e : events) {
    if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
  }
  return out;
}

TEST(FilmPlayer, StartsBlackSilentAndWithoutSubtitle) {
  FilmPlayer player = play(counting_film(1));
  EXPECT_EQ(player.picture, Bytes(kFilmWidth * kFilmHeight, 0));
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* c = player.palette.colour(static_cast<std::uint8_t>(i));
    ASSERT_EQ((std::array<std::uint8_t, 4>{c[0], c[1], c[2], c[3]}),
              (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  }
  EXPECT_FALSE(player.subtitle);
  EXPECT_EQ(player.frame_delay, 12u);
  EXPECT_FALSE(player.ended);
}

// Cue kind 3 starts the music its argument names. The events of frame 0 come before the search for
// a frame, so they fire even though the film has none.
TEST(FilmPlayer, FilmOfOnlyTheEventTableEndsOnTheFirstStepBlack) {
  FilmWriter writer;
  writer.cue(0, 3, 7);
  FilmPlayer player = play(writer);
  const auto events = film::step(player, 0.0f);
  EXPECT_TRUE(player.ended);
  EXPECT_EQ(player.picture, Bytes(kFilmWidth * kFilmHeight, 0));
  EXPECT_EQ(only<film::event::Music>(events), std::vector<film::event::Music>{{7}});
}

TEST(FilmPlayer, FirstStepFiresFrameZeroEventsThenDrawsTheFirstFrame) {
  FilmWriter writer;
  // Kind 5 plays a sound and kind 6 stops it. The stop belongs to frame 1 and must not come out
  // with the first step.
  writer.cue(0, 3, 4).cue(0, 5, 9).cue(1, 6, 9);
  writer.chunk(support::film_palette_chunk({{0, 0, 0}, {63, 32, 1}}));
  writer.chunk(support::film_spot_chunk(1, 10, 20, 3, 2));
  FilmPlayer player = play(writer);
  const auto events = film::step(player, 0.0f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<film::event::Music>(events[0]).song, 4);
  EXPECT_EQ(std::get<film::event::Sound>(events[1]).number, 9);
  EXPECT_EQ(player.frame_counter, 1);
  EXPECT_EQ(at(player, 10, 20), 1);
  EXPECT_EQ(at(player, 12, 21), 1);
  // The spot is 3 wide and 2 high from (10, 20), so (12, 21) is its last pixel and x 13 lies
  // outside.
  EXPECT_EQ(at(player, 13, 21), 0);
  const std::uint8_t* c = player.palette.colour(1);
  // Palette levels run from 0 to 63 and are widened to the full byte: 63 becomes 255 and not 252,
  // 32 becomes 130 and 1 becomes 4.
  EXPECT_EQ((std::array<std::uint8_t, 4>{c[0], c[1], c[2], c[3]}),
            (std::array<std::uint8_t, 4>{255, 130, 4, 255}));
  EXPECT_NEAR(player.frame_timer, kDelay12, 1e-6);
  // Nothing is due until the frame's delay has passed.
  EXPECT_TRUE(film::step(player, kDelay12 - 0.001f).empty());
  // Together the two steps pass the delay by 0.001 seconds, which makes frame 1 and its event due.
  EXPECT_EQ(only<film::event::StopSound>(film::step(player, 0.002f)).size(), 1u);
}

struct HoldCase {
  const char* what;
  std::vector<Cue> cues;
  std::size_t frame;  // whose time on screen is measured
  double seconds;
};

TEST(FilmPlayer, FramesStayForTheirDelayWaitsAndFadeOuts) {
  // A frame's events fire just before it is drawn. A delay set at frame 1 therefore counts for
  // frame 1 itself, while a wait or a music fade-out at frame 1 lengthens the stay of frame 0.
  // Wait 30 gives 12/70 + 31/15, or about 2.24 seconds.
  const std::vector<HoldCase> cases = {
      {"default delay", {}, 0, 12.0 / 70},
      {"default delay, later frame", {}, 2, 12.0 / 70},
      {"delay 5", {{1, 7, 5}}, 1, 5.0 / 70},
      {"delay 5 keeps the frame before at 12", {{1, 7, 5}}, 0, 12.0 / 70},
      {"delay 0 is one", {{1, 7, 0}}, 1, 1.0 / 70},
      {"delay 1", {{1, 7, 1}}, 1, 1.0 / 70},
      // The wait event adds one wait of its own before its 30.
      {"wait 30", {{1, 12, 30}}, 0, 12.0 / 70 + 31.0 / 15},
      {"wait 0", {{1, 12, 0}}, 0, 12.0 / 70 + 1.0 / 15},
      {"music fade-out", {{1, 4, 0}}, 0, 12.0 / 70 + 1.5},
  };
  for (const HoldCase& c : cases) {
    FilmPlayer player = play(counting_film(5, c.cues));
    const auto times = draw_times(player, 5.0);
    // The stay is the gap to the next draw, so that draw must have been noted too.
    ASSERT_GT(times.size(), c.frame + 1) << c.what;
    EXPECT_NEAR(times[c.frame + 1] - times[c.frame], c.seconds, 0.003) << c.what;
  }
}

// Kind 4 holds back everything after it in the table as well as the next frame for 1.5 seconds.
// Fourteen steps of 0.1 reach 1.4 seconds, each with one lower volume and the old picture.
TEST(FilmPlayer, MusicFadeOutHoldsThePictureWithFallingVolumeThenStopsTheMusic) {
  FilmPlayer player = play(counting_film(3, {{1, 3, 8}, {1, 4, 0}, {1, 5, 2}}));
  (void)film::step(player, 0.0f);
  const auto first = film::step(player, kDelay12);
  EXPECT_EQ(first.size(), 1u);  // the music; reading stops at the fade-out
  EXPECT_TRUE(player.fade_out_running);
  float last = 1.0f;
  for (int n = 0; n < 14; ++n) {
    const auto events = film::step(player, 0.1f);
    ASSERT_EQ(events.size(), 1u) << n;
    const float volume = std::get<film::event::MusicVolume>(events[0]).volume;
    EXPECT_LT(volume, last);
    EXPECT_GT(volume, 0.0f);
    last = volume;
    EXPECT_EQ(at(player, 0, 0), 1) << n;
  }
  // The small extra makes up for rounding in the sum of fifteen steps of 0.1, which might
  // otherwise stop just short of 1.5.
  const auto end = film::step(player, 0.1f + 1e-4f);
  ASSERT_EQ(end.size(), 3u);
  // Song 0 stops the music, the volume goes back to full for whatever plays next, and only then
  // does the sound that waited behind the fade-out fire.
  EXPECT_EQ(std::get<film::event::Music>(end[0]).song, 0);
  EXPECT_EQ(std::get<film::event::MusicVolume>(end[1]).volume, 1.0f);
  EXPECT_EQ(std::get<film::event::Sound>(end[2]).number, 2);
  EXPECT_EQ(at(player, 0, 0), 2);
}

TEST(FilmPlayer, FadesReachFullLevelAfterFourFifteenthsWhateverTheDelay) {
  struct Case {
    std::uint16_t kind;
    std::uint8_t colour;
    float from, to;
  };
  for (const Case c : {Case{8, 0, 0, 1}, Case{15, 255, 0, 1}, Case{9, 0, 1, 0}}) {
    // A delay of 200 ticks is almost 2.9 seconds, so frame 0 stays up through the whole fade and
    // the fade's pace cannot come from the frames.
    FilmPlayer player = play(counting_film(3, {{0, 7, 200}, {0, c.kind, 0}}));
    (void)film::step(player, 0.0f);
    EXPECT_EQ(player.fade_colour, c.colour) << c.kind;
    EXPECT_EQ(player.fade_level, c.from) << c.kind;
    (void)film::step(player, 2.0f / 15);
    // Two 15ths are half of the four a fade takes. After the other half the level is exactly at
    // its end, and more time does not carry it further.
    EXPECT_NEAR(player.fade_level, 0.5f, 1e-6) << c.kind;
    (void)film::step(player, 2.0f / 15);
    EXPECT_EQ(player.fade_level, c.to) << c.kind;
    (void)film::step(player, 0.1f);
    EXPECT_EQ(player.fade_level, c.to) << c.kind;
  }
}

// The table is read forward from one position and stops at the first entry whose frame has not
// come. An entry out of order is thus delayed, not lost: the sound of frame 2 comes out with that
// of frame 3.
TEST(FilmPlayer, EventsOfOneFrameFireInTableOrderAndLateOnesAtTheNextChance) {
  FilmPlayer player = play(counting_film(6, {{1, 5, 1}, {1, 5, 2}, {3, 5, 3}, {2, 5, 4}}));
  (void)film::step(player, 0.0f);
  EXPECT_EQ(only<film::event::Sound>(film::step(player, kDelay12)),
            (std::vector<film::event::Sound>{{1}, {2}}));
  // Frame 2's event waits behind frame 3's in the table.
  EXPECT_TRUE(film::step(player, kDelay12).empty());
  EXPECT_EQ(only<film::event::Sound>(film::step(player, kDelay12)),
            (std::vector<film::event::Sound>{{3}, {4}}));
}

TEST(FilmPlayer, LargeStepDrawsSeveralFramesAndReturnsEveryEventInOrder) {
  FilmPlayer player = play(counting_film(6, {{0, 5, 10}, {1, 5, 11}, {2, 3, 12}, {3, 6, 13}}));
  // Frame 0 is drawn at once and each full delay brings one more, so three delays and a little
  // give four frames. The events keep the order they would have had in small steps.
  const auto events = film::step(player, 3 * kDelay12 + 0.01f);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(std::get<film::event::Sound>(events[0]).number, 10);
  EXPECT_EQ(std::get<film::event::Sound>(events[1]).number, 11);
  EXPECT_EQ(std::get<film::event::Music>(events[2]).song, 12);
  EXPECT_EQ(std::get<film::event::StopSound>(events[3]).number, 13);
  EXPECT_EQ(player.frame_counter, 4);
  EXPECT_EQ(at(player, 0, 0), 4);
  (void)film::step(player, 100.0f);
  EXPECT_TRUE(player.ended);
  // The end of the film leaves the last frame in the picture.
  EXPECT_EQ(at(player, 0, 0), 6);
}

// The argument of kind 14 names an entry: if it is a sound it is played, and if the entry just
// before it is a text, that becomes the subtitle. An empty text there clears the subtitle, while
// an entry that is no text leaves the old one up.
TEST(FilmPlayer, ShowEntryPlaysSoundsAndTakesTextFromTheEntryBefore) {
  FilmWriter writer;
  writer.chunk(support::film_spot_chunk(1, 0, 0));
  const auto text = writer.chunk(support::film_text_chunk(150, "A tower rises."));
  const auto sound = writer.chunk(support::film_sound_chunk(8000, false, {0, 64, -64}));
  writer.chunk(support::film_text_chunk(0, ""));
  const auto after_empty = writer.chunk(support::film_spot_chunk(2, 0, 0));
  writer.chunk(support::film_spot_chunk(3, 0, 0));
  writer.chunk(support::film_spot_chunk(4, 0, 0));
  // Frame 1: the sound with the text before it. Frame 2: a text with a
  // frame before it, so neither plays nor shows. Frame 3: the empty text.
  writer.cue(1, 14, static_cast<std::uint16_t>(sound))
      .cue(2, 14, static_cast<std::uint16_t>(text))
      .cue(3, 14, static_cast<std::uint16_t>(after_empty));
  FilmPlayer player = play(writer);
  (void)film::step(player, 0.0f);
  auto events = film::step(player, kDelay12);
  ASSERT_EQ(events.size(), 1u);
  const SoundSample& s = std::get<film::event::Audio>(events[0]).sound;
  EXPECT_EQ(s.rate, 8000u);
  // Samples are stored signed and come out unsigned, shifted by 128: 0, 64 and -64 become 128, 192
  // and 64.
  EXPECT_EQ(s.samples, (Bytes{128, 192, 64}));
  ASSERT_TRUE(player.subtitle);
  EXPECT_EQ(*player.subtitle, (FilmSubtitle{"A tower rises.", 150}));
  EXPECT_TRUE(film::step(player, kDelay12).empty());
  EXPECT_EQ(*player.subtitle, (FilmSubtitle{"A tower rises.", 150}));
  EXPECT_TRUE(film::step(player, kDelay12).empty());
  EXPECT_FALSE(player.subtitle);
}

TEST(FilmPlayer, ClearSubtitleEventRemovesTheText) {
  FilmWriter writer;
  const auto text = writer.chunk(support::film_text_chunk(9, "Dawn."));
  writer.chunk(support::film_spot_chunk(1, 0, 0));
  writer.chunk(support::film_spot_chunk(2, 0, 0));
  // The argument is the entry after the text, here a frame, so the text is shown and no sound
  // plays. Kind 18 then clears it.
  writer.cue(0, 14, static_cast<std::uint16_t>(text + 1)).cue(1, 18, 0);
  FilmPlayer player = play(writer);
  (void)film::step(player, 0.0f);
  EXPECT_EQ(*player.subtitle, (FilmSubtitle{"Dawn.", 9}));
  (void)film::step(player, kDelay12);
  EXPECT_FALSE(player.subtitle);
}

// Argument 0 would name the event table as the sound and an entry before it
// as the text; the table is never read as a chunk, whatever its first word.
TEST(FilmPlayer, ShowEntryWithArgumentZeroShowsAndPlaysNothing) {
  // The first event's frame, 13, makes the table's first word a sound kind.
  FilmWriter sound_like = counting_film(16, {{13, 0, 0}, {13, 0, 0}, {13, 0, 0}, {13, 0, 0}});
  const auto text = sound_like.chunk(support::film_text_chunk(5, "Kept."));
  // The first cue puts up a text and the second, in the same frame, has argument 0. That the text
  // survives shows that the second changed nothing.
  sound_like.cue(13, 14, static_cast<std::uint16_t>(text + 1)).cue(13, 14, 0);
  FilmPlayer a = play(sound_like);
  const auto events = film::step(a, 20.0f);
  EXPECT_TRUE(only<film::event::Audio>(events).empty());
  EXPECT_EQ(*a.subtitle, (FilmSubtitle{"Kept.", 5}));

  // Frame 17 makes it a text kind; argument 1 would take it as the text.
  FilmPlayer b = play(counting_film(20, {{17, 0, 0}, {17, 14, 1}}));
  (void)film::step(b, 20.0f);
  // Makes sure the cue at frame 17 was reached; a film that stopped earlier would have no subtitle
  // either.
  EXPECT_GE(b.frame_counter, 17);
  EXPECT_FALSE(b.subtitle);
}

// These are the numbers up to 19 that the other tests give no meaning, plus the largest value. The
// frame behind such an event has to be drawn as usual.
TEST(FilmPlayer, UnlistedKindsChangeNothing) {
  for (const std::uint16_t kind : {0, 1, 2, 10, 11, 13, 16, 17, 19, 0xFFFF}) {
    FilmPlayer player = play(counting_film(2, {{0, kind, 1}}));
    EXPECT_TRUE(film::step(player, 0.0f).empty()) << kind;
    EXPECT_EQ(player.frame_delay, 12u) << kind;
    EXPECT_EQ(player.fade_level, 0.0f) << kind;
    EXPECT_EQ(player.wait_counter, 0) << kind;
    EXPECT_FALSE(player.fade_out_running) << kind;
    EXPECT_EQ(player.frame_counter, 1) << kind;
  }
}

TEST(FilmPlayer, OnlyMarkedPixelsAreDrawnSoPartialFramesKeepThePicture) {
  support::FramePicture patch = support::FramePicture::solid(4, 4, 7);
  // Offsets are subtracted: -100 and -50 put the patch's corner at (100, 50), so it covers x 100
  // to 103 and y 50 to 53. The cleared pixel (1, 1) lands on (101, 51) and lets the full-size
  // frame of colour 3 show through.
  patch.x_offset = -100;
  patch.y_offset = -50;
  patch.clear(1, 1);
  FilmWriter writer;
  writer.chunk(support::film_spot_chunk(3, 0, 0, kFilmWidth, kFilmHeight));
  writer.chunk(support::film_frame_chunk(patch, support::Compression::Literal));
  FilmPlayer player = play(writer);
  (void)film::step(player, 0.0f);
  (void)film::step(player, kDelay12);
  EXPECT_EQ(at(player, 100, 50), 7);
  EXPECT_EQ(at(player, 101, 51), 3);
  EXPECT_EQ(at(player, 103, 53), 7);
  EXPECT_EQ(at(player, 104, 50), 3);
  EXPECT_EQ(at(player, 99, 50), 3);
}

TEST(FilmPlayer, FramesReachingPastThePictureAreClipped) {
  struct Case {
    std::int16_t x, y;
    std::uint32_t w, h;
    std::size_t drawn;
  };
  // The number drawn is the overlap with the 320 by 200 picture. A 5 by 5 frame at (-2, -3) keeps
  // columns 0 to 2 and rows 0 to 1, which is 3 * 2 pixels. The offsets of -30000 place a frame
  // wholly outside, far from the edge.
  const std::vector<Case> cases = {
      {-2, -3, 5, 5, 3 * 2},  {318, 198, 5, 5, 2 * 2},  {-10, 10, 5, 5, 0},
      {320, 0, 5, 5, 0},      {0, 200, 5, 5, 0},        {-5, -5, 400, 300, 320 * 200},
      {-30000, 0, 40, 40, 0}, {300, -30000, 40, 40, 0}, {319, 199, 1, 1, 1},
  };
  for (const Case& c : cases) {
    FilmWriter writer;
    writer.chunk(support::film_spot_chunk(9, c.x, c.y, c.w, c.h));
    FilmPlayer player = play(writer);
    (void)film::step(player, 0.0f);
    const auto drawn = std::count(player.picture.begin(), player.picture.end(), 9);
    EXPECT_EQ(static_cast<std::size_t>(drawn), c.drawn) << c.x << "," << c.y;
  }
}

// One step goes on through the entries until a frame is drawn, so skipped entries take no time on
// screen. A palette met on the way counts for that frame.
TEST(FilmPlayer, UnreadableEntriesAreSkippedAndPalettesTakenOnTheWay) {
  FilmWriter writer;
  writer.chunk(Bytes{2, 0, 0xFF, 0xFF, 0xFF});                // a frame that does not decode
  writer.chunk(Bytes{1, 0, 5});                               // a short palette
  writer.chunk(Bytes{99, 0, 1, 2, 3});                        // an unknown kind
  writer.chunk(support::film_text_chunk(1, "skipped"));       // texts are not frames
  writer.chunk(support::film_sound_chunk(1, false, {1, 2}));  // nor sounds
  writer.chunk(support::film_palette_chunk({{0, 0, 0}, {0, 0, 63}}));  // taken
  writer.chunk(support::film_spot_chunk(1, 5, 5));
  FilmPlayer player = play(writer);
  const auto events = film::step(player, 0.0f);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(player.subtitle);
  EXPECT_EQ(at(player, 5, 5), 1);
  EXPECT_EQ(player.palette.colour(1)[2], 255);
  // Seven chunks were used up in the one step: five skipped, the palette taken and the frame
  // drawn.
  EXPECT_EQ(player.next_entry, 7u);
  (void)film::step(player, kDelay12);
  EXPECT_TRUE(player.ended);
  EXPECT_EQ(at(player, 5, 5), 1);
}

// What a step leaves behind, in a line two runs can be compared by.
std::string trace(const FilmPlayer& p, const std::vector<FilmEvent>& events) {
  // Floats are written in the shortest form that reads back as the same value, so equal lines mean
  // equal timers and levels and not merely close ones. Events count by type, with the value added
  // for the volume alone.
  std::string line = fmt::format("frame {} timer {} fade {} left {} at {} |", p.frame_counter,
                                 p.frame_timer, p.fade_level, p.fade_out_left, at(p, 0, 0));
  for (const FilmEvent& e : events) {
    line += fmt::format(" {}", e.index());
    if (const auto* v = std::get_if<film::event::MusicVolume>(&e))
      line += fmt::format("={}", v->volume);
  }
  return line;
}

// A bad frame time counts as no time: the film plays on exactly as if the
// step had been given 0, through its frames, its fade and its music fade-out.
TEST(FilmPlayer, ANanOrNegativeStepCountsAsNoTime) {
  const float bad_steps[] = {std::numeric_limits<float>::quiet_NaN(), -0.05f, -1000.0f,
                             -std::numeric_limits<float>::infinity()};
  // A fade from black at the start, a music fade-out at frame 2.
  const FilmWriter writer = counting_film(6, {{0, 8, 0}, {2, 4, 0}});
  for (const float bad : bad_steps) {
    FilmPlayer good = play(writer);
    FilmPlayer hurt = play(writer);
    // Of the 80 steps 16 are bad and the first is 0, which leaves 63 * 0.05 = 3.15 seconds. The
    // film needs 6 * 12/70 + 1.5, about 2.53, so both players reach the end.
    for (int n = 0; n < 80; ++n) {
      const float dt = n == 0 ? 0.0f : 0.05f;
      // Every fifth step is a bad one: mid-fade, mid-frame, mid-fade-out.
      const bool now = n % 5 == 1;
      // The step is an argument of trace and the player goes in by reference, so the line shows
      // the state after the step.
      const std::string expected = trace(good, film::step(good, now ? 0.0f : dt));
      ASSERT_EQ(trace(hurt, film::step(hurt, now ? bad : dt)), expected) << bad << " step " << n;
    }
    EXPECT_TRUE(hurt.ended) << bad;
  }
}

}  // namespace
