/*
 * Checks the sound decoder against entries built field by field, so a test can spoil one part and
 * leave the rest valid. An entry is a header with sample count and rate, followed by frames that
 * carry their own length, count, check, code parameter, predictor order, coefficients and bit
 * stream. A wrong check or missing coefficients refuse the whole sound, while frames that run out
 * end it early with the samples so far. The last tests cover speech texts, float conversion,
 * durations and the fixture game's archives.
 */
#include "tqdata/src/sound.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_game.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/sound_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

using support::BitWriter;
using support::sound_entry;
using support::sound_frame;
using support::SoundFrame;

// Packs the residuals with code parameter `f`. The frame that carries the stream must name the
// same parameter, because it decides the width of the codes and whether a lone 0 bit means zero.
Bytes residual_stream(std::initializer_list<int> residuals, std::uint8_t f) {
  BitWriter bits;
  for (int r : residuals) support::put_residual(bits, r, f);
  return bits.take();
}

// Every byte value, rising then falling; no 0 follows a loud byte, so the
// wrap repair leaves it alone.
Bytes full_range() {
  Bytes b;
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
  for (int i = 255; i >= 1; --i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

TEST(Sound, RoundTripsEveryByteForEveryCodeWidth) {
  const Bytes samples = full_range();
  // 14 and 15 stand side by side because the one-bit zero code exists at 15 but not at 14; 0 and
  // 255 are the ends of the parameter's byte.
  for (int f : {0, 8, 9, 11, 14, 15, 17, 20, 21, 255}) {
    auto sound =
        sound::decode(support::encode_sound(samples, 11025, 100, static_cast<std::uint8_t>(f)));
    ASSERT_TRUE(sound) << "F " << f;
    EXPECT_EQ(sound->rate, 11025u) << "F " << f;
    EXPECT_EQ(sound->samples, samples) << "F " << f;
  }
}

TEST(Sound, RefusesUnusableHeaders) {
  const Bytes frame = sound_frame({4, 15, {}, Bytes(2, 0), false});
  struct Case {
    const char* name;
    Bytes entry;
  };
  Bytes short_entry = sound_entry(4, 11025, {});
  short_entry.resize(39);
  const Case cases[] = {
      {"39 bytes with a valid header", short_entry},
      {"sample count 0", sound_entry(0, 11025, {frame})},
      {"sample count 0x1000001", sound_entry(0x1000001, 11025, {frame})},
      {"rate 0", sound_entry(4, 0, {frame})},
      {"no frame, only padding", sound_entry(4, 11025, {Bytes(8, 0)})},
      {"frame of zero samples",
       sound_entry(4, 11025, {sound_frame({0, 15, {}, Bytes(2, 0), false})})},
      {"empty", Bytes{}},
  };
  for (const auto& c : cases) EXPECT_FALSE(sound::decode(c.entry)) << c.name;

  // The header count is a ceiling and not a promise: a single frame of four samples is enough.
  // Zero residuals without a predictor give 128, the middle of the unsigned range.
  auto largest = sound::decode(sound_entry(0x1000000, 11025, {frame}));
  ASSERT_TRUE(largest) << "count 0x1000000 is allowed";
  EXPECT_EQ(largest->samples, Bytes(4, 128));
}

TEST(Sound, CutsToTheHeaderCountAndStopsReadingFrames) {
  const Bytes ten = sound_frame({10, 15, {}, Bytes(2, 0), false});
  const Bytes broken = sound_frame({10, 15, {}, Bytes(2, 0), true});
  // The second frame is cut in its middle, 10 + 5 = 15, and the third adds nothing.
  auto cut = sound::decode(sound_entry(15, 8000, {ten, ten, ten}));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->samples.size(), 15u);
  // Once the count is reached the broken frame is never looked at.
  auto stopped = sound::decode(sound_entry(10, 8000, {ten, broken}));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->samples.size(), 10u);
}

TEST(Sound, ABrokenFrameCheckSpoilsTheWholeSample) {
  const Bytes good = sound_frame({10, 15, {}, Bytes(2, 0), false});
  const Bytes broken = sound_frame({10, 15, {}, Bytes(2, 0), true});
  EXPECT_TRUE(sound::decode(sound_entry(30, 8000, {good, good})));
  // The count of 30 is not reached after the first frame, so the second one's check matters. The
  // ten good samples before it are not handed back.
  EXPECT_FALSE(sound::decode(sound_entry(30, 8000, {good, broken})));
}

