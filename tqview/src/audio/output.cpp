/*
 * Turns the mixer's state into bytes on SDL's output thread. The output functions are fill with a
 * sample type and its converter: fill sizes two float buffers, render_mix fills them under the
 * mixer's lock, and the result is converted and interleaved after the lock is released. The
 * converters clamp first, so a mix that is too loud clips instead of wrapping round.
 */
#include "tqview/src/audio/output.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

namespace audio {

namespace {

// Music into both buffers, then the next song when the current one has run
// out, then the voices; silence when the mixer is broken.
void render_mix(Output& out) {
  auto mixer = out.mixer->lock();
  if (mixer.broken() || !mixer->music) {
    std::fill(out.left.begin(), out.left.end(), 0.0f);
    std::fill(out.right.begin(), out.right.end(), 0.0f);
    // A missing player silences only the music; the voices are still mixed below.
    if (mixer.broken()) return;
  } else {
    MusicPlayer& player = *mixer->music;
    music::render(player, out.left, out.right);
    if (music::song_ended(player) && mixer->next_song) {
      // The finished events are set aside, not freed here; play_song takes them out on the main
      // thread.
      mixer->retired = std::exchange(player.events, {});
      music::set_events(player, std::move(*mixer->next_song));
      mixer->next_song.reset();
      // queue_next turned looping off to let the last song end; its follower repeats.
      player.looping = true;
    }
  }
  mix_voices(mixer->voices, out.left, out.right, mixer->voice_gain);
}

template <class Sample, Sample (*convert)(float)>
void fill(void* state, std::uint8_t* stream, int bytes) {
  Output& out = *static_cast<Output*>(state);
  const std::size_t samples = bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(Sample) : 0;
  const std::size_t channels = out.channels > 0 ? static_cast<std::size_t>(out.channels) : 0;
  const std::size_t frames = channels == 0 ? 0 : samples / channels;
  out.left.resize(frames, 0.0f);
  out.right.resize(frames, 0.0f);
  render_mix(out);
  std::size_t k = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t j = 0; j < channels; ++j, ++k) {
      // Even channels take left and odd ones right, so mono output carries the left buffer only.
      const Sample value = convert(j % 2 == 1 ? out.right[i] : out.left[i]);
      std::memcpy(stream + k * sizeof(Sample), &value, sizeof(Sample));
    }
  }
  // A buffer that doesn't hold whole frames gets silence in its tail.
  for (; k < samples; ++k) {
    // Silence goes through convert because it isn't zero in every format: to_u16 gives 0x8000.
    const Sample value = convert(0.0f);
    std::memcpy(stream + k * sizeof(Sample), &value, sizeof(Sample));
  }
}

// NaN would pass through std::clamp, and casting it to an integer is undefined, so it becomes
// silence.
float clamped(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f); }

}  // namespace

float to_f32(float value) { return clamped(value); }

std::int32_t to_i32(float value) {
  const float scaled = clamped(value) * 2147483648.0f;
  // 2,147,483,520 is the largest float below 2^31; anything above it is 2^31.
  if (scaled >= 2147483520.0f) return 2147483647;
  return static_cast<std::int32_t>(scaled);
}

std::int16_t to_i16(float value) {
  // 1.0 scales to 32768, one past the range, and is held at 32767; -1.0 fits exactly as -32768.
  const float scaled = std::clamp(clamped(value) * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(scaled);
}

std::uint16_t to_u16(float value) {
  // Flipping the top bit shifts the signed range up: -32768 becomes 0, 0 becomes 32768 and 32767
  // becomes 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_i16(value)) ^ 0x8000u);
}

void output_f32(void* output, std::uint8_t* stream, int bytes) {
  fill<float, to_f32>(output, stream, bytes);
}
void output_i32(void* output, std::uint8_t* stream, int bytes) {
  fill<std::int32_t, to_i32>(output, stream, bytes);
}
void output_i16(void* output, std::uint8_t* stream, int bytes) {
  fill<std::int16_t, to_i16>(output, stream, bytes);
}
void output_u16(void* output, std::uint8_t* stream, int bytes) {
  fill<std::uint16_t, to_u16>(output, stream, bytes);
}

}  // namespace audio
