#pragma once
// Film archives (STATIC/{L}INTRO.SKF, STATIC/ENDGAME.SKF): a Flex archive
// whose entry 0 lists cues and whose other entries are chunks.
//
// Cue list, entry 0: 6-byte records up to a record whose frame is 0xFFFF
//   0  u16  frame at which the cue is due
//   2  u16  kind
//   4  u16  argument (mostly an entry number)
//
// Chunk: u16 kind, then by kind
//   1 palette   2: 256 x (red, green, blue), 6 bits each       >= 770 bytes
//   2 frame     2: a frame header, row table and rows          >= 3 bytes
//   13 sound    6: u16 rate; 8: channels byte (2 = stereo);
//               34: signed 8-bit samples, stereo interleaved   >= 35 bytes
//   17 text     4: u16 value; 6: text up to a zero byte        >= 7 bytes

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tqdata/src/error.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/palette.hpp"
#include "tqdata/src/shape.hpp"
#include "tqdata/src/sound.hpp"

struct FilmCue {
  std::uint16_t frame = 0;
  std::uint16_t kind = 0;
  std::uint16_t argument = 0;

  bool operator==(const FilmCue&) const = default;
};

// The archive owns the file's bytes.
struct FilmArchive {
  std::vector<FilmCue> cues;
  FlexArchive archive;
};

struct FilmText {
  std::string text;
  std::uint16_t value = 0;
};

// An absent entry, or one that is not a chunk films use.
struct FilmNothing {};

using FilmChunk = std::variant<FilmNothing, Palette, Frame, SoundSample, FilmText>;

namespace flex {

enum FilmChunkKind : std::uint16_t {
  kFilmPalette = 1,
  kFilmFrame = 2,
  kFilmSound = 13,
  kFilmText = 17,
};

// Fails only with the Flex reader's errors.
DataResult<FilmArchive> open_skf(Bytes bytes);

// The cues of a cue-list entry.
std::vector<FilmCue> film_cues(ByteView list);

// The chunk of an entry; never fails.
FilmChunk film_chunk(const FilmArchive& film, std::size_t entry);

}  // namespace flex
