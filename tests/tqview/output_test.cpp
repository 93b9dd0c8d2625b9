/*
 * Checks the audio callbacks that fill a device's byte buffer from the mixer in each sample
 * format. A test builds an Output, puts voices or a music player into its mixer under the lock,
 * lets the lock go, runs a callback on a buffer and compares the samples. The recording synth
 * gives a steady 0.25 on the left and -0.25 on the right, so the two sides can be told apart, and
 * it logs its calls with the frame they came at.
 */
#include "tqview/src/audio/output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "tests/support/recording_synth.hpp"

namespace {

using audio::Output;

// Copying with memcpy reads the bytes as T without breaking alignment or aliasing rules. Bytes at
// the end that make no whole T are dropped.
template <class T>
std::vector<T> samples_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// Calls a callback on a buffer of `frames` frames filled with junk first.
template <class T>
std::vector<T> run(void (*callback)(void*, std::uint8_t*, int), Output& out, std::size_t frames) {
  // The callback takes its length in bytes, so 512 stereo frames of float make 512 * 2 * 4 = 4096.
  // The junk makes a sample the callback skipped show up instead of passing for silence.
  std::vector<std::uint8_t> bytes(frames * out.channels * sizeof(T), 0x5A);
  callback(&out, bytes.data(), static_cast<int>(bytes.size()));
  return samples_of<T>(bytes);
}

Output stereo() {
  Output out;
  out.mixer = std::make_shared<audio::Mixer>();
  out.channels = 2;
  return out;
}

// All samples are equal and the voice loops, so its output is the same at any position and for any
// buffer length. Only the gains then decide what each side gets.
audio::Voice constant_voice(float value, float left_gain = 1.0f, float right_gain = 1.0f) {
  audio::Voice v;
  v.samples = std::make_shared<const std::vector<float>>(4096, value);
  v.step = 1.0;
  v.looping = true;
  v.left_gain = left_gain;
  v.right_gain = right_gain;
  return v;
}

TEST(Output, SilenceFillsEveryFormat) {
  Output out = stereo();
  EXPECT_EQ(run<float>(audio::output_f32, out, 512), std::vector<float>(1024, 0.0f));
  EXPECT_EQ(run<std::int32_t>(audio::output_i32, out, 512), std::vector<std::int32_t>(1024, 0));
  EXPECT_EQ(run<std::int16_t>(audio::output_i16, out, 512), std::vector<std::int16_t>(1024, 0));
  // Unsigned samples have their silence in the middle of the range, at 0x8000, and not at 0.
  EXPECT_EQ(run<std::uint16_t>(audio::output_u16, out, 512),
            std::vector<std::uint16_t>(1024, 0x8000));
}

TEST(Output, ConvertsClampedValuesToEachFormat) {
  struct Case {
    float value;
    float f32;
    std::int32_t i32;
    std::int16_t i16;
    std::uint16_t u16;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In 16 bits 0.5 becomes 0.5 * 32768 = 16384, and the unsigned value is the signed one plus
  // 32768, so -8192 gives 24576. Full scale would be 32768, one too many, and is held at 32767.
  // NaN has to come out as silence.
  const Case cases[] = {
      {1.0f, 1.0f, 2147483647, 32767, 65535},
      {1.7f, 1.0f, 2147483647, 32767, 65535},
      {-1.0f, -1.0f, -2147483647 - 1, -32768, 0},
      {-3.0f, -1.0f, -2147483647 - 1, -32768, 0},
      {0.5f, 0.5f, 1073741824, 16384, 49152},
      {-0.25f, -0.25f, -536870912, -8192, 24576},
      {0.99999994f, 0.99999994f, 2147483647, 32767, 65535},
      {0.00004f, 0.00004f, 85899, 1, 32769},
      {-0.00004f, -0.00004f, -85899, -1, 32767},
      {nan, 0.0f, 0, 0, 32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio::to_f32(c.value), c.f32) << c.value;
    EXPECT_EQ(audio::to_i32(c.value), c.i32) << c.value;
    EXPECT_EQ(audio::to_i16(c.value), c.i16) << c.value;
    EXPECT_EQ(audio::to_u16(c.value), c.u16) << c.value;
  }
}

TEST(Output, ClampsVoicesThatSumPastFullScaleOnlyAfterMixing) {
  Output out = stereo();
  {
    auto mixer = out.mixer->lock();
    // The gain is 0.8 unless set, as the test of voices over music shows, and would bring the left
    // sum down to 0.8.
    mixer->voice_gain = 1.0f;
    // The order matters: clamping after the second voice would cut the left 1.5 to 1.0, and the
    // third would then leave 0.5, or 16384.
    mixer->voices = {constant_voice(0.75f), constant_voice(0.75f), constant_voice(-0.5f, 1, 0)};
  }
  const auto s = run<std::int16_t>(audio::output_i16, out, 4);
  // Left: 0.75 + 0.75 - 0.5 = 1.0; right: 1.5, clamped.
  EXPECT_EQ(s, (std::vector<std::int16_t>{32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}));
}

TEST(Output, RepeatsLeftAndRightOverFourChannelsAndGivesMonoTheLeft) {
  auto synth = std::make_shared<support::RecordingSynth>();
  Output out = stereo();
  out.mixer->lock()->music = music::make_player(synth, 44100);
  out.channels = 4;
  EXPECT_EQ(run<float>(audio::output_f32, out, 2),
            (std::vector<float>{0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f}));
  // Mono takes the left side alone. An average of 0.25 and -0.25 would be silence.
  out.channels = 1;
  EXPECT_EQ(run<float>(audio::output_f32, out, 3), (std::vector<float>{0.25f, 0.25f, 0.25f}));
  out.channels = 2;
  EXPECT_EQ(run<float>(audio::output_f32, out, 1), (std::vector<float>{0.25f, -0.25f}));
}

TEST(Output, MixesVoicesOverTheMusicAtTheVoiceGain) {
  auto synth = std::make_shared<support::RecordingSynth>();
  Output out = stereo();
  {
    auto mixer = out.mixer->lock();
    mixer->music = music::make_player(synth, 44100);
    mixer->voices = {constant_voice(0.5f, 1.0f, 0.5f)};
  }
  const auto s = run<float>(audio::output_f32, out, 1);
  // The voice gain leaves the music alone: left is 0.25 + 0.4 = 0.65, right -0.25 + 0.2 = -0.05.
  EXPECT_FLOAT_EQ(s[0], 0.25f + 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(s[1], -0.25f + 0.5f * 0.5f * 0.8f);
}

TEST(Output, ReusesItsWorkBuffersWithoutAllocating) {
  Output out = stereo();
  // Room for the largest buffer is made up front. A vector moves its data only when it outgrows
  // its capacity, so equal pointers at the end show that nothing was allocated again.
  out.left.reserve(1024);
  out.right.reserve(1024);
  const float* left = out.left.data();
  const float* right = out.right.data();
  out.mixer->lock()->voices = {constant_voice(0.1f)};
  for (std::size_t frames : {512u, 1024u, 256u, 1024u}) {
    run<float>(audio::output_f32, out, frames);
    EXPECT_EQ(out.left.size(), frames);
  }
  EXPECT_EQ(out.left.data(), left);
  EXPECT_EQ(out.right.data(), right);
}

TEST(Output, InstallsTheQueuedSongWhenTheCurrentOneRunsOutAndLoopsIt) {
  auto synth = std::make_shared<support::RecordingSynth>();
  Output out = stereo();
  // Each event holds a tick, a MIDI status byte (0x90 note on, 0x80 note off), a note and a
  // velocity.
  const std::vector<MusicEvent> fanfare{{0, 0x90, 109, 100}, {60, 0x80, 109, 0}};
  const std::vector<MusicEvent> combat{{0, 0x90, 98, 100}};
  {
    auto mixer = out.mixer->lock();
    mixer->music = music::make_player(synth, 1200);  // 10 frames a tick
    music::set_events(*mixer->music, fanfare);
    // A looping fanfare would start over and never make way for the queued song.
    mixer->music->looping = false;
    mixer->next_song = combat;
  }
  run<float>(audio::output_f32, out, 512);  // ticks 0 to 51: the fanfare goes on
  EXPECT_EQ(out.mixer->lock()->music->events, fanfare);
  run<float>(audio::output_f32, out, 512);  // its last event at tick 60
  auto mixer = out.mixer->lock();
  EXPECT_EQ(mixer->music->events, combat);
  EXPECT_TRUE(mixer->music->looping);
  EXPECT_EQ(mixer->music->position, 0u);
  EXPECT_FALSE(mixer->next_song);
  // Installed after the buffer: the reset comes once all 1,024 frames were rendered.
  ASSERT_FALSE(synth->calls.empty());
  EXPECT_EQ(synth->calls.back().what, "reset");
  // The fanfare's last event falls at frame 600, inside the second buffer, yet the change waits
  // for that buffer's end.
  EXPECT_EQ(synth->calls.back().frame, 1024u);
}

TEST(Output, BrokenMixerGivesSilence) {
  auto synth = std::make_shared<support::RecordingSynth>();
  Output out = stereo();
  out.mixer->lock()->music = music::make_player(synth, 44100);
  try {
    auto mixer = out.mixer->lock();
    mixer->voices = {constant_voice(0.5f)};
    // Leaving by an exception while the lock is held is what marks the mixer as broken. The music
    // and the voice are still in it, but the synth must not even be asked for frames.
    throw std::runtime_error("aborted");
  } catch (const std::runtime_error&) {}
  EXPECT_EQ(run<std::int16_t>(audio::output_i16, out, 64), std::vector<std::int16_t>(128, 0));
  EXPECT_EQ(synth->frames, 0u);
}

TEST(Output, SilencesATailThatIsNoWholeFrame) {
  Output out = stereo();
  out.mixer->lock()->voices = {constant_voice(0.5f)};
  // Three floats are one stereo frame and half of another. The whole frame gets 0.5 * 0.8 = 0.4 on
  // both sides, and the odd sample must be zeroed, not left as junk.
  std::vector<std::uint8_t> bytes(3 * sizeof(float), 0x5A);
  audio::output_f32(&out, bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(samples_of<float>(bytes), (std::vector<float>{0.4f, 0.4f, 0.0f}));
}

}  // namespace
