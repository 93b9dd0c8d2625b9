// Sound and music intrinsics, the playing sounds that scripts ask about,
// and the clocks and flags that scripts read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"

namespace {

// One machine serves each test. Only sound 7 has a length, 20 ticks; sounds 0 to 6 have length 0,
// and higher numbers lie past the end of the table.
struct Sounds {
  Sounds() { vm.sound_lengths = {0, 0, 0, 0, 0, 0, 0, 20}; }
  std::int32_t run(std::uint16_t number, Bytes args) {
    return intrinsics::call(vm, 1, stack, number, args, archive, host);
  }
  // Taking the events empties the queue, so each check sees only what was sent since the last
  // call.
  std::vector<GameEvent> events() { return events::take(vm.events); }

  UsecodeVm vm;
  ProcessStack stack;
  UsecodeFile archive;
  uctest::FakeHost host;
};

constexpr std::uint16_t kPlay = 0x0EC, kPlayPriority = 0x0ED, kPlayAtItem = 0x0EE, kAmbient = 0x0F1,
                        kIsPlaying = 0x0F2, kVolume = 0x0F3, kStop = 0x0F4, kStopAtItem = 0x0F5,
                        kMusic = 0x0BB, kStopMusic = 0x0F8;

// Words are low byte first: sound 7 in bytes 0 and 1, item 0x012C = 300 in bytes 4 and 5.
const Bytes kSound7OnItem300 = {7, 0, 0, 0, 0x2C, 0x01};

TEST(Sound, ReplayingASoundOnAnItemKeepsOneEntryThatEndsWithItsLength) {
  Sounds s;
  s.vm.tick_counter = 100;
  s.run(kPlayAtItem, kSound7OnItem300);
  s.vm.tick_counter = 110;
  s.run(kPlayAtItem, kSound7OnItem300);
  ASSERT_EQ(s.vm.playing_sounds.size(), 1u);
  // The map is keyed by sound and item, so the replay overwrites the first end, 100 + 20 = 120,
  // with 110 + 20 = 130. Both starts still send an event.
  EXPECT_EQ(s.vm.playing_sounds.at({7, 300}), 130u);
  const GameEvent played{GameEvent::Sound{0, 7, 300}};
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{played, played}));
  // The end tick is exclusive: at 129 the sound still plays, at 130 it is over. The query names no
  // item, yet it finds the sound on item 300, and it drops the ended entry from the map.
  s.vm.tick_counter = 129;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 1);
  s.vm.tick_counter = 130;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 0);
  EXPECT_TRUE(s.vm.playing_sounds.empty());
}

TEST(Sound, AmbientSoundsPlayUntilStopped) {
  Sounds s;
  s.run(kAmbient, kSound7OnItem300);
  // An ambient start ignores the 20 ticks of sound 7, so even a clock near its top does not end
  // it.
  EXPECT_EQ(s.vm.playing_sounds.at({7, 300}), PlayingSound::kNever);
  s.vm.tick_counter = 0xFFFFFFF0;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 1);
  // Here the item follows the sound directly, in bytes 2 and 3, unlike the start calls, which have
  // a word between them.
  s.run(kStopAtItem, {7, 0, 0x2C, 0x01});
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 0);
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{GameEvent{GameEvent::Sound{1, 7, 300}},
                                                GameEvent{GameEvent::StopSound{7, 1, 300}}}));
}

TEST(Sound, AnEndPastTheClocksRangeIsHeldAtTheTop) {
  Sounds s;
  s.vm.tick_counter = 0xFFFFFFF0;
  s.run(kPlay, {7, 0});
  // 0xFFFFFFF0 + 20 would wrap to 4, an end that lies before the start. A sound started without an
  // item is keyed with item 0.
  EXPECT_EQ(s.vm.playing_sounds.at({7, 0}), PlayingSound::kNever);
  s.run(kPlay, {200, 0});  // past the lengths: length 0
  // With length 0 the end equals the start tick, so the sound counts as over in the very tick it
  // was started.
  EXPECT_EQ(s.vm.playing_sounds.at({200, 0}), 0xFFFFFFF0u);
  EXPECT_EQ(s.run(kIsPlaying, {200, 0}), 0);
}

TEST(Sound, StopWithoutItemLeavesTheSoundOfAnItemButStillTellsThePlayer) {
  Sounds s;
  s.run(kPlayAtItem, kSound7OnItem300);
  s.run(kPlayPriority, {7, 0});
  s.events();
  // This removes only the key {7, 0}. The entry {7, 300} stays, and the event carries item 0.
  s.run(kStop, {7, 0});
  ASSERT_EQ(s.vm.playing_sounds.size(), 1u);
  EXPECT_EQ(s.vm.playing_sounds.begin()->first.item, 300);
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{GameEvent{GameEvent::StopSound{7, 1, 0}}}));
}

