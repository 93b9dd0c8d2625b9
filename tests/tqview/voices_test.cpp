/*
 * Tests sound effects from the archive to the mixer's voices. SoundBank decodes samples on
 * request, play_sound turns one into a voice with a step, side gains and a gain, and later calls
 * change or remove voices by sound number and item. Most tests start from effects(), act on
 * rig.audio and then read the voices back through rig.voices(), in the order they were added.
 * Speech shares the same voice list but follows rules of its own, so several tests put a speech
 * voice beside the effects.
 */
#include "tqview/src/audio/voices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/support/temp_dir.hpp"
#include "tests/tqview/audio_rig.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqview/src/audio/music.hpp"
#include "tqview/src/audio/speech.hpp"

namespace {

using support::audio_rig;
using support::AudioRig;

// Sounds 0 to 2 are samples at 11,025 Hz; 3 is absent; 4 does not decode;
// 122 and 163 are the background sounds.
AudioRig effects() {
  // 164 entries make 163 the last valid number, which leaves 900 and larger numbers past the end
  // for the tests of missing sounds.
  std::vector<std::optional<Bytes>> sounds(
      164, support::encode_sound(support::tone(100, 10, 50), 11025));
  sounds[3] = std::nullopt;
  sounds[4] = Bytes(40, 0);
  return audio_rig({}, sounds, false);
}

TEST(SoundBank, DecodesEachEntryOnceAndCachesFailures) {
  AudioRig rig = effects();
  audio::SoundBank& bank = *rig.audio.sound_bank;
  const auto first = audio::sample(bank, 1);
  ASSERT_TRUE(first.samples);
  EXPECT_EQ(first.rate, 11025u);
  EXPECT_EQ(first.samples->size(), 100u);
  EXPECT_EQ(audio::sample(bank, 1).samples, first.samples);
  // Absent, undecodable and past the end all give empty samples with rate 0, and each leaves a
  // cache entry, so a failure is remembered like a success. 1 << 40 also guards the width of the
  // number: cut to 32 bits it would become 0, which is a valid sound.
  for (std::uint64_t n : {std::uint64_t{3}, std::uint64_t{4}, std::uint64_t{1} << 40}) {
    const auto none = audio::sample(bank, n);
    EXPECT_FALSE(none.samples) << n;
    EXPECT_EQ(none.rate, 0u) << n;
    EXPECT_TRUE(bank.cache.contains(n)) << n;
  }
}

TEST(SoundBank, OpensOnlyArchivesThatParse) {
  support::TempDir dir;
  support::write_file(dir / "Sound/junk.flx", Bytes(20, 7));
  // No sound.flx exists at this point, so this is the missing file; the next line is a file that
  // exists but does not parse. Both end in no bank.
  EXPECT_FALSE(audio::open_flex(gamedata::find_file(dir.path(), "SOUND/SOUND.FLX")));
  EXPECT_FALSE(audio::open_flex(gamedata::find_file(dir.path(), "SOUND/JUNK.FLX")));
  support::FlexWriter flex;
  flex.add(Bytes{1});
  support::write_file(dir / "Sound/sound.flx", flex.build());
  // The file was written as Sound/sound.flx and is asked for in capitals, so the lookup has to
  // ignore case. Opening reads the archive's entries but decodes none, hence the empty cache
  // below.
  const auto bank = audio::open_flex(gamedata::find_file(dir.path(), "SOUND/SOUND.FLX"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->archive.count(), 1u);
  EXPECT_TRUE(bank->cache.empty());
}

TEST(PlaySound, StartsAVoiceFromTheSampleAndPosition) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 2, 77, false, audio::StereoPosition{0.5f, -1.0f}, 1.0f);
  const auto voices = rig.voices();
  ASSERT_EQ(voices.size(), 1u);
  const audio::Voice& v = voices[0];
  EXPECT_EQ(v.position, 0.0);
  // The step is the sample's rate over the output rate, 11025 / 22050 = 0.5, so a voice moves half
  // a sample for each output frame.
  EXPECT_DOUBLE_EQ(v.step, 11025.0 / 22050.0);
  EXPECT_FLOAT_EQ(v.left_gain, 0.5f);
  // With the pan fully left, the right side keeps 0.3 of the level: 0.3 * 0.5 = 0.15.
  EXPECT_FLOAT_EQ(v.right_gain, 0.3f * 0.5f);
  EXPECT_EQ(v.item, 77);
  EXPECT_EQ(v.sound, 2);
  EXPECT_FALSE(v.speech);
  EXPECT_FALSE(v.looping);
  EXPECT_EQ(v.gain, 1.0f);
}

