/*
 * Checks which song is current, which is remembered as requested and which the mixer really holds,
 * as requests, combat, death, the music key and volume steps arrive. The tests build an AudioRig
 * from names and track numbers, call the audio functions on its Audio record, then read that
 * record, the synth's call log or the mixer under its lock. Songs are kept as indexes into the
 * list, and number_of turns these back into track numbers. The tests of linked songs also run the
 * output callback, since the change from one song to the next happens while sound is rendered.
 */
#include "tqview/src/audio/music.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/tqview/audio_rig.hpp"
#include "tqview/src/audio/output.hpp"

namespace {

using support::audio_rig;
using support::AudioRig;
using support::SongLine;

// Indexes and track numbers differ on purpose: town is index 5 but track 20, so mixing up the two
// shows in the checks.
const std::vector<SongLine> kSongs = {{"intro", 1},   {"dozirazo", 5},  {"death", 44},
                                      {"combat", 98}, {"fanfare", 109}, {"town", 20}};

std::optional<int> number_of(const audio::Audio& a, std::optional<std::size_t> index) {
  if (!index) return std::nullopt;
  return a.songs.at(*index).number;
}

std::size_t dozirazo_or_first(const audio::Audio& a) {
  return audio::dozirazo_index(a.songs).value_or(0);
}

TEST(SongState, FollowsRequestsCombatMusicOffAndDeath) {
  using Steps = std::function<void(audio::Audio&)>;
  // The record's current song and the key of the song installed in the mixer are checked apart,
  // since one could change without the other.
  struct Case {
    const char* name;
    Steps steps;
    std::optional<int> current;  // song number
    int playing;                 // key of the installed song, 0 when silent
    std::optional<int> requested;
    bool combat;
  };
  const auto request = [](std::uint8_t t) {
    return [t](audio::Audio& a) { audio::request_song(a, t); };
  };
  // The returned function holds its own copy of the steps, because the parameter is gone by the
  // time the case runs.
  const auto then = [](std::vector<Steps> all) {
    return [all](audio::Audio& a) {
      for (const auto& s : all) s(a);
    };
  };
  // This only sets the flag and does not stop a playing song, so the cases put it before the
  // request.
  const Steps off = [](audio::Audio& a) { a.music_off = true; };
  const Steps music_key = [](audio::Audio& a) { audio::toggle_music(a, dozirazo_or_first(a)); };
  const Steps fight = [](audio::Audio& a) { audio::follow_combat(a, true); };
  const Steps peace = [](audio::Audio& a) { audio::follow_combat(a, false); };
  const Steps die = [](audio::Audio& a) { audio::play_song_44(a); };
  // During combat a request is only remembered: after 20, fight and a request for 1, track 98
  // plays on, and peace then starts 1. Death sets the same combat flag, which is why a later
  // request does not replace 44. A request for an absent track leaves the playing song alone but
  // clears the remembered request, while track 0 clears both.
  const Case cases[] = {
      {"request starts a song", request(20), 20, 20, 20, false},
      {"absent track without a song", request(77), std::nullopt, 0, std::nullopt, false},
      {"absent track keeps the song", then({request(20), request(77)}), 20, 20, std::nullopt,
       false},
      {"track 0 stops the song", then({request(20), request(0)}), std::nullopt, 0, std::nullopt,
       false},
      {"request while off", then({off, request(20)}), std::nullopt, 0, 20, false},
      {"music key resumes the request", then({off, request(20), music_key}), 20, 20, 20, false},
      {"music key starts dozirazo", then({off, music_key}), 5, 5, std::nullopt, false},
      {"music key stops", then({request(20), music_key}), std::nullopt, 0, 20, false},
      {"combat plays 98", then({request(20), fight}), 98, 98, 20, true},
      {"request in combat", then({request(20), fight, request(1)}), 98, 98, 1, true},
      {"combat ends", then({request(20), fight, request(1), peace}), 1, 1, 1, false},
      {"combat ends without request", then({fight, peace}), std::nullopt, 0, std::nullopt, false},
      {"no combat change", then({request(20), peace}), 20, 20, 20, false},
      {"combat while off", then({off, request(20), fight}), std::nullopt, 0, 20, true},
      {"death", then({request(20), die}), 44, 44, 20, true},
      {"death while off", then({off, request(20), die}), std::nullopt, 0, 20, true},
      {"request after death", then({request(20), die, request(1)}), 44, 44, 1, true},
  };
  for (const Case& c : cases) {
    AudioRig rig = audio_rig(kSongs);
    c.steps(rig.audio);
    EXPECT_EQ(number_of(rig.audio, rig.audio.current_song), c.current) << c.name;
    EXPECT_EQ(rig.playing_key(), c.playing) << c.name;
    EXPECT_EQ(number_of(rig.audio, rig.audio.requested_song), c.requested) << c.name;
    EXPECT_EQ(rig.audio.combat_music, c.combat) << c.name;
  }
}

TEST(SongState, CombatAndDeathWithoutTheirSongsStopTheMusic) {
  AudioRig rig = audio_rig({{"intro", 1}});
  audio::request_song(rig.audio, 1);
  audio::follow_combat(rig.audio, true);
  // A missing combat song means silence, not the old song playing on. The request is kept, so
  // peace brings track 1 back.
  EXPECT_FALSE(rig.audio.current_song);
  EXPECT_EQ(rig.playing_key(), 0);
  audio::follow_combat(rig.audio, false);
  EXPECT_EQ(rig.playing_key(), 1);
  audio::play_song_44(rig.audio);
  EXPECT_FALSE(rig.audio.current_song);
  EXPECT_EQ(rig.playing_key(), 0);
}

TEST(SongState, RequestForThePlayingSongDoesNotRestartIt) {
  AudioRig rig = audio_rig(kSongs);
  audio::request_song(rig.audio, 20);
  const auto calls = rig.synth->calls.size();
  audio::request_song(rig.audio, 20);
  // A restart would send the synth further calls, so an unchanged count shows that the second
  // request did nothing.
  EXPECT_EQ(rig.synth->calls.size(), calls);
}

TEST(SongState, MusicKeyStartsTheFirstSongWithoutDozirazo) {
  AudioRig rig = audio_rig({{"intro", 1}, {"town", 20}});
  EXPECT_FALSE(audio::dozirazo_index(rig.audio.songs));
  rig.audio.music_off = true;
  audio::toggle_music(rig.audio, dozirazo_or_first(rig.audio));
  EXPECT_EQ(rig.audio.current_song, 0u);
  EXPECT_FALSE(rig.audio.music_off);
}

TEST(SongState, StepsThroughTheListWithWrapAround) {
  std::vector<SongLine> ten;
  for (std::uint8_t n = 21; n <= 30; ++n) ten.push_back({"song" + std::to_string(n), n});
  ASSERT_EQ(audio_rig(ten).audio.songs.size(), 10u);
  struct Case {
    std::optional<std::size_t> from;
    int delta;
    std::size_t to;
  };
  // The step wraps at both ends: 0 − 1 gives 9 and 9 + 1 gives 0. With no current song either
  // direction starts at the first.
  const Case cases[] = {
      {0, -1, 9}, {9, 1, 0}, {4, 1, 5}, {4, -1, 3}, {std::nullopt, -1, 0}, {std::nullopt, 1, 0}};
  for (const Case& c : cases) {
    AudioRig rig = audio_rig(ten);
    if (c.from) audio::play_song(rig.audio, true, *c.from);
    // Set after the start so that the checks show stepping turns the music on again. With an empty
    // list, below, it stays off.
    rig.audio.music_off = true;
    audio::step_song(rig.audio, c.delta);
    EXPECT_EQ(rig.audio.current_song, c.to);
    EXPECT_FALSE(rig.audio.music_off);
  }
  AudioRig empty = audio_rig({});
  empty.audio.music_off = true;
  audio::step_song(empty.audio, 1);
  EXPECT_TRUE(empty.audio.music_off);
}

TEST(SongState, WithoutAPlayerOnlyTheRememberedStateChanges) {
  // The last argument leaves out the player. A request is then remembered, but no song becomes
  // current.
  AudioRig rig = audio_rig(kSongs, {}, false);
  audio::request_song(rig.audio, 20);
  EXPECT_EQ(number_of(rig.audio, rig.audio.requested_song), 20);
  EXPECT_FALSE(rig.audio.current_song);
  // Put in by hand, so that a wrong change to index 5 by play_song would be seen.
  rig.audio.current_song = 0;
  audio::play_song(rig.audio, true, 5);
  EXPECT_EQ(rig.audio.current_song, 0u);
}

TEST(SongState, SongThatDoesNotConvertPlaysAsSilence) {
  AudioRig rig = audio_rig(kSongs);
  support::FlexWriter music;
  // The list text is added first and becomes entry 0; the songs themselves lie at the entries of
  // their track numbers, 3 and 4.
  music.add(support::song_list_text({{"broken", 3}, {"fine", 4}}));
  music.set(3, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  music.set(4, support::one_note_song(4));
  rig.audio.music_archive = *flex::parse(music.build());
  // The list is read again because its indexes must fit the new archive: index 0 is now track 3
  // and index 1 track 4.
  rig.audio.songs = music::song_list(*rig.audio.music_archive);
  audio::play_song(rig.audio, true, 1);
  EXPECT_EQ(rig.playing_key(), 4);
  audio::play_song(rig.audio, true, 0);
  EXPECT_FALSE(rig.audio.current_song);
  EXPECT_EQ(rig.playing_key(), 0);
  EXPECT_EQ(rig.synth->calls.back().what, "gain");
}

TEST(SongState, StartingASongLoopsItAtTheMusicVolumeAndEmptiesTheQueue) {
  AudioRig rig = audio_rig(kSongs);
  rig.audio.volume = 0.35f;
  {
    // The braces give the lock back before play_song has to change the same mixer. The queued song
    // and the cleared looping flag are there to be undone by it.
    auto mixer = rig.audio.mixer->lock();
    mixer->next_song = std::vector<MusicEvent>{{0, 0x90, 1, 1}};
    mixer->music->looping = false;
  }
  audio::play_song(rig.audio, true, 0);
  auto mixer = rig.audio.mixer->lock();
  EXPECT_FALSE(mixer->next_song);
  EXPECT_TRUE(mixer->music->looping);
  EXPECT_FLOAT_EQ(rig.synth->gain, 0.35f);
}

TEST(MusicVolume, StepsOnMultiplesOfFiveHundredthsWithinRange) {
  struct Case {
    float start;
    float delta;
    int times;
    float end;
  };
  // Results land on multiples of 0.05, with halves going up: 0.42 is 8.4 steps and becomes 0.4,
  // 0.125 is 2.5 steps and becomes 0.15. Eleven steps up from 0.5 stop at 1.
  const Case cases[] = {{0.5f, 0.05f, 11, 1.0f},  {0.5f, 0.05f, 1, 0.55f}, {0.1f, -0.05f, 5, 0.0f},
                        {0.5f, -0.05f, 3, 0.35f}, {0.42f, 0.0f, 1, 0.4f},  {0.125f, 0.0f, 1, 0.15f},
                        {0.3f, 0.4f, 1, 0.7f}};
  for (const Case& c : cases) {
    AudioRig rig = audio_rig(kSongs);
    rig.audio.volume = c.start;
    for (int i = 0; i < c.times; ++i) audio::step_volume(rig.audio, c.delta);
    EXPECT_FLOAT_EQ(rig.audio.volume, c.end) << c.start << " " << c.delta;
    EXPECT_FLOAT_EQ(rig.synth->gain, c.end);
  }
}

// Renders the mixer's music through the output callback until it has run
// `frames` frames.
void play(AudioRig& rig, std::size_t frames) {
  audio::Output out{rig.audio.mixer, {}, {}, 2};
  std::vector<std::uint8_t> buffer(512 * 2 * sizeof(float));
  // Whole buffers of 512 frames are rendered, so the count is rounded up: 22050 frames take 44
  // calls, or 22528 frames.
  for (std::size_t done = 0; done < frames; done += 512) {
    audio::output_f32(&out, buffer.data(), static_cast<int>(buffer.size()));
  }
}

TEST(LinkedSongs, FanfarePlaysOnceThenTheCombatSongLoops) {
  AudioRig rig = audio_rig(kSongs);
  audio::follow_combat(rig.audio, true);
  // Combat has to be on first, as the linked songs need it. The fanfare then replaces the combat
  // song that follow_combat started.
  audio::play_linked_songs(rig.audio);
  EXPECT_EQ(number_of(rig.audio, rig.audio.current_song), 109);
  EXPECT_EQ(rig.playing_key(), 109);
  {
    auto mixer = rig.audio.mixer->lock();
    EXPECT_FALSE(mixer->music->looping);
    ASSERT_TRUE(mixer->next_song);
    // The test songs carry their track number as the key of their note, so the first event tells
    // which song is queued.
    EXPECT_EQ(mixer->next_song->front().data1, 98);
  }
  play(rig, 22050);  // the fanfare's one note lasts a quarter second
  EXPECT_EQ(rig.playing_key(), 98);
  auto mixer = rig.audio.mixer->lock();
  EXPECT_TRUE(mixer->music->looping);
  EXPECT_FALSE(mixer->next_song);
}

TEST(LinkedSongs, NeedBothSongsMusicOnAndCombat) {
  struct Case {
    const char* name;
    std::vector<SongLine> songs;
    bool off;
    bool combat;
  };
  const Case cases[] = {
      {"no fanfare", {{"combat", 98}, {"town", 20}}, false, true},
      {"no combat song", {{"fanfare", 109}, {"town", 20}}, false, true},
      {"music off", kSongs, true, true},
      {"not in combat", kSongs, false, false},
  };
  for (const Case& c : cases) {
    AudioRig rig = audio_rig(c.songs);
    // Track 20 plays before the flags are set directly, so finding it still installed shows that
    // the call changed nothing.
    audio::request_song(rig.audio, 20);
    rig.audio.music_off = c.off;
    rig.audio.combat_music = c.combat;
    audio::play_linked_songs(rig.audio);
    EXPECT_EQ(rig.playing_key(), 20) << c.name;
    EXPECT_FALSE(rig.audio.mixer->lock()->next_song) << c.name;
  }
}

TEST(LinkedSongs, CombatSongThatDoesNotConvertLeavesTheFanfareEndingInSilence) {
  AudioRig rig = audio_rig(kSongs);
  // The song stays in the list and is found, but its emptied entry cannot be converted.
  rig.audio.music_archive->entries[98] = {};
  rig.audio.combat_music = true;
  audio::play_linked_songs(rig.audio);
  EXPECT_EQ(rig.playing_key(), 109);
  EXPECT_FALSE(rig.audio.mixer->lock()->next_song);
  play(rig, 22050);
  EXPECT_EQ(rig.playing_key(), 109);
  // The fanfare stays installed after its end, so the key alone would not show that the music is
  // over.
  EXPECT_TRUE(music::song_ended(*rig.audio.mixer->lock()->music));
}

}  // namespace
