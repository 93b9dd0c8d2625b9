// Sound and music intrinsics, the playing sounds that scripts ask about,
// and the clocks and flags that scripts read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/events.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"

namespace {

struct Sounds {
  Sounds() { vm.sound_lengths = {0, 0, 0, 0, 0, 0, 0, 20}; }
  std::int32_t run(std::uint16_t number, Bytes args) {
    return intrinsics::call(vm, 1, stack, number, args, archive, host);
  }
  std::vector<GameEvent> events() { return events::take(vm.events); }

  UsecodeVm vm;
  ProcessStack stack;
  UsecodeFile archive;
  uctest::FakeHost host;
};

constexpr std::uint16_t kPlay = 0x0EC, kPlayPriority = 0x0ED, kPlayAtItem = 0x0EE, kAmbient = 0x0F1,
                        kIsPlaying = 0x0F2, kVolume = 0x0F3, kStop = 0x0F4, kStopAtItem = 0x0F5,
                        kMusic = 0x0BB, kStopMusic = 0x0F8;

const Bytes kSound7OnItem300 = {7, 0, 0, 0, 0x2C, 0x01};

TEST(Sound, ReplayingASoundOnAnItemKeepsOneEntryThatEndsWithItsLength) {
  Sounds s;
  s.vm.tick_counter = 100;
  s.run(kPlayAtItem, kSound7OnItem300);
  s.vm.tick_counter = 110;
  s.run(kPlayAtItem, kSound7OnItem300);
  ASSERT_EQ(s.vm.playing_sounds.size(), 1u);
  EXPECT_EQ(s.vm.playing_sounds[0].end_tick, 130u);
  const GameEvent played{GameEvent::Sound{0, 7, 300}};
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{played, played}));
  s.vm.tick_counter = 129;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 1);
  s.vm.tick_counter = 130;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 0);
  EXPECT_TRUE(s.vm.playing_sounds.empty());
}

TEST(Sound, AmbientSoundsPlayUntilStopped) {
  Sounds s;
  s.run(kAmbient, kSound7OnItem300);
  EXPECT_EQ(s.vm.playing_sounds[0].end_tick, PlayingSound::kNever);
  s.vm.tick_counter = 0xFFFFFFF0;
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 1);
  s.run(kStopAtItem, {7, 0, 0x2C, 0x01});
  EXPECT_EQ(s.run(kIsPlaying, {7, 0}), 0);
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{GameEvent{GameEvent::Sound{1, 7, 300}},
                                                GameEvent{GameEvent::StopSound{7, 1, 300}}}));
}

TEST(Sound, AnEndPastTheClocksRangeIsHeldAtTheTop) {
  Sounds s;
  s.vm.tick_counter = 0xFFFFFFF0;
  s.run(kPlay, {7, 0});
  EXPECT_EQ(s.vm.playing_sounds[0].end_tick, PlayingSound::kNever);
  s.run(kPlay, {200, 0});  // past the lengths: length 0
  EXPECT_EQ(s.vm.playing_sounds[1].end_tick, 0xFFFFFFF0u);
  EXPECT_EQ(s.run(kIsPlaying, {200, 0}), 0);
}

TEST(Sound, StopWithoutItemLeavesTheSoundOfAnItemButStillTellsThePlayer) {
  Sounds s;
  s.run(kPlayAtItem, kSound7OnItem300);
  s.run(kPlayPriority, {7, 0});
  s.events();
  s.run(kStop, {7, 0});
  ASSERT_EQ(s.vm.playing_sounds.size(), 1u);
  EXPECT_EQ(s.vm.playing_sounds[0].item, 300);
  EXPECT_EQ(s.events(), (std::vector<GameEvent>{GameEvent{GameEvent::StopSound{7, 1, 0}}}));
}

TEST(Sound, VolumeAndMusicEventsTakeTheirArgumentBytes) {
  Sounds s;
  s.run(kVolume, {9, 0, 0x80});
  s.run(kVolume, {9, 0});  // no volume byte: 0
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
  s.vm.quake = 9;
  EXPECT_EQ(s.run(0x0C7, {}), 0);
  EXPECT_EQ(s.vm.quake, 0);
  EXPECT_TRUE(s.vm.missing_intrinsics.empty());
}

}  // namespace