// A script that starts sounds without end: past the bound no new effect
// starts, those playing keep on (the first loop too), a loop still takes
// over its own voice, and speech still plays.
TEST(PlaySound, PastTheVoiceBoundANewEffectIsNotStarted) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 0, 5, true, std::nullopt, 1.0f);
  // The loop started above holds one place, so items 1 to kMaxEffectVoices - 1 fill the rest and
  // the remaining 40 calls start nothing. That is why the last voice carries item kMaxEffectVoices
  // - 1.
  for (std::uint16_t item = 1; item < audio::kMaxEffectVoices + 40; ++item)
    audio::play_sound(rig.audio, 1, item, false, std::nullopt, 1.0f);
  auto voices = rig.voices();
  ASSERT_EQ(voices.size(), audio::kMaxEffectVoices);
  EXPECT_EQ(std::tuple(voices.front().sound, voices.front().item), std::tuple(0, 5));
  EXPECT_EQ(voices.back().item, audio::kMaxEffectVoices - 1);

  audio::play_sound(rig.audio, 2, 9, true, std::nullopt, 1.0f);  // a new loop: no room
  // Sound 0 of item 5 already loops, so its old voice goes before the new one is added and the
  // total stays at the bound. The new voice is at the back of the list, no longer at the front.
  audio::play_sound(rig.audio, 0, 5, true, std::nullopt, 1.0f);  // the loop again: its own room
  voices = rig.voices();
  ASSERT_EQ(voices.size(), audio::kMaxEffectVoices);
  EXPECT_EQ(std::tuple(voices.back().sound, voices.back().item), std::tuple(0, 5));
  EXPECT_TRUE(std::none_of(voices.begin(), voices.end(),
                           [](const audio::Voice& v) { return v.sound == 2; }));

  // Speech is not held to the effect bound, so the list grows to one more than kMaxEffectVoices.
  audio::play_speech_sample(rig.audio, SoundSample{Bytes(100, 128), 11025});
  voices = rig.voices();
  ASSERT_EQ(voices.size(), audio::kMaxEffectVoices + 1);
  EXPECT_TRUE(voices.back().speech);
}

TEST(PlaySound, StartsNothingWithoutEffectsBankOrSample) {
  AudioRig off = effects();
  off.audio.effects_on = false;
  audio::play_sound(off.audio, 1, 0, false, std::nullopt, 1.0f);
  EXPECT_TRUE(off.voices().empty());
  AudioRig no_bank = audio_rig({}, {}, false);
  audio::play_sound(no_bank.audio, 1, 0, false, std::nullopt, 1.0f);
  EXPECT_TRUE(no_bank.voices().empty());
  AudioRig rig = effects();
  // Absent, undecodable and past the end of the archive, in that order; looping makes no
  // difference when there is no sample.
  for (std::uint16_t sound : {3, 4, 900})
    audio::play_sound(rig.audio, sound, 0, true, std::nullopt, 1.0f);
  EXPECT_TRUE(rig.voices().empty());
}

