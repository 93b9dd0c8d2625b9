/*
 * Checks the mixing of sampled voices into a left and a right float buffer, the dropping of voices
 * that end, and the lock's memory of a failure. The mixing tests build voices with voice_of and
 * compare the buffers after mix_voice or mix_voices. A true result means the voice goes on, and
 * its position carries over to the next call.
 */
#include "tqview/src/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using audio::Voice;

Voice voice_of(std::vector<float> samples, double step, bool looping, std::uint16_t sound = 0) {
  Voice v;
  v.samples = std::make_shared<const std::vector<float>>(std::move(samples));
  v.step = step;
  v.looping = looping;
  v.sound = sound;
  return v;
}

// The positions read are 0, 0.5, 1 and 1.5. The last lies between sample 1 and the first sample,
// so it gives 0.5, and position 2 ends the voice after four frames.
TEST(MixVoice, OneShotInterpolatesTowardTheFirstSampleAndEndsInsideTheBuffer) {
  Voice v = voice_of({0.0f, 1.0f}, 0.5, false);
  std::vector<float> left(8, 0.0f), right(8, 0.0f);
  EXPECT_FALSE(audio::mix_voice(v, left, right, 1.0f));
  EXPECT_EQ(left, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0, 0, 0, 0}));
  EXPECT_EQ(right, left);
}

TEST(MixVoice, LoopingVoiceWrapsAndStays) {
  Voice v = voice_of({0.0f, 1.0f}, 0.5, true);
  std::vector<float> left(8, 0.0f), right(8, 0.0f);
  EXPECT_TRUE(audio::mix_voice(v, left, right, 1.0f));
  EXPECT_EQ(left, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f}));
  // This is 2.0, the length itself: a position is wrapped before a read, not after the step.
  EXPECT_DOUBLE_EQ(v.position, 0.0 + 8 * 0.5 - 2.0);
}

TEST(MixVoice, ScalesBySideGainsOwnGainAndVoiceGain) {
  Voice v = voice_of({0.5f, 0.5f, 0.5f}, 1.0, false);
  v.gain = 0.5f;
  v.left_gain = 0.3f;
  v.right_gain = 1.0f;
  std::vector<float> left(2, 0.1f), right(2, 0.0f);
  EXPECT_TRUE(audio::mix_voice(v, left, right, 0.8f));
  // Mixing adds to what the buffer holds: 0.1 + 0.06 = 0.16.
  EXPECT_FLOAT_EQ(left[0], 0.1f + 0.3f * 0.5f * 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(right[1], 0.5f * 0.5f * 0.8f);
}

TEST(MixVoice, EmptySampleEndsWithoutAddingAndEmptyBufferChangesNothing) {
  Voice empty = voice_of({}, 1.0, true);
  std::vector<float> left(4, 0.0f), right(4, 0.0f);
  EXPECT_FALSE(audio::mix_voice(empty, left, right, 1.0f));
  EXPECT_EQ(left, std::vector<float>(4, 0.0f));

  Voice v = voice_of({1.0f}, 1.0, false);
  v.position = 0.25;
  std::vector<float> none;
  EXPECT_TRUE(audio::mix_voice(v, none, none, 1.0f));
  EXPECT_EQ(v.position, 0.25);
}

TEST(MixVoice, PositionCarriesIntoTheNextBuffer) {
  const std::vector<float> samples{0.1f, -0.4f, 0.9f, 0.3f, -0.7f};
  Voice whole = voice_of(samples, 0.75, true);
  Voice halves = whole;
  std::vector<float> l8(8, 0.0f), r8(8, 0.0f), l4a(4, 0.0f), r4a(4, 0.0f), l4b(4, 0.0f),
      r4b(4, 0.0f);
  audio::mix_voice(whole, l8, r8, 1.0f);
  audio::mix_voice(halves, l4a, r4a, 1.0f);
  audio::mix_voice(halves, l4b, r4b, 1.0f);
  l4a.insert(l4a.end(), l4b.begin(), l4b.end());
  // Exact equality holds because steps of 0.75 have no rounding; the second half starts at
  // position 3.
  EXPECT_EQ(l4a, l8);
}

TEST(MixVoices, DropsEndedVoicesAndKeepsTheOthersInOrder) {
  std::vector<Voice> voices{voice_of({0.1f, 0.1f}, 1.0, true, 1), voice_of({0.1f}, 1.0, false, 2),
                            voice_of({}, 1.0, false, 3),
                            voice_of({0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 1.0, false, 4)};
  std::vector<float> left(4, 0.0f), right(4, 0.0f);
  audio::mix_voices(voices, left, right, 1.0f);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].sound, 1);
  EXPECT_EQ(voices[1].sound, 4);
  // Voices 1, 2 and 4 sound in frame 0, but voice 2 has a single sample, so frame 1 gets 0.2.
  EXPECT_FLOAT_EQ(left[0], 0.3f);
  EXPECT_FLOAT_EQ(left[1], 0.2f);
}

TEST(MixerLock, AnOperationThatFailsUnderTheLockMarksTheMixerBroken) {
  audio::Mixer mixer;
  EXPECT_FALSE(mixer.lock().broken());
  try {
    auto guard = mixer.lock();
    guard->voices.push_back(voice_of({0.5f}, 1.0, true));
    // Unwinding destroys the guard during an exception, which marks the mixer; the pushed voice
    // stays.
    throw std::runtime_error("aborted");
  } catch (const std::runtime_error&) {}
  auto guard = mixer.lock();
  EXPECT_TRUE(guard.broken());
  // The main thread goes on using the mixer.
  EXPECT_EQ(guard->voices.size(), 1u);
}

}  // namespace
