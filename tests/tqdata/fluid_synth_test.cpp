/*
 * Loads a SoundFont into a player, feeds it events parsed from a generated XMIDI song and judges
 * the rendered samples by their loudness. The other tests make the load fail and check the kind of
 * error and its message. Tests that need a real font share one lookup and skip themselves when it
 * finds nothing, so without a SoundFont they check nothing.
 */
#include "tqdata/src/fluid_synth.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/temp_dir.hpp"
#include "tests/support/xmidi_writer.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/soundfont.hpp"

namespace {

namespace fs = std::filesystem;

// The SoundFont named by TQ_SOUNDFONT or installed on the system.
std::optional<fs::path> system_soundfont() {
  return music::find_soundfont("/nonexistent-game", {});
}

// Gives the largest absolute sample of both channels, or 0 for empty ones. A NaN never wins the
// std::max comparison and leaves no trace here, which is why the song test looks for non-finite
// samples separately.
float peak(const std::vector<float>& a, const std::vector<float>& b) {
  float p = 0.0f;
  for (float v : a) p = std::max(p, std::fabs(v));
  for (float v : b) p = std::max(p, std::fabs(v));
  return p;
}

TEST(FluidSynth, RendersASongThroughTheSoundFont) {
  const auto font = system_soundfont();
  if (!font) GTEST_SKIP() << "no SoundFont installed";
  auto player = music::load_soundfont(*font, 44100);
  ASSERT_TRUE(player) << player.error().to_string();
  EXPECT_TRUE(player->looping);
  EXPECT_EQ(player->rate, 44100u);
  auto events = music::parse_xmidi(support::xmidi_song({support::synthetic_song(2, 3)}), 0);
  ASSERT_TRUE(events);
  music::set_events(*player, *events);
  std::vector<float> left(44100), right(44100);
  music::render(*player, left, right);
  EXPECT_GT(peak(left, right), 0.01f);
  for (float v : left) ASSERT_TRUE(std::isfinite(v));

  // After a reset to an empty song only the synthesizer's own tails remain,
  // and they fade within a second.
  music::set_events(*player, {});
  std::vector<float> tail_l(44100), tail_r(44100);
  music::render(*player, tail_l, tail_r);
  // Only the last 4410 of 44100 samples count, the tenth of a second from 0.9 s on, so the fade
  // before that may still be loud.
  std::vector<float> end_l(tail_l.end() - 4410, tail_l.end()),
      end_r(tail_r.end() - 4410, tail_r.end());
  EXPECT_LT(peak(end_l, end_r), 0.01f);
}

TEST(FluidSynth, RefusesFilesThatAreNotSoundFonts) {
  support::TempDir dir;
  const fs::path junk = dir / "junk.sf2";
  support::write_file(junk, std::string_view("RIFF\x10\0\0\0not a soundfont at all"));
  auto player = music::load_soundfont(junk, 44100);
  ASSERT_FALSE(player);
  EXPECT_TRUE(player.error().is_bad());
  EXPECT_EQ(player.error().message, junk.string() + ": not a SoundFont file");
}

TEST(FluidSynth, ATruncatedSoundFontGivesTheSynthesizersMessage) {
  const auto font = system_soundfont();
  if (!font) GTEST_SKIP() << "no SoundFont installed";
  auto whole = gamedata::read_file(*font);
  ASSERT_TRUE(whole);
  support::TempDir dir;
  const fs::path cut = dir / "cut.sf2";
  support::write_file(cut, ByteView(*whole).first(5000));
  // The capture starts before the load and ends before the assertions, because a failed ASSERT
  // returns from the test and would leave stderr redirected.
  testing::internal::CaptureStderr();
  auto player = music::load_soundfont(cut, 44100);
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(player);
  EXPECT_TRUE(player.error().message.starts_with(cut.string() + ": ")) << player.error().message;
  EXPECT_EQ(player.error().message.find("not a SoundFont file"), std::string::npos);
  EXPECT_EQ(printed, "") << "the synthesizer's complaints go into the error, not onto stderr";
}

TEST(FluidSynth, AMissingFileIsAnIoError) {
  support::TempDir dir;
  auto player = music::load_soundfont(dir / "absent.sf2", 44100);
  ASSERT_FALSE(player);
  EXPECT_FALSE(player.error().is_bad());
  EXPECT_NE(player.error().message.find("absent.sf2"), std::string::npos);
}

TEST(FluidSynth, ARateOfZeroIsRefused) {
  const auto font = system_soundfont();
  if (!font) GTEST_SKIP() << "no SoundFont installed";
  // The font itself is good, so the rate is the only reason to refuse.
  auto player = music::load_soundfont(*font, 0);
  ASSERT_FALSE(player);
  EXPECT_NE(player.error().message.find("sample rate"), std::string::npos);
}

}  // namespace