TEST(Sound, AnOddFramesLastByteIsLeftOutOfTheCheck) {
  // With F 14 these small residuals take eight bits each, so the frame has 8 + 3 = 11 bytes. The
  // check runs over 16-bit words, which leaves byte 10 without a partner. Changing it still alters
  // the sound: 0x06, lowest bit first, is a 0 and then 1100000 = 3.
  Bytes frame = sound_frame({3, 14, {}, Bytes{0x00, 0x00, 0x00}, false});  // 11 bytes
  ASSERT_EQ(frame.size() % 2, 1u);
  frame.back() = 0x06;
  auto sound = sound::decode(sound_entry(3, 8000, {frame}));
  ASSERT_TRUE(sound) << "the changed last byte is not part of the check";
  EXPECT_EQ(sound->samples, (Bytes{128, 128, 128 + 3}));
}

TEST(Sound, AFrameTooShortForItsCoefficientsFails) {
  Bytes frame = sound_frame({2, 15, {}, Bytes(4, 0), false});
  // Bytes 5 and 7 are both the high half of a 16-bit word, so the same XOR on the check cancels
  // the new order. Otherwise the frame would be refused for its check and the missing coefficients
  // would go untested.
  frame[7] = 3;  // three coefficients need 6 bytes; 4 follow
  // Keep the check right after changing the order byte.
  frame[5] ^= 3;
  EXPECT_FALSE(sound::decode(sound_entry(2, 8000, {frame})));
}

TEST(Sound, AFrameRunningPastTheEntryEndsTheDecodeEarly) {
  const Bytes ten = sound_frame({10, 15, {}, Bytes(2, 0), false});
  Bytes entry = sound_entry(20, 8000, {ten, ten});
  // One missing byte drops the second frame whole, without partial samples, yet the decode still
  // succeeds.
  entry.pop_back();
  auto sound = sound::decode(entry);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->samples.size(), 10u);

  // The second frame is a bare header whose length, 4, is smaller than the header itself.
  Bytes tiny_length = sound_entry(20, 8000, {ten, Bytes{4, 0, 9, 0, 0, 0, 0, 0}});
  auto first = sound::decode(tiny_length);
  ASSERT_TRUE(first) << "a length below 8 ends the decode";
  EXPECT_EQ(first->samples.size(), 10u);
}

TEST(Sound, CodeParameterPicksWidthAndZeroFlag) {
  // Bits, first to last: 0 1 1 0 0 0 0 0.
  const Bytes stream{0x06};
  auto flagged = sound::decode(sound_entry(2, 8000, {sound_frame({2, 15, {}, stream, false})}));
  ASSERT_TRUE(flagged);
  // F 15: "0" is a zero residual; "1 1 0 0": a code, one 1, m = 1, D = 0 -> -2.
  EXPECT_EQ(flagged->samples, (Bytes{128, 126}));
  auto wide = sound::decode(sound_entry(2, 8000, {sound_frame({2, 14, {}, stream, false})}));
  ASSERT_TRUE(wide);
  // F 14: "0" then seven bits 1100000 = 3; the second code reads past the
  // end, where every bit is 0.
  EXPECT_EQ(wide->samples, (Bytes{131, 128}));
}

TEST(Sound, PredictorCountsPositionsBeforeTheFrameAsByteZero) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> coefficients;
    std::initializer_list<int> residuals;
    Bytes expected;
  };
  // The prediction is subtracted: sample = 128 + residual - prediction. In the first case 128 -
  // 100 + 128 = 156, which is 28 above the middle, so the next sample is 128 + 10 - 28 = 110. With
  // two coefficients the first one weighs the newest sample: after 224, 96 above the middle, the
  // prediction is 0.5 * 96 - 0.25 * 128 = 16, which gives 112.
  const Case cases[] = {
      // floor((4096 * -128 + 2048) / 4096) = -128 raises the first sample by 128.
      {"order 1, unity", {4096}, {-100, 10}, {156, 110}},
      // -95.5 floors to -96, 16.5 to 16.
      {"order 2, halves", {2048, 1024}, {0, 0, 0}, {224, 112, 112}},
      {"negative coefficient", {-4096}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Bytes stream = residual_stream(c.residuals, 15);
    const auto n = static_cast<std::uint16_t>(c.residuals.size());
    auto sound =
        sound::decode(sound_entry(n, 8000, {sound_frame({n, 15, c.coefficients, stream, false})}));
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->samples, c.expected) << c.name;
  }
}

