/*
 * Checks how a film archive is opened and its chunks are decoded. The film is a flex archive whose
 * entry 0 holds the cue list, while the entries after it are chunks that film_chunk turns into a
 * palette, a sound, a text or a frame. Only a broken flex layout makes opening fail; a chunk that
 * cannot be decoded gives FilmNothing, so playing can go on past it. The helpers build small
 * archives in memory, and the last test runs the same path on the fixture game.
 */
#include "tqdata/src/film.hpp"

#include <gtest/gtest.h>

#include "tests/support/film_writer.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

using support::FilmWriter;

// The first entry has to be the cue list, so the tests pass an empty one to make their chunks
// start at number 1.
FilmArchive film_of(const std::vector<Bytes>& entries) {
  support::FlexWriter flex;
  for (const auto& e : entries) flex.add(e);
  auto film = flex::open_skf(flex.build());
  EXPECT_TRUE(film);
  return std::move(*film);
}

// The chunk as a T, or nothing when it decodes to another kind.
template <class T>
std::optional<T> chunk_as(const FilmArchive& film, std::size_t n) {
  // The chunk is kept in a local because get_if returns a pointer into it, which must stay valid
  // until the value is copied out.
  const FilmChunk chunk = flex::film_chunk(film, n);
  if (const T* value = std::get_if<T>(&chunk)) return *value;
  return std::nullopt;
}

Bytes cue_bytes(std::initializer_list<std::uint16_t> words) {
  bytes::Writer out;
  for (auto w : words) out.u16(w);
  return out.take();
}

TEST(Film, CueListEndsAtFrame0xFFFFOrAShortRecord) {
  // A cue is three 16-bit words, 6 bytes. Of these 10 bytes the first 6 make one cue, and the 4
  // left over are too short for another.
  Bytes ten = cue_bytes({1, 3, 7, 0xAAAA, 0xBBBB});
  EXPECT_EQ(flex::film_cues(ten), (std::vector<FilmCue>{{1, 3, 7}}));
  // A first word of 0xFFFF ends the list, so the complete record 5, 5, 5 behind it is not read.
  EXPECT_EQ(flex::film_cues(cue_bytes({0, 8, 0, 0xFFFF, 0, 0, 5, 5, 5})),
            (std::vector<FilmCue>{{0, 8, 0}}));
  EXPECT_TRUE(flex::film_cues({}).empty());

  support::FlexWriter none;
  // With entry 0 absent the film still opens, just without cues.
  none.add_absent();
  none.add(Bytes{1, 0, 0});
  auto film = flex::open_skf(none.build());
  ASSERT_TRUE(film);
  EXPECT_TRUE(film->cues.empty());
}

TEST(Film, OpeningFailsOnlyWithTheFlexErrors) {
  auto short_file = flex::open_skf(Bytes(100, 0));
  ASSERT_FALSE(short_file);
  EXPECT_EQ(short_file.error().message, "flex too short");
  // The header claims 1000 rows of 8 bytes, so the table would end at 128 + 8000 = 8128, but the
  // file stops after its 128-byte header.
  auto overrun = flex::open_skf(support::raw_flex(1000, {}));
  ASSERT_FALSE(overrun);
  EXPECT_EQ(overrun.error().message, "flex index overruns file");
}

TEST(Film, PaletteChunksNeedAllColours) {
  Bytes chunk = support::film_palette_chunk({{63, 32, 0}, {1, 2, 3}});
  // 770 is 2 bytes ahead of 256 colours of 3 bytes each. One byte less and the whole palette is
  // refused rather than filled in part.
  ASSERT_EQ(chunk.size(), 770u);
  Bytes short_chunk(chunk.begin(), chunk.end() - 1);
  const FilmArchive film = film_of({cue_bytes({}), chunk, short_chunk});
  auto palette = chunk_as<Palette>(film, 1);
  ASSERT_TRUE(palette);
  // Colour parts run from 0 to 63 and are stretched to the full byte range: 63 gives 255 and 32
  // gives 130, where multiplying by four would give only 252 and 128. Alpha is 255 also for the
  // last colour.
  EXPECT_EQ(palette->rgba[0], 255);
  EXPECT_EQ(palette->rgba[1], 130);
  EXPECT_EQ(palette->rgba[2], 0);
  EXPECT_EQ(palette->rgba[3], 255);
  EXPECT_EQ(palette->rgba[4 * 255 + 3], 255);
  EXPECT_TRUE(std::holds_alternative<FilmNothing>(flex::film_chunk(film, 2)));
}

TEST(Film, SoundChunksBecomeUnsignedMono) {
  const FilmArchive film = film_of({
      cue_bytes({}),
      support::film_sound_chunk(0, false, {-128, 0, 127}),
      support::film_sound_chunk(8000, true, {-1, 0, -128, -128, 127, 126, 5}),
      support::film_sound_chunk(8000, false, {-3}),
      support::film_sound_chunk(8000, false, {}),
  });
  auto mono = chunk_as<SoundSample>(film, 1);
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->rate, 1u) << "rate 0 reads as 1";
  // Signed samples move up by 128, so -128, 0 and 127 become 0, 128 and 255.
  EXPECT_EQ(mono->samples, (Bytes{0, 128, 255}));
  auto stereo = chunk_as<SoundSample>(film, 2);
  ASSERT_TRUE(stereo);
  // Each stereo pair is averaged before the shift by 128: 127 and 126 give 253 / 2 = 126, stored
  // as 254. Rounding down instead of towards zero would turn the first pair into 127.
  EXPECT_EQ(stereo->rate, 8000u);
  EXPECT_EQ(stereo->samples, (Bytes{128, 0, 254}))
      << "(-1 + 0) / 2 truncates to 0; the odd byte is dropped";
  auto one = chunk_as<SoundSample>(film, 3);
  ASSERT_TRUE(one) << "35 bytes hold one sample";
  EXPECT_EQ(one->samples, (Bytes{125}));
  // With no samples only the 34 bytes ahead of the sound data remain, and that counts as nothing
  // rather than as an empty sound.
  EXPECT_TRUE(std::holds_alternative<FilmNothing>(flex::film_chunk(film, 4)));
}

