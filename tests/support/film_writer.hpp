#pragma once
// Builds film archives for tests: a cue list and chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/palette_writer.hpp"
#include "tests/support/shape_writer.hpp"
#include "tqdata/src/bytes.hpp"

namespace support {

Bytes film_palette_chunk(const std::vector<Rgb6>& colours);
// A frame chunk: kind 2, then the frame from its header on.
Bytes film_frame_chunk(const FramePicture& picture, Compression compression = Compression::Runs);
// A solid w x h frame of one palette index whose top-left pixel lands at
// (x, y) of the film's picture.
Bytes film_spot_chunk(std::uint8_t value, std::int16_t x, std::int16_t y, std::uint32_t w = 1,
                      std::uint32_t h = 1);
// Signed samples; stereo ones interleaved left, right.
Bytes film_sound_chunk(std::uint16_t rate, bool stereo, const std::vector<std::int8_t>& samples);
// The text is stored as given (code page 437 bytes) with a closing zero.
Bytes film_text_chunk(std::uint16_t value, const std::string& text);

class FilmWriter {
 public:
  FilmWriter& cue(std::uint16_t frame, std::uint16_t kind, std::uint16_t argument);
  // Appends a chunk; returns its entry number (from 1).
  std::size_t chunk(Bytes data);
  // The archive, its cue list closed by a 0xFFFF record.
  Bytes build() const;

 private:
  Bytes cues_;
  std::vector<Bytes> chunks_;
};

}  // namespace support