TEST(Sound, VolumeAndMusicEventsTakeTheirArgumentBytes) {
  Sounds s;
  s.run(kVolume, {9, 0, 0x80});
  s.run(kVolume, {9, 0});  // no volume byte: 0
  // 0x85 arrives as 5, so the high bit does not reach the player. A missing byte gives music 0,
  // the same event that stopping the music sends.
  s.run(kMusic, {0x85});
  s.run(kMusic, {});
  s.run(kStopMusic, {});
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{
                            GameEvent{GameEvent::SoundVolume{0x80, 9}},
                            GameEvent{GameEvent::SoundVolume{0, 9}},
                            GameEvent{GameEvent::Music{5}},
                            GameEvent{GameEvent::Music{0}},
                            GameEvent{GameEvent::Music{0}},
                        }));
}

TEST(Clock, ScriptsReadTheClocksAndFlags) {
  Sounds s;
  // The clock runs at 30 ticks a second: 27000 / 30 = 900 seconds, or 15 minutes. The game hour
  // comes from the separate minutes field, 60 / 60 = 1.
  s.vm.clock = 27000;
  s.vm.minutes = 60;
  s.vm.tick_counter = 0x80000001;
  EXPECT_EQ(s.run(0x0D8, {}), 1);    // game hours
  EXPECT_EQ(s.run(0x0DA, {}), 900);  // seconds
  EXPECT_EQ(s.run(0x0D9, {}), 15);   // minutes
  EXPECT_EQ(s.run(0x0D2, {}), 2);    // the tick counter twice, wrapped
  EXPECT_EQ(s.run(0x0CF, {}), 0);
  EXPECT_EQ(s.run(0x0FC, {}), 0);
  s.vm.avatar_in_stasis = true;
  s.vm.cheat_allowed = true;
  EXPECT_EQ(s.run(0x0CF, {}), 1);
  EXPECT_EQ(s.run(0x0FC, {}), 1);
  EXPECT_EQ(s.run(0x0FE, {}), 1);
  // The call answers 0 and clears the quake as a side effect.
  s.vm.quake = 9;
  EXPECT_EQ(s.run(0x0C7, {}), 0);
  EXPECT_EQ(s.vm.quake, 0);
  EXPECT_TRUE(s.vm.missing_intrinsics.empty());
}

}  // namespace

// A start past the bound on sounds playing at once fails its process and
// tells the player nothing; a replay of a playing sound, or a sound that
// has ended, makes no new entry and is never refused.
TEST(Sound, StartsPastTheBoundOnPlayingSoundsAreRefused) {
  Sounds s;
  s.vm.tick_counter = 100;
  // Different items give different keys, so each start adds an entry, and all end at 100 + 20 =
  // 120. The 16-bit counter needs a bound below 65535, or the loop would not end.
  for (std::uint16_t item = 1; item <= kMaxPlayingSounds; ++item) {
    s.run(kPlayAtItem,
          {7, 0, 0, 0, static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(item >> 8)});
  }
  ASSERT_EQ(s.vm.playing_sounds.size(), kMaxPlayingSounds);
  ASSERT_FALSE(s.vm.heap.failure);
  s.events();

  // Item 1 already plays sound 7, but sound 8 on it is a new key and needs room of its own.
  s.run(kAmbient, {8, 0, 0, 0, 1, 0});
  EXPECT_EQ(s.vm.heap.failure, HeapError::TooManySounds);
  EXPECT_EQ(s.vm.playing_sounds.size(), kMaxPlayingSounds);
  EXPECT_TRUE(s.events().empty());
  // The failure stays set until it is cleared, and would otherwise show up in the checks below.
  s.vm.heap.failure.reset();

  s.vm.tick_counter = 110;
  s.run(kPlayAtItem, {7, 0, 0, 0, 1, 0});  // a replay takes its own place
  EXPECT_FALSE(s.vm.heap.failure);
  EXPECT_EQ(s.events().size(), 1u);

  // Sound 7 lasts 20 ticks: once the others end, a new one has room.
  s.vm.tick_counter = 120;
  // Ended sounds must leave before the bound is checked. At 120 only the replay remains, as it was
  // moved to 110 + 20 = 130.
  s.run(kAmbient, {8, 0, 0, 0, 1, 0});
  EXPECT_FALSE(s.vm.heap.failure);
  EXPECT_EQ(s.vm.playing_sounds.size(), 2u);  // the replay and the new one
  EXPECT_EQ(s.run(kIsPlaying, {8, 0}), 1);
}