TEST(Sound, WrapRepairTurnsZerosAfterLoudSamplesIntoFull) {
  // Before the repair these residuals give 200, 0, 0, 192, 0. The second 0 follows a sample
  // already raised to 255, so it is raised too; the last one stays because 192 does not count as
  // loud.
  const Bytes stream = residual_stream({72, -128, -128, 64, -128}, 15);
  auto sound = sound::decode(sound_entry(5, 8000, {sound_frame({5, 15, {}, stream, false})}));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->samples, (Bytes{200, 255, 255, 192, 0}));
}

TEST(Sound, SampleHeadReadsCountAndRateWithoutLimits) {
  // This is twice the largest count that decode accepts. The head needs six bytes, a 32-bit count
  // and a 16-bit rate, and a rate of 0 gives nothing.
  auto head = sound::sample_head(sound_entry(0x2000000, 22050, {}));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->first, 0x2000000u);
  EXPECT_EQ(head->second, 22050u);
  EXPECT_FALSE(sound::sample_head(Bytes{1, 2, 3, 4, 5}));
  EXPECT_FALSE(sound::sample_head(Bytes{1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(sound::sample_head(Bytes{1, 0, 0, 0, 1, 0}));
}

TEST(Sound, SpeechPhrasesAreTrimmedCodePageTexts) {
  support::FlexWriter flex;
  // Trimming has to follow the decoding, because byte 0xFF turns into a no-break space that is
  // then trimmed. Empty and blank phrases are dropped. Taking `sizeof list - 1` keeps the inner
  // zeros but not the literal's own, so the last phrase ends with the entry.
  const char list[] = "  Hello \0\0World\0\x82t\xE9\0 \t\0\xFFlast\xFF";
  flex.add(Bytes(list, list + sizeof list - 1));
  auto archive = flex::parse(flex.build());
  ASSERT_TRUE(archive);
  EXPECT_EQ(sound::speech_phrases(*archive),
            (std::vector<std::string>{"Hello", "World", "\u00e9t\u0398", "last"}));

  support::FlexWriter none;
  none.add_absent();
  auto empty = flex::parse(none.build());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(sound::speech_phrases(*empty).empty());
}

TEST(Sound, ConvertsToFloatsAndMeasuresDuration) {
  // A byte b becomes (b - 128) / 128, so the top value is 127 / 128 and stays below 1.
  EXPECT_EQ(sound::samples_to_f32(Bytes{0, 128, 255}),
            (std::vector<float>{-1.0f, 0.0f, 0.9921875f}));
  EXPECT_TRUE(sound::samples_to_f32(Bytes{}).empty());
  EXPECT_FLOAT_EQ(sound::duration(SoundSample{Bytes(22050, 128), 11025}), 2.0f);
  // A rate of 0 counts as 1, so 300 samples last 300 seconds and nothing is divided by zero.
  EXPECT_FLOAT_EQ(sound::duration(SoundSample{Bytes(300, 128), 0}), 300.0f);
}

TEST(Sound, FixtureGameHoldsEffectsAndSpeech) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto path = gamedata::find_file(dir.path(), "SOUND/SOUND.FLX");
  ASSERT_TRUE(path);
  auto bytes = gamedata::read_file(*path);
  ASSERT_TRUE(bytes);
  auto effects = flex::parse(std::move(*bytes));
  ASSERT_TRUE(effects);
  auto door = sound::decode(*flex::entry(*effects, 1));
  ASSERT_TRUE(door);
  EXPECT_EQ(door->samples, support::tone(2205, 40, 100));
  EXPECT_TRUE(sound::decode(*flex::entry(*effects, 2)));
  // Entry 3 is absent, while entry 4 is there but does not decode.
  EXPECT_FALSE(flex::entry(*effects, 3));
  EXPECT_FALSE(sound::decode(*flex::entry(*effects, 4)));

  auto speech = gamedata::find_file(dir.path(), "SOUND/E44.FLX");
  ASSERT_TRUE(speech);
  auto archive = flex::parse(*gamedata::read_file(*speech));
  ASSERT_TRUE(archive);
  EXPECT_EQ(sound::speech_phrases(*archive),
            (std::vector<std::string>{"Greetings, traveller.", "Farewell.", "Caf\u00e9 closed."}));
}

}  // namespace