TEST(Film, TextChunksEndAtZeroOrAtTheChunkEnd) {
  Bytes open_ended = support::film_text_chunk(9, "Caf\x82");
  // The last byte is the closing zero; without it the text has to stop at the end of the chunk,
  // with no read beyond it.
  open_ended.pop_back();
  const FilmArchive film =
      film_of({cue_bytes({}), support::film_text_chunk(4, std::string("Hi\0there", 8)), open_ended,
               support::film_text_chunk(2, ""), Bytes{17, 0, 0, 0, 1, 0}});
  auto hi = chunk_as<FilmText>(film, 1);
  ASSERT_TRUE(hi);
  EXPECT_EQ(hi->text, "Hi");
  EXPECT_EQ(hi->value, 4);
  auto cafe = chunk_as<FilmText>(film, 2);
  ASSERT_TRUE(cafe);
  EXPECT_EQ(cafe->text, "Caf\u00e9");
  auto empty = chunk_as<FilmText>(film, 3);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text, "");
  EXPECT_EQ(empty->value, 2);
  EXPECT_TRUE(std::holds_alternative<FilmNothing>(flex::film_chunk(film, 4)))
      << "6 bytes are too few";
}

TEST(Film, FrameChunksDecodeOrGiveNothing) {
  support::FramePicture picture = support::FramePicture::solid(5, 3, 9);
  picture.x_offset = 2;
  picture.y_offset = -1;
  Bytes broken = support::film_frame_chunk(picture);
  // Two bytes are cut off the end, so the last row runs out of data and the whole frame is
  // dropped, not shown in part.
  broken.resize(broken.size() - 2);
  // Read as 16-bit words this is 2, 3, 4, 4, 7, 8: the second is the compression, and the last two
  // come back as the offsets. An unknown compression still gives a Frame, unlike the cut-off
  // picture.
  Bytes odd_compression = {2, 0, 3, 0, 4, 0, 4, 0, 7, 0, 8, 0};
  const FilmArchive film =
      film_of({cue_bytes({}), support::film_frame_chunk(picture), broken, odd_compression});
  auto frame = chunk_as<Frame>(film, 1);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 5u);
  EXPECT_EQ(frame->height, 3u);
  EXPECT_EQ(frame->x_offset, 2);
  EXPECT_EQ(frame->pixels, Bytes(15, 9));
  EXPECT_TRUE(std::holds_alternative<FilmNothing>(flex::film_chunk(film, 2)))
      << "rows past the chunk";
  auto empty = chunk_as<Frame>(film, 3);
  ASSERT_TRUE(empty) << "compression 3 gives an empty frame";
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(empty->x_offset, 7);
  EXPECT_EQ(empty->y_offset, 8);
}

TEST(Film, OtherEntriesAreNothing) {
  // The entries are, in order, the empty cue list, a chunk of two bytes, a chunk of an unknown
  // kind and an empty one. Numbers 4 and 1000 lie past the end and must give nothing as well, so a
  // cue may name a chunk that does not exist.
  const FilmArchive film = film_of({cue_bytes({}), Bytes{1, 0}, Bytes{99, 0, 1, 2, 3}, Bytes{}});
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                        std::size_t{4}, std::size_t{1000}}) {
    EXPECT_TRUE(std::holds_alternative<FilmNothing>(flex::film_chunk(film, n))) << n;
  }
}

TEST(Film, FixtureIntroPlaysThroughItsChunks) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto path = gamedata::find_localized(dir.path(), "STATIC/{}INTRO.SKF");
  ASSERT_TRUE(path);
  auto film = flex::open_skf(*gamedata::read_file(*path));
  ASSERT_TRUE(film);
  ASSERT_EQ(film->cues.size(), 9u);
  EXPECT_EQ(film->cues[0], (FilmCue{0, 8, 0}));
  // Chunks 1 to 6 cover every kind that can be decoded, including a full 320 by 200 frame and a
  // smaller one placed by a negative x offset.
  EXPECT_TRUE(std::holds_alternative<Palette>(flex::film_chunk(*film, 1)));
  auto full = chunk_as<Frame>(*film, 2);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 320u);
  EXPECT_EQ(full->height, 200u);
  EXPECT_TRUE(std::holds_alternative<Palette>(flex::film_chunk(*film, 3)));
  auto patch = chunk_as<Frame>(*film, 4);
  ASSERT_TRUE(patch);
  EXPECT_LT(patch->width, 320u);
  EXPECT_LT(patch->x_offset, 0);
  auto text = chunk_as<FilmText>(*film, 5);
  ASSERT_TRUE(text);
  EXPECT_TRUE(std::holds_alternative<SoundSample>(flex::film_chunk(*film, 6)));
  EXPECT_EQ(text->text, "The Keeper wakes.");
}

}  // namespace