// A loop is identified by sound and item together: the second (1, 9) replaces the first, while (1,
// 8) is a loop of its own. One-shots are not matched against running voices, so both (2, 9)
// remain.
TEST(PlaySound, LoopingSoundOfAnItemRunsOnceAndOneShotsPlaySideBySide) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 1, 9, true, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 1, 9, true, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 1, 8, true, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 2, 9, false, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 2, 9, false, std::nullopt, 1.0f);
  std::vector<std::pair<int, int>> sound_items;
  for (const auto& v : rig.voices()) sound_items.emplace_back(v.sound, v.item);
  EXPECT_EQ(sound_items, (std::vector<std::pair<int, int>>{{1, 9}, {1, 8}, {2, 9}, {2, 9}}));
}

TEST(PlaySound, SideGainsFollowThePan) {
  struct Case {
    std::optional<audio::StereoPosition> position;
    float left, right;
  };
  // A position is a level and a pan from -1 to 1. The side away from the sound loses up to 0.7 of
  // the level in proportion to the pan: at pan 0.5 the left gain is 1 - 0.7 * 0.5 = 0.65, and the
  // near side keeps the full level. No position means full gain on both sides.
  const Case cases[] = {
      {std::nullopt, 1.0f, 1.0f},
      {audio::StereoPosition{1.0f, 0.0f}, 1.0f, 1.0f},
      {audio::StereoPosition{0.5f, 1.0f}, 0.3f * 0.5f, 0.5f},
      {audio::StereoPosition{0.5f, -1.0f}, 0.5f, 0.3f * 0.5f},
      {audio::StereoPosition{1.0f, 0.5f}, 0.65f, 1.0f},
      {audio::StereoPosition{0.0f, 1.0f}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const auto [left, right] = audio::side_gains(c.position);
    EXPECT_FLOAT_EQ(left, c.left);
    EXPECT_FLOAT_EQ(right, c.right);
  }
}

// Builds a speech voice to be pushed straight into the mixer, past play_sound and its checks;
// fields not set here keep the defaults of Voice.
audio::Voice speech_voice(std::uint16_t item, float gain = 1.0f) {
  audio::Voice v;
  v.item = item;
  v.gain = gain;
  v.speech = true;
  return v;
}

// Looks up the gain of the first voice with this sound number. A missing voice gives -1, which no
// test expects as a gain, so the comparison fails instead of passing by accident.
float gain_of(AudioRig& rig, std::uint16_t sound) {
  for (const auto& v : rig.voices()) {
    if (v.sound == sound) return v.gain;
  }
  return -1.0f;
}

TEST(EffectGains, BackgroundSoundsFollowAmbienceAndTheGamesVolumeByte) {
  AudioRig rig = effects();
  rig.audio.ambience = 0.6f;
  audio::play_sound(rig.audio, 122, 0, false, std::nullopt, 1.0f);
  // A background sound plays at a quarter of the ambience: 0.25 * 0.6 = 0.15. The volume byte
  // scales that by byte / 255, so 255 changes nothing and 51 gives 0.2 * 0.15 = 0.03.
  EXPECT_FLOAT_EQ(gain_of(rig, 122), 0.15f);
  audio::set_sound_volume(rig.audio, 122, 255);
  EXPECT_FLOAT_EQ(gain_of(rig, 122), 0.15f);
  audio::set_sound_volume(rig.audio, 122, 51);
  EXPECT_FLOAT_EQ(gain_of(rig, 122), 0.03f);
  // The factor stays for the sound's later voices.
  audio::play_sound(rig.audio, 122, 5, false, std::nullopt, 1.0f);
  EXPECT_FLOAT_EQ(rig.voices().back().gain, 0.03f);
}

// Changing a level recomputes each gain from the sound's factor, the level
// and the volume the voice was started with, which is kept.
TEST(EffectGains, LevelChangesKeepEachVoicesStartVolume) {
  struct Case {
    const char* name;
    std::uint16_t sound;
    bool looping;
    float volume;
    float at_start;        // ambience 1.0
    float after_ambience;  // ambience 0.6
    float after_byte;      // then volume byte 51
  };
  // Ambience touches only background and looping sounds. Sound 5 has no special number and is
  // reduced because it loops: 0.5 * 0.25 = 0.125, then * 0.6 = 0.075, then * 51 / 255 = 0.015. The
  // footsteps skip the ambience step and go from 0.5 straight to 0.1. A recomputation that forgot
  // the start volume would fail every row but the last, which starts at 1.
  const Case cases[] = {
      {"quiet footstep", 1, false, 0.5f, 0.5f, 0.5f, 0.1f},
      {"loud footstep", 2, false, 0.8f, 0.8f, 0.8f, 0.16f},
      {"looping at half volume", 5, true, 0.5f, 0.125f, 0.075f, 0.015f},
      {"background at full volume", 163, false, 1.0f, 0.25f, 0.15f, 0.03f},
  };
  for (const Case& c : cases) {
    AudioRig rig = effects();
    audio::play_sound(rig.audio, c.sound, 3, c.looping, std::nullopt, c.volume);
    audio::set_sound_volume(rig.audio, c.sound, 255);
    EXPECT_FLOAT_EQ(gain_of(rig, c.sound), c.at_start) << c.name;
    audio::set_ambience(rig.audio, 0.6f);
    EXPECT_FLOAT_EQ(gain_of(rig, c.sound), c.after_ambience) << c.name;
    audio::set_sound_volume(rig.audio, c.sound, 51);
    EXPECT_FLOAT_EQ(gain_of(rig, c.sound), c.after_byte) << c.name;
  }
}

TEST(EffectGains, AmbienceIsClampedAndLeavesSpeechAlone) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 122, 0, false, std::nullopt, 1.0f);
  // The temporary from lock() lives to the end of this statement, so it is gone before
  // set_ambience works on the same voices. Keep such pushes to a single statement.
  rig.audio.mixer->lock()->voices.push_back(speech_voice(0, 1.2f));
  audio::set_ambience(rig.audio, 3.0f);
  EXPECT_EQ(rig.audio.ambience, 1.0f);
  EXPECT_FLOAT_EQ(gain_of(rig, 122), 0.25f);
  EXPECT_EQ(rig.voices().back().gain, 1.2f);
  audio::set_ambience(rig.audio, -1.0f);
  EXPECT_EQ(gain_of(rig, 122), 0.0f);
}

