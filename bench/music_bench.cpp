// Song rendering through the SoundFont synthesizer, against FluidSynth driven
// directly with the same events; XMIDI parsing and sample decoding.
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <random>

#include "tests/support/sound_writer.hpp"
#include "tests/support/xmidi_writer.hpp"
#include "tqdata/src/fluid_synth.hpp"
#include "tqdata/src/music.hpp"
#include "tqdata/src/sound.hpp"
#include "tqdata/src/soundfont.hpp"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kSongSeconds = 180;
constexpr std::size_t kCallbackFrames = 512;

const Bytes& song_file() {
  static const Bytes file = support::xmidi_song({support::synthetic_song(kSongSeconds, 1234)});
  return file;
}

const std::vector<MusicEvent>& song_events() {
  // Parsed once and shared, so both render benchmarks play identical events and neither times the
  // parsing.
  static const std::vector<MusicEvent> events = *music::parse_xmidi(song_file(), 0);
  return events;
}

// Renders the whole song, callback-sized buffer after buffer.
void BM_RenderSong(benchmark::State& state) {
  const auto font = music::find_soundfont("/nonexistent-game", {});
  if (!font) return state.SkipWithError("no SoundFont");
  std::vector<float> left(kCallbackFrames), right(kCallbackFrames);
  for (auto _ : state) {
    // Loading the font and setting the events stay outside the timing. A new player each time
    // starts the song from its beginning, with no notes left sounding from the previous iteration.
    state.PauseTiming();
    auto player = music::load_soundfont(*font, kRate);
    if (!player) return state.SkipWithError(player.error().to_string().c_str());
    player->looping = false;
    music::set_events(*player, song_events());
    state.ResumeTiming();
    // 180 s at 44,100 Hz is 7,938,000 frames, which takes 15,504 buffers of 512; the last one runs
    // 48 frames past the end.
    for (std::uint64_t done = 0; done < std::uint64_t{kSongSeconds} * kRate;
         done += kCallbackFrames) {
      music::render(*player, left, right);
    }
    benchmark::DoNotOptimize(left.data());
  }
  // Seconds of music rendered per second of measured time: three iterations make 540 s of music,
  // so 5.4 s of work would show as 100.
  state.counters["x_realtime"] = benchmark::Counter(
      kSongSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSong)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same events sent straight to FluidSynth at the same block boundaries.
void BM_RenderSongFluidSynthAlone(benchmark::State& state) {
  const auto font = music::find_soundfont("/nonexistent-game", {});
  if (!font) return state.SkipWithError("no SoundFont");
  const auto& events = song_events();
  std::vector<float> left(music::kBlockFrames), right(music::kBlockFrames);
  for (auto _ : state) {
    state.PauseTiming();
    fluid_settings_t* settings = new_fluid_settings();
    // The settings are filled in before the synthesizer is created from them, since it takes
    // values such as the sample rate at creation.
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 1);
    // Turns off the locking around API calls, which is enough here because a single thread makes
    // them all.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, font->c_str(), 1);
    state.ResumeTiming();
    std::size_t next = 0;
    const std::uint64_t total = std::uint64_t{kSongSeconds} * kRate;
    for (std::uint64_t frame = 0; frame < total; frame += music::kBlockFrames) {
      // Event times count 120 ticks a second, rounded down here: frame 22,050 is tick 60. An event
      // is sent before the first block whose starting tick has reached its time.
      const std::uint64_t tick = frame * 120 / kRate;
      // The index carries over from block to block and the scan stops at the first event still to
      // come, so the events must be in time order.
      for (; next < events.size() && events[next].time <= tick; ++next) {
        const MusicEvent& e = events[next];
        // The low four bits of the status are the channel and the high four the kind: 0x93 is a
        // note on for channel 3.
        const int ch = e.status & 0x0F;
        switch (e.status & 0xF0) {
          case 0x80: fluid_synth_noteoff(synth, ch, e.data1); break;
          case 0x90: fluid_synth_noteon(synth, ch, e.data1, e.data2); break;
          case 0xB0: fluid_synth_cc(synth, ch, e.data1, e.data2); break;
          case 0xC0:
            // Channel 9, counted from 0, is the percussion channel and keeps its program number;
            // the other channels go through the remapping.
            fluid_synth_program_change(synth, ch,
                                       ch == 9 ? e.data1 : music::remap_program(e.data1));
            break;
          default: break;
        }
      }
      // Left and right go to separate buffers, each from offset 0 with a step of 1, so the samples
      // are not interleaved.
      fluid_synth_write_float(synth, static_cast<int>(music::kBlockFrames), left.data(), 0, 1,
                              right.data(), 0, 1);
    }
    benchmark::DoNotOptimize(left.data());
    // Teardown is not timed. The synthesizer goes before its settings, which must outlive it.
    state.PauseTiming();
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = benchmark::Counter(
      kSongSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSongFluidSynthAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseXmidi(benchmark::State& state) {
  const Bytes& file = song_file();
  for (auto _ : state) {
    auto events = music::parse_xmidi(file, 0);
    benchmark::DoNotOptimize(events);
  }
  // Throughput is in bytes of the XMIDI file read, not of the events produced.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["events"] = static_cast<double>(song_events().size());
}
BENCHMARK(BM_ParseXmidi)->Unit(benchmark::kMicrosecond);

// Ten seconds at 22,050 Hz of random residuals, in frames of 512 samples,
// with a predictor of order state.range(0).
Bytes bench_sample(std::size_t order) {
  std::mt19937 rng(99);
  std::normal_distribution<double> residual(0.0, 12.0);
  std::vector<std::int16_t> coefficients;
  // Each coefficient is half the one before: order 4 gives 2048, 1024, 512 and 256. Order 16
  // reaches 1 at the twelfth, and its last four are 0.
  for (std::size_t i = 0; i < order; ++i)
    coefficients.push_back(static_cast<std::int16_t>(2048 >> i));
  std::vector<Bytes> frames;
  const std::size_t total = 220500;
  for (std::size_t start = 0; start < total; start += 512) {
    // The last frame is shorter: 430 full frames cover 220,160 samples, which leaves 340.
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(512, total - start));
    support::BitWriter bits;
    for (std::size_t i = 0; i < n; ++i) {
      // The cast drops the fraction towards zero, and the clamp bounds the rare far draws to the
      // range of a signed byte.
      const int r = std::clamp(static_cast<int>(residual(rng)), -128, 127);
      support::put_residual(bits, r, 11);
    }
    frames.push_back(support::sound_frame({n, 11, coefficients, bits.take(), false}));
  }
  return support::sound_entry(static_cast<std::uint32_t>(total), 22050, frames);
}

void BM_DecodeSound(benchmark::State& state) {
  const Bytes entry = bench_sample(static_cast<std::size_t>(state.range(0)));
  std::size_t samples = 0;
  for (auto _ : state) {
    auto sound = sound::decode(entry);
    if (!sound) return state.SkipWithError("decode failed");
    samples = sound->samples.size();
    benchmark::DoNotOptimize(sound);
  }
  // Bytes count the encoded entry going in, while samples/s below counts the decoded samples
  // coming out.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * entry.size()));
  state.counters["samples/s"] = benchmark::Counter(
      static_cast<double>(samples * state.iterations()), benchmark::Counter::kIsRate);
}
// The arguments are predictor orders; order 0 has no coefficients.
BENCHMARK(BM_DecodeSound)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
