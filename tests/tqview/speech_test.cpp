/*
 * Turns spoken text into one sound and checks each stage on the way: the text is normalised,
 * covered by the phrases of a speaker's archive, and the matching samples are joined with gaps
 * into a single voice. The later tests write a small archive to a temporary folder and look at the
 * voices the mixer would play. They also pin down what is kept between calls, namely the archive
 * looked up for each speaker and the one speech voice that a new speech replaces.
 */
#include "tqview/src/audio/speech.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tqview/src/audio/speech_text.hpp"
#include "tqview/src/audio/voices.hpp"

namespace {

using support::audio_rig;
using support::AudioRig;

// Runs of white space become one space, the ends are trimmed and letters are raised to upper case.
// This works on Unicode characters, not bytes: the sharp s and the fi ligature each grow into two
// letters, both forms of small sigma become the same capital, and the no-break, ideographic and
// line separator spaces count as white space.
TEST(SpeechText, NormalisesSpaceAndCase) {
  struct Case {
    const char* text;
    const char* normal;
  };
  const Case cases[] = {
      {"  hello\t\n  world \r\n", "HELLO WORLD"},
      {"Stra\u00dfe", "STRASSE"},
      {"caf\u00e9 \u00e0 la cr\u00e8me", "CAF\u00c9 \u00c0 LA CR\u00c8ME"},
      {"\u00ff \u0142\u00f3d\u017a", "\u0178 \u0141\u00d3D\u0179"},
      {"\u03c3\u03bf\u03c6\u03af\u03b1\u03c2", "\u03a3\u039f\u03a6\u038a\u0391\u03a3"},
      {"\u043f\u0440\u0438\u0432\u0435\u0442", "\u041f\u0420\u0418\u0412\u0415\u0422"},
      {"a\u00a0b\u3000c\u2028d", "A B C D"},
      {"\ufb01ne \u00b5", "FINE \u039c"},
      {"", ""},
      {" \t ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::normalise(c.text), c.normal) << c.text;
}

// The result lists phrase indices in the order they are spoken. At each point the longest match
// wins, so HELLO THERE is phrase 1 and not 0 then 2, and of two equal phrases the later is taken,
// 5 over 2. HELLOLO shows that phrases may meet without a space. Any uncovered rest, or an empty
// text, gives no cover, and an empty phrase never matches.
TEST(SpeechText, CoversFromTheLeftWithTheLongestPhrase) {
  const std::vector<std::string> phrases{"HELLO", "HELLO THERE", "THERE", "HEL", "LO", "THERE"};
  struct Case {
    const char* text;
    std::optional<std::vector<std::size_t>> cover;
  };
  const Case cases[] = {
      {"HELLO THERE", std::vector<std::size_t>{1}},
      {"HELLO THERE THERE", std::vector<std::size_t>{1, 5}},
      {"HELLO HELLO", std::vector<std::size_t>{0, 0}},
      {"HELLO", std::vector<std::size_t>{0}},
      {"HELLOLO", std::vector<std::size_t>{0, 4}},
      {"HELLO STRANGER", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::cover(phrases, c.text), c.cover) << c.text;
  EXPECT_EQ(audio::cover({}, "HELLO"), std::nullopt);
  EXPECT_EQ(audio::cover({"", "A"}, "A"), (std::vector<std::size_t>{1}));
}

// A speech archive of speaker 5 in a temporary game folder.
struct Speaker {
  // Declared before the rig, so the folder still exists for as long as the rig may read from it.
  support::TempDir dir;
  AudioRig rig = audio_rig({});

  Speaker(const std::vector<std::string>& phrases, const std::vector<Bytes>& samples) {
    support::write_file(dir / "sound/e5.flx", support::speech_archive(phrases, samples));
    rig.audio.data_folder = dir.path();
  }
  std::vector<audio::Voice> speech() {
    std::vector<audio::Voice> out;
    for (const auto& v : rig.voices()) {
      if (v.speech) out.push_back(v);
    }
    return out;
  }
};

// Samples are unsigned bytes with silence at 128, so a value v plays as (v - 128) / 128: 192
// becomes 0.5 and 64 becomes -0.5.
Bytes level(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

TEST(Speak, JoinsThePhrasesWithAnEighthOfASecondAfterEach) {
  Speaker s({"Greetings, traveller.", "Farewell."}, {support::encode_sound(level(300, 192), 8000),
                                                     support::encode_sound(level(200, 64), 8000)});
  const auto seconds = audio::speak(s.rig.audio, 5, "farewell.\n greetings,   TRAVELLER.", 42);
  ASSERT_TRUE(seconds);
  EXPECT_FLOAT_EQ(*seconds, (200 + 1000 + 300 + 1000) / 8000.0f);
  const auto voices = s.speech();
  ASSERT_EQ(voices.size(), 1u);
  const audio::Voice& v = voices[0];
  EXPECT_EQ(v.gain, 1.2f);
  EXPECT_EQ(v.item, 42);
  EXPECT_EQ(v.sound, 0);
  EXPECT_FALSE(v.looping);
  EXPECT_DOUBLE_EQ(v.step, 8000.0 / 22050.0);
  const std::vector<float>& values = *v.samples;
  ASSERT_EQ(values.size(), 2500u);
  EXPECT_EQ(values[0], -0.5f);
  EXPECT_EQ(values[199], -0.5f);
  EXPECT_EQ(values[200], 0.0f);
  EXPECT_EQ(values[1199], 0.0f);
  EXPECT_EQ(values[1200], 0.5f);
  EXPECT_EQ(values[1499], 0.5f);
  EXPECT_EQ(values[1500], 0.0f);
}

// A partial match plays nothing at all: "Farewell. Friend" begins with a known phrase, yet no
// voice is started for it.
TEST(Speak, SpeaksNothingThatThePhrasesDoNotCoverWhole) {
  Speaker s({"Greetings.", "Farewell."},
            {support::encode_sound(level(10, 1), 8000), support::encode_sound(level(10, 2), 8000)});
  for (const char* text : {"Greetings, stranger.", "Farewell. Friend", "", "   "}) {
    EXPECT_FALSE(audio::speak(s.rig.audio, 5, text, 0)) << text;
  }
  EXPECT_TRUE(s.rig.voices().empty());
}

// The failed lookup is stored as an empty entry under the speaker's number. Writing the file
// afterwards changes nothing, because the second call finds that entry and does not look at the
// folder again.
TEST(Speak, MissingSpeakerIsSilentAndRemembered) {
  Speaker s({"Yes."}, {support::encode_sound(level(10, 1), 8000)});
  EXPECT_FALSE(audio::speak(s.rig.audio, 6, "Yes.", 0));
  ASSERT_TRUE(s.rig.audio.speech_archives.contains(6));
  EXPECT_FALSE(s.rig.audio.speech_archives.at(6));
  support::write_file(s.dir / "sound/e6.flx", support::speech_archive({"Yes."}, {}));
  EXPECT_FALSE(audio::speak(s.rig.audio, 6, "Yes.", 0));
}

TEST(Speak, ANewSpeechReplacesTheLastAndEffectsDoNotMatter) {
  Speaker s({"One.", "Two."},
            {support::encode_sound(level(10, 1), 8000), support::encode_sound(level(20, 2), 8000)});
  s.rig.audio.effects_on = false;
  ASSERT_TRUE(audio::speak(s.rig.audio, 5, "One.", 1));
  ASSERT_TRUE(audio::speak(s.rig.audio, 5, "Two.", 2));
  ASSERT_EQ(s.speech().size(), 1u);
  EXPECT_EQ(s.speech()[0].item, 2);
  // A sample played directly takes over the speech voice too and belongs to item 0. It has no gap
  // appended: the two bytes 128 and 255 become exactly 0 and 127 / 128.
  audio::play_speech_sample(s.rig.audio, SoundSample{Bytes{128, 255}, 11025});
  ASSERT_EQ(s.speech().size(), 1u);
  EXPECT_EQ(s.speech()[0].item, 0);
  EXPECT_EQ(*s.speech()[0].samples, (std::vector<float>{0.0f, 127.0f / 128.0f}));
  EXPECT_DOUBLE_EQ(s.speech()[0].step, 11025.0 / 22050.0);
  audio::stop_speech(s.rig.audio);
  EXPECT_TRUE(s.speech().empty());
}

// The 40 zero bytes yield no sound, so the second phrase adds neither samples nor a gap: 10 + 1000
// = 1010. The speech itself still succeeds.
TEST(Speak, PhraseWithoutASampleAddsNothing) {
  Speaker s({"One.", "Two."}, {support::encode_sound(level(10, 1), 8000), Bytes(40, 0)});
  const auto seconds = audio::speak(s.rig.audio, 5, "One. Two.", 0);
  ASSERT_TRUE(seconds);
  EXPECT_EQ(s.speech()[0].samples->size(), 1010u);
}

// Phrases recorded at different rates are joined at the last one's rate,
// the others resampled, so every phrase keeps its pitch.
TEST(Speak, ResamplesPhrasesOfOtherRatesToTheLastRate) {
  // A ramp rising by 1 / 128 per sample shows where each resampled value came from. Doubling the
  // rate turns 100 samples into 200, with odd positions halfway between neighbours, so index 1 is
  // 0.5 / 128 and index 100 is the source's sample 50. Index 199 has no right neighbour and holds
  // the last value. The gap is 22050 / 8, rounded down to 2756.
  Bytes ramp;
  for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<std::uint8_t>(128 + i));
  Speaker s({"Low.", "High."},
            {support::encode_sound(ramp, 11025), support::encode_sound(level(300, 160), 22050)});
  const auto seconds = audio::speak(s.rig.audio, 5, "Low. High.", 0);
  ASSERT_TRUE(seconds);
  const std::size_t gap = 22050 / 8;
  EXPECT_FLOAT_EQ(*seconds, static_cast<float>(200 + gap + 300 + gap) / 22050.0f);
  const audio::Voice v = s.speech().at(0);
  EXPECT_DOUBLE_EQ(v.step, 1.0);
  const std::vector<float>& values = *v.samples;
  ASSERT_EQ(values.size(), 200 + gap + 300 + gap);
  EXPECT_FLOAT_EQ(values[0], 0.0f);
  EXPECT_FLOAT_EQ(values[1], 0.5f / 128.0f);
  EXPECT_FLOAT_EQ(values[100], 50.0f / 128.0f);
  EXPECT_FLOAT_EQ(values[199], 99.0f / 128.0f);
  EXPECT_EQ(values[200], 0.0f);
  EXPECT_FLOAT_EQ(values[200 + gap], 0.25f);
}

// Raising 300 samples from rate 1 to 65535 would need 19,660,500 values, so the join is refused
// instead of allocating them. The second join stays small: 10 samples become 1000 at rate 100, and
// each gap is 100 / 8 = 12. A phrase without samples sets no rate, which leaves the default one.
TEST(Speak, RefusesAJoinedSamplePastItsLimit) {
  const auto slow = std::make_shared<const std::vector<float>>(300, 0.0f);
  const auto fast = std::make_shared<const std::vector<float>>(10, 0.0f);
  EXPECT_FALSE(audio::join_phrases({{slow, 1}, {fast, 65535}}));
  const auto joined = audio::join_phrases({{fast, 1}, {slow, 100}});
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->rate, 100u);
  EXPECT_EQ(joined->samples.size(), 1000u + 12 + 300 + 12);
  const auto empty = audio::join_phrases({{nullptr, 0}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rate, audio::kDefaultSpeechRate);
  EXPECT_TRUE(empty->samples.empty());
}

}  // namespace