TEST(Settings, SetLevelsSwitchesAndMusicOff) {
  AudioRig rig = audio_rig({{"town", 20}});
  audio::request_song(rig.audio, 20);
  settings::Settings options;
  options.volume = 0.63f;
  options.ambience = 0.4f;
  options.effects = false;
  options.footsteps = false;
  options.music = false;
  audio::apply_settings(rig.audio, options);
  // 0.63 is stored as 0.65, the nearest twentieth, and the synthesizer gets that same value.
  EXPECT_FLOAT_EQ(rig.audio.volume, 0.65f);
  EXPECT_FLOAT_EQ(rig.synth->gain, 0.65f);
  EXPECT_FLOAT_EQ(rig.audio.ambience, 0.4f);
  EXPECT_FALSE(rig.audio.effects_on);
  EXPECT_FALSE(rig.audio.footsteps_on);
  EXPECT_TRUE(rig.audio.music_off);
  // Switching music off ends the current song but keeps the request, so the wanted song is still
  // known while nothing plays.
  EXPECT_FALSE(rig.audio.current_song);
  EXPECT_TRUE(rig.audio.requested_song);
}

TEST(ItemSounds, PlayOnlyWithFootstepsAtTheirLoudness) {
  AudioRig rig = effects();
  audio::play_item_sound(rig.audio, 1, 4, false, std::nullopt);
  audio::play_item_sound(rig.audio, 2, 4, true, std::nullopt);
  ASSERT_EQ(rig.voices().size(), 2u);
  // The fourth argument picks the loudness, 0.5 for false and 0.8 for true; it does not make the
  // voice loop. With footsteps off the call adds nothing, so the count stays at 2.
  EXPECT_EQ(rig.voices()[0].gain, 0.5f);
  EXPECT_EQ(rig.voices()[1].gain, 0.8f);
  EXPECT_FALSE(rig.voices()[1].looping);
  rig.audio.footsteps_on = false;
  audio::play_item_sound(rig.audio, 1, 4, true, std::nullopt);
  EXPECT_EQ(rig.voices().size(), 2u);
}

