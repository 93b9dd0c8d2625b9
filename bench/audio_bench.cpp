// The player's output callback: a synthetic song through the SoundFont
// synthesizer and 32 looping voices at assorted rates, mixed and converted
// to signed 16-bit, one device buffer a call.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/xmidi_writer.hpp"
#include "tqdata/src/fluid_synth.hpp"
#include "tqdata/src/music.hpp"
#include "tqdata/src/soundfont.hpp"
#include "tqview/src/audio/output.hpp"

namespace {

constexpr std::uint32_t kDeviceRate = 48000;
constexpr std::size_t kFrames = 1024;
constexpr int kVoices = 32;

// The seed fixes the samples, so runs compare like with like. Buffer lengths grow by 997 a voice,
// from 11025 samples to 41932 for the last, so the loops wrap at different moments instead of all
// in the same callback.
std::vector<audio::Voice> voices(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  std::vector<audio::Voice> out;
  for (int i = 0; i < kVoices; ++i) {
    auto samples = std::make_shared<std::vector<float>>(11025 + 997 * i);
    for (float& s : *samples) s = value(random);
    audio::Voice v;
    v.samples = std::move(samples);
    // Source samples advanced per output frame: 11025 / 48000 is about 0.23 for even voices, 22050
    // / 48000 about 0.46 for odd ones. Neither is whole, so playing positions fall between
    // samples.
    v.step = (i % 2 == 0 ? 11025.0 : 22050.0) / kDeviceRate;
    v.looping = true;
    v.gain = 0.5f;
    v.left_gain = 0.3f + 0.02f * i;
    v.sound = static_cast<std::uint16_t>(i);
    out.push_back(std::move(v));
  }
  return out;
}

// Seconds of sound made per second of work, and its inverse, the share of
// one core that real-time playing takes.
void report(benchmark::State& state) {
  // Each iteration yields 1024 frames, about 21.3 ms of sound at 48000 Hz.
  const double seconds = static_cast<double>(state.iterations()) * kFrames / kDeviceRate;
  state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["core_share"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Everything slow, such as loading the font, parsing the song and making the voices, happens
// before the timed loop. A missing or unloadable SoundFont skips the benchmark before any callback
// runs.
void run_callback(benchmark::State& state, bool with_music) {
  audio::Output out{std::make_shared<audio::Mixer>(), {}, {}, 2};
  out.left.reserve(kFrames);
  out.right.reserve(kFrames);
  if (with_music) {
    const auto font = music::find_soundfont("/nonexistent-game", {});
    if (!font) return state.SkipWithError("no SoundFont");
    auto player = music::load_soundfont(*font, kDeviceRate);
    if (!player) return state.SkipWithError(player.error().to_string().c_str());
    const Bytes song = support::xmidi_song({support::synthetic_song(180, 1234)});
    music::set_events(*player, *music::parse_xmidi(song, 0));
    music::set_volume(*player, 0.5f);
    // The player is moved in only after its events and volume are set, so the callback finds it
    // ready to play.
    out.mixer->lock()->music = std::move(*player);
  }
  out.mixer->lock()->voices = voices(99);
  // The callback takes its length in bytes, not frames: 1024 frames x 2 channels x 2 bytes = 4096.
  std::vector<std::uint8_t> buffer(kFrames * 2 * sizeof(std::int16_t));
  for (auto _ : state) {
    audio::output_i16(&out, buffer.data(), static_cast<int>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  report(state);
}

void BM_OutputCallbackMusicAnd32Voices(benchmark::State& state) { run_callback(state, true); }
BENCHMARK(BM_OutputCallbackMusicAnd32Voices)->Unit(benchmark::kMicrosecond);

void BM_OutputCallback32Voices(benchmark::State& state) { run_callback(state, false); }
BENCHMARK(BM_OutputCallback32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
