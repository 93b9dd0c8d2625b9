/*
 * Turns the bytes of a film archive into cues and typed chunks. open_skf parses the Flex container
 * and reads entry 0 as the cue list; film_chunk later decodes one entry on request, choosing the
 * decoder by the leading u16. Decoders receive the chunk with that kind still in front, so their
 * offsets count from it, and a chunk too short for its kind becomes FilmNothing.
 */
#include "tqdata/src/film.hpp"

#include "tqdata/src/text.hpp"

namespace flex {

namespace {

constexpr std::size_t kPaletteChunkSize = 2 + 256 * 3;
constexpr std::size_t kSoundSamplesAt = 34;
constexpr std::size_t kTextAt = 6;

FilmChunk palette_chunk(ByteView chunk) {
  if (chunk.size() < kPaletteChunkSize) return FilmNothing{};
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c)
      palette.rgba[4 * i + c] = palette::widen_channel(chunk[2 + 3 * i + c]);
    palette.rgba[4 * i + 3] = 255;
  }
  return palette;
}

FilmChunk frame_chunk(ByteView chunk) {
  auto frame = shape::decode_frame(chunk, 2);
  if (!frame) return FilmNothing{};
  return std::move(*frame);
}

FilmChunk sound_chunk(ByteView chunk) {
  if (chunk.size() < kSoundSamplesAt + 1) return FilmNothing{};
  SoundSample sound;
  const std::uint16_t rate = bytes::load_u16(chunk.data() + 6);
  // A stored rate of 0 becomes 1, so the sample never carries a zero rate.
  sound.rate = rate == 0 ? 1 : rate;
  const ByteView data = chunk.subspan(kSoundSamplesAt);
  if (chunk[8] == 2) {
    sound.samples.reserve(data.size() / 2);
    // An unpaired last byte is dropped.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      const int sum = static_cast<std::int8_t>(data[i]) + static_cast<std::int8_t>(data[i + 1]);
      // Averages left and right, then shifts to unsigned: bytes 0xFD and 0x00 are -3 and 0, giving
      // -1 + 128 = 127.
      sound.samples.push_back(
          static_cast<std::uint8_t>(sum / 2 + 128));  // division truncates toward zero
    }
  } else {
    sound.samples.reserve(data.size());
    // Flipping the top bit adds 128 to a signed sample: 0xFF (-1) becomes 127.
    for (std::uint8_t b : data) sound.samples.push_back(static_cast<std::uint8_t>(b ^ 0x80));
  }
  return sound;
}

FilmChunk text_chunk(ByteView chunk) {
  if (chunk.size() < kTextAt + 1) return FilmNothing{};
  FilmText text;
  text.value = bytes::load_u16(chunk.data() + 4);
  std::size_t end = kTextAt;
  while (end < chunk.size() && chunk[end] != 0) ++end;
  gamedata::push_cp437(chunk.subspan(kTextAt, end - kTextAt), text.text);
  return text;
}

}  // namespace

std::vector<FilmCue> film_cues(ByteView list) {
  std::vector<FilmCue> cues;
  // `at` never passes the list's size, so the subtraction cannot wrap; a trailing partial record
  // is ignored.
  for (std::size_t at = 0; list.size() - at >= 6; at += 6) {
    const std::uint16_t frame = bytes::load_u16(list.data() + at);
    if (frame == 0xFFFF) break;
    cues.push_back(
        {frame, bytes::load_u16(list.data() + at + 2), bytes::load_u16(list.data() + at + 4)});
  }
  return cues;
}

DataResult<FilmArchive> open_skf(Bytes bytes) {
  auto archive = parse(std::move(bytes));
  if (!archive) return fail(std::move(archive).error());
  FilmArchive film;
  film.archive = std::move(*archive);
  // Without entry 0 the film opens with no cues.
  if (auto list = entry(film.archive, 0)) film.cues = film_cues(*list);
  return film;
}

FilmChunk film_chunk(const FilmArchive& film, std::size_t number) {
  const auto chunk = entry(film.archive, number);
  if (!chunk || chunk->size() <= 2) return FilmNothing{};
  switch (bytes::load_u16(chunk->data())) {
    case kFilmPalette: return palette_chunk(*chunk);
    case kFilmFrame: return frame_chunk(*chunk);
    case kFilmSound: return sound_chunk(*chunk);
    case kFilmText: return text_chunk(*chunk);
    default: return FilmNothing{};
  }
}

}  // namespace flex