TEST(StopSounds, RemoveByNumberAndItemButNeverSpeech) {
  AudioRig rig = effects();
  for (std::uint16_t item : {1, 2})
    audio::play_sound(rig.audio, 1, item, false, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 2, 1, false, std::nullopt, 1.0f);
  rig.audio.mixer->lock()->voices.push_back(speech_voice(1));
  // Four voices are present. This call removes sound 1 of item 1 only, although the speech voice
  // has item 1 too. Without an item the next call takes sound 1 from whatever item is left,
  // leaving sound 2 and the speech. stop_all, unlike stop_sound, clears speech as well.
  audio::stop_sound(rig.audio, 1, std::uint16_t{1});
  EXPECT_EQ(rig.voices().size(), 3u);
  audio::stop_sound(rig.audio, 1, std::nullopt);
  EXPECT_EQ(rig.voices().size(), 2u);
  audio::stop_sound(rig.audio, 0, std::nullopt);
  EXPECT_EQ(rig.voices().size(), 2u);
  audio::stop_all(rig.audio);
  EXPECT_TRUE(rig.voices().empty());
}

TEST(StopSounds, EffectsOffRemovesEveryVoiceAndOnRemovesNone) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 1, 0, false, std::nullopt, 1.0f);
  rig.audio.mixer->lock()->voices.push_back(speech_voice(0));
  // Turning effects off empties the whole list, speech included. The voice pushed afterwards shows
  // that turning them on again leaves running voices alone.
  audio::toggle_effects(rig.audio);
  EXPECT_FALSE(rig.audio.effects_on);
  EXPECT_TRUE(rig.voices().empty());
  rig.audio.mixer->lock()->voices.push_back(speech_voice(0));
  audio::toggle_effects(rig.audio);
  EXPECT_TRUE(rig.audio.effects_on);
  EXPECT_EQ(rig.voices().size(), 1u);
}

TEST(Positions, FollowTheItemsAndKeepTheLastGainsOfVanishedOnes) {
  AudioRig rig = effects();
  audio::play_sound(rig.audio, 1, 0, false, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 1, 5, false, std::nullopt, 1.0f);
  audio::play_sound(rig.audio, 1, 6, false, audio::StereoPosition{0.5f, 0.0f}, 1.0f);
  rig.audio.mixer->lock()->voices.push_back(speech_voice(5));
  std::vector<std::uint16_t> asked;
  audio::update_positions(rig.audio,
                          [&](std::uint16_t item) -> std::optional<audio::StereoPosition> {
                            asked.push_back(item);
                            if (item == 5) return audio::StereoPosition{1.0f, 1.0f};
                            return std::nullopt;
                          });
  // The callback is asked once per voice, in list order, and not for item 0, which stands for no
  // item. Item 5 is asked twice because the speech voice follows its speaker too.
  EXPECT_EQ(asked, (std::vector<std::uint16_t>{5, 6, 5}));
  const auto voices = rig.voices();
  EXPECT_EQ(voices[0].left_gain, 1.0f);
  EXPECT_FLOAT_EQ(voices[1].left_gain, 0.3f);
  // Item 6 has no position any more, so this voice keeps the gains it was started with, 0.5 on the
  // left.
  EXPECT_EQ(voices[2].left_gain, 0.5f);
  EXPECT_FLOAT_EQ(voices[3].left_gain, 0.3f);
  EXPECT_EQ(voices[3].right_gain, 1.0f);
}

}  // namespace
