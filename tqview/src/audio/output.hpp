#pragma once
// The output callbacks: the audio layer's thread calls one of them for each
// device buffer to fill. Each renders the music, mixes the voices and writes
// the interleaved samples in the device's format.

#include <cstdint>
#include <memory>
#include <vector>

#include "tqview/src/audio/mixer.hpp"

namespace audio {

// What one output callback owns: its share of the mixer and two work
// buffers, reserved at start so that steady playing never allocates.
struct Output {
  std::shared_ptr<Mixer> mixer;
  std::vector<float> left;
  std::vector<float> right;
  int channels = 2;
};

// Callbacks in the audio layer's form: `output` is an `Output`, `stream`
// the device buffer of `bytes` bytes. One per sample format, same body.
void output_f32(void* output, std::uint8_t* stream, int bytes);
void output_i32(void* output, std::uint8_t* stream, int bytes);
void output_i16(void* output, std::uint8_t* stream, int bytes);
void output_u16(void* output, std::uint8_t* stream, int bytes);

// One clamped output value in each format. NaN becomes silence.
float to_f32(float value);
std::int32_t to_i32(float value);
std::int16_t to_i16(float value);
std::uint16_t to_u16(float value);

}  // namespace audio
