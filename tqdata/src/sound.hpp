#pragma once
// Sound effects and speech: the game's compressed 8-bit mono samples.
//
// One sample (an archive entry):
//   0   u32   sample count, at most 0x1000000
//   4   u16   rate in Hz, not 0
//   6   26    not read
//   32  ...   frames, one after another
//
// One frame:
//   0   u16   frame length in bytes, header included; at least 8
//   2   u16   n: samples the frame decodes to
//   4   u16   free word, makes the frame's check come out right
//   6   u8    code parameter F (residual width and zero-flag mode)
//   7   u8    p: predictor order
//   8   2*p   predictor coefficients, i16 in units of 1/4096
//   ..        residual bit stream, least significant bit first
//
// The 16-bit words of a frame XOR to 0xACED (an odd last byte is left out).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/flex.hpp"

// A decoded sound: unsigned 8-bit mono samples (128 is silence), never empty,
// and its rate, never 0.
struct SoundSample {
  Bytes samples;
  std::uint32_t rate = 0;
};

namespace sound {

constexpr std::uint32_t kMaxSamples = 0x1000000;
constexpr std::uint16_t kFrameCheck = 0xACED;
constexpr std::size_t kHeaderSize = 32;

// Nothing for every entry that cannot be played; decoding never explains.
std::optional<SoundSample> decode(ByteView entry);

// (sample count, rate) from the header alone; nothing when the entry is
// shorter than 6 bytes or its rate is 0. The count is not limited here.
std::optional<std::pair<std::uint32_t, std::uint16_t>> sample_head(ByteView entry);

// The phrase texts of a speech archive's entry 0, in file order.
std::vector<std::string> speech_phrases(const FlexArchive& archive);

// (b - 128) / 128 for every byte.
std::vector<float> samples_to_f32(ByteView samples);

// Length in seconds; a rate of 0 counts as 1.
float duration(const SoundSample& sound);

}  // namespace sound
