/*
 * Adds playing voices into a left and a right buffer, resampling each by linear interpolation.
 * mix_voices walks the list, and a false result from mix_voice drops that voice. Samples are
 * added, never overwritten, so music already in the buffers stays.
 */
#include "tqview/src/audio/mixer.hpp"

#include <algorithm>
#include <utility>

namespace audio {

bool mix_voice(Voice& voice, std::span<float> left, std::span<float> right, float voice_gain) {
  const std::size_t frames = std::min(left.size(), right.size());
  if (frames == 0) return true;
  if (!voice.samples || voice.samples->empty()) return false;
  const std::vector<float>& s = *voice.samples;
  const std::size_t length = s.size();
  const double end = static_cast<double>(length);
  for (std::size_t i = 0; i < frames; ++i) {
    // Wrapping by subtraction keeps the fraction: position 10.5 in a loop of 10 samples goes on at
    // 0.5.
    if (voice.looping) {
      while (voice.position >= end) voice.position -= end;
    } else if (voice.position >= end) {
      return false;
    }
    const auto h = static_cast<std::size_t>(voice.position);
    // The last sample leans toward the first, one-shot voices included.
    const std::size_t h1 = h + 1 == length ? 0 : h + 1;
    // Position 2.25 gives h = 2 and f = 0.25, so the value is 0.75 * s[2] + 0.25 * s[3] before the
    // gains.
    const auto f = static_cast<float>(voice.position - static_cast<double>(h));
    const float v = ((1.0f - f) * s[h] + f * s[h1]) * voice.gain * voice_gain;
    left[i] += voice.left_gain * v;
    right[i] += voice.right_gain * v;
    voice.position += voice.step;
  }
  return true;
}

void mix_voices(std::vector<Voice>& voices, std::span<float> left, std::span<float> right,
                float voice_gain) {
  // Mixing and compaction in one pass, in list order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    if (!mix_voice(voices[i], left, right, voice_gain)) continue;
    if (kept != i) voices[kept] = std::move(voices[i]);
    ++kept;
  }
  voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(kept), voices.end());
}

}  // namespace audio
