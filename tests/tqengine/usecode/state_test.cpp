// The script state a game starts with: the machine over the folder's
// usecode, with the saved globals, the Avatar's name and the lengths of the
// sound effects.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/state.hpp"

namespace {

// The header that the length is read from: sample count and rate.
Bytes sound_head(std::uint32_t samples, std::uint16_t rate) {
  Bytes b(32, 0);
  bytes::store_u16(b.data(), static_cast<std::uint16_t>(samples));
  bytes::store_u16(b.data() + 2, static_cast<std::uint16_t>(samples >> 16));
  bytes::store_u16(b.data() + 4, rate);
  return b;
}

Bytes sound_archive() {
  support::FlexWriter w;
  w.add(sound_head(22050, 11025));    // two seconds
  w.add(sound_head(1000000, 11025));  // over a minute
  w.add(Bytes{1, 2, 3, 4, 5});        // too short for a header
  w.add_absent();
  w.add(sound_head(5000, 0));        // no rate
  w.add(sound_head(0xFFFFFFFF, 1));  // the product needs 64 bits
  w.add(sound_head(367, 11025));     // 0.99 ticks, truncated
  return w.build();
}

const std::vector<std::uint32_t> kLengths = {60, 1800, 0, 0, 0, 1800, 0};

TEST(SoundLengths, ComeFromEachEntrysHeaderInTicksUpToAMinute) {
  auto archive = flex::parse(sound_archive());
  ASSERT_TRUE(archive);
  EXPECT_EQ(usecode::sound_lengths(*archive), kLengths);
}

// A data folder with usecode whose globals need 2 × 8192 bits.
struct Folder {
  Folder() {
    const auto uc = support::assemble("class Main\nwords 8192 8192\nmain:\n suspend\n");
    support::write_file(dir / "usecode/eusecode.flx", uc.archive);
  }
  ErrorResult<ScriptState> build(const GameData& data) {
    return usecode::new_script_state(dir.path(), data,
                                     [this](std::string_view l) { lines.emplace_back(l); });
  }

  support::TempDir dir;
  std::vector<std::string> lines;
};

TEST(ScriptState, StartsFromTheSavedGlobalsNameAndSoundLengths) {
  Folder f;
  support::write_file(f.dir / "Sound/sound.FLX", sound_archive());
  GameData data;
  data.flags = Bytes{0xAB, 0xCD};
  data.avatar_name = "Lyra";
  auto state = f.build(data);
  ASSERT_TRUE(state) << state.error().to_string();
  const UsecodeVm& m = state->machine;
  EXPECT_EQ(m.global_bytes.size(), 2048u);
  EXPECT_EQ(m.global_bytes[0], 0xAB);
  EXPECT_EQ(m.global_bytes[1], 0xCD);
  EXPECT_EQ(m.global_bytes[2], 0);
  EXPECT_EQ(m.avatar_name, "Lyra");
  EXPECT_EQ(m.sound_lengths, kLengths);
  EXPECT_EQ(state->archive.class_names.size(), 1u);
  EXPECT_TRUE(f.lines.empty());
}

TEST(ScriptState, KeepsTheDefaultsWithoutSavedStateOrSounds) {
  Folder f;
  GameData data;
  data.flags = Bytes(5000, 0xFF);  // longer than the globals: cut
  auto state = f.build(data);
  ASSERT_TRUE(state) << state.error().to_string();
  EXPECT_EQ(state->machine.avatar_name, "Avatar");
  EXPECT_EQ(state->machine.global_bytes, Bytes(2048, 0xFF));
  EXPECT_TRUE(state->machine.sound_lengths.empty());
  EXPECT_TRUE(f.lines.empty());  // a missing sound archive is no news
}

TEST(ScriptState, ADamagedSoundArchiveIsTheErrorThatDisablesTheScripts) {
  Folder f;
  support::write_file(f.dir / "SOUND/SOUND.FLX", Bytes(40, 0));
  auto state = f.build(GameData{});
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().to_string(), "bad data: flex too short");
  EXPECT_TRUE(f.lines.empty());
}

TEST(ScriptState, WithoutUsecodeTheErrorTextComesBack) {
  support::TempDir dir;
  auto state = usecode::new_script_state(dir.path(), GameData{});
  ASSERT_FALSE(state);
  EXPECT_NE(state.error().to_string().find("USECODE"), std::string::npos)
      << state.error().to_string();

  Folder broken;
  support::write_file(broken.dir / "usecode/eusecode.flx", Bytes(10, 0));
  auto bad = broken.build(GameData{});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "bad data: flex too short");
}

}  // namespace
