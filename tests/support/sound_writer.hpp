#pragma once
// Builds compressed sound samples and speech archives for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// Least-significant-bit-first bit stream, as the sample frames store it.
class BitWriter {
 public:
  // Appends the low `count` bits of `value`, lowest first.
  BitWriter& bits(std::uint32_t value, unsigned count);
  Bytes take();

 private:
  Bytes out_;
  unsigned used_ = 0;  // bits used in the last byte
};

// Appends the code of one residual (-128 to 127) for code parameter `f`.
void put_residual(BitWriter& out, int residual, std::uint8_t f);

struct SoundFrame {
  std::uint16_t samples = 0;  // n
  std::uint8_t f = 15;        // code parameter
  std::vector<std::int16_t> coefficients;
  Bytes stream;              // the residual bits
  bool break_check = false;  // write a check word that fails
};

// One frame, its length field and check word filled in.
Bytes sound_frame(const SoundFrame& frame);
// The 32-byte header and the frames.
Bytes sound_entry(std::uint32_t count, std::uint16_t rate, const std::vector<Bytes>& frames);

// A whole sample that decodes to `samples` (no predictor), cut into frames of
// up to `per_frame` samples. A 0 byte right after one above 192 would be
// repaired to 255 by the decoder, so such inputs do not survive exactly.
Bytes encode_sound(ByteView samples, std::uint16_t rate, std::size_t per_frame = 512,
                   std::uint8_t f = 15);

// A speech archive: entry 0 the phrases, each ended by a zero byte, then one
// sample entry per phrase.
Bytes speech_archive(const std::vector<std::string>& phrases, const std::vector<Bytes>& samples);

// Deterministic test tones: `count` samples of a square-ish wave.
Bytes tone(std::size_t count, std::uint32_t period, std::uint8_t amplitude);

}  // namespace support
