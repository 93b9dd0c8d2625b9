/*
 * Starts the audio layer on SDL's dummy driver and checks what it opens, what it loads and what it
 * writes to the error stream. The fixture sets the environment first, because audio::start takes
 * the driver and the SoundFont from there. A missing SoundFont, song list or sound archive only
 * switches off its part, while a missing output device fails the start. Voices are shared with the
 * output thread, so the tests reach them through the mixer's lock. The remaining tests call the
 * helpers directly, without a device.
 */
#include "tqview/src/audio/audio.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/fixture_game.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqview/src/audio/output.hpp"
#include "tqview/src/audio/voices.hpp"

namespace {

namespace fs = std::filesystem;
using support::ScopedEnv;

// The dummy driver plays into nothing at the pace of a real device.
class AudioStart : public ::testing::Test {
 protected:
  // Declared before xdg, whose initializer uses it: members are initialized in the order of their
  // declaration.
  support::TempDir dir;
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  ScopedEnv xdg{"XDG_CONFIG_HOME", (dir / "config").c_str()};
  std::ostringstream errors;
};

TEST_F(AudioStart, OpensTheDeviceReadsTheSongsAndPlaysEffectsWithoutASoundFont) {
  support::write_fixture_game(dir / "game");
  // Names a file that is not there, so the music is off while the song list is still read.
  ScopedEnv font{"TQ_SOUNDFONT", (dir / "none.sf2").c_str()};
  auto started = audio::start(dir / "game", errors);
  ASSERT_TRUE(started) << started.error().to_string();
  audio::Audio& a = *started;
  EXPECT_TRUE(a.stream.playing());
  EXPECT_EQ(a.songs.size(), 3u);
  EXPECT_FALSE(a.music_available);
  EXPECT_TRUE(a.sound_bank);
  EXPECT_GT(a.device_rate, 0u);
  EXPECT_TRUE(errors.str().starts_with("music disabled: ")) << errors.str();
  // The only newline is the last character, so exactly one message was written and the effects
  // raised none.
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1);
  // The output thread mixes the effect to its end and drops it.
  audio::play_sound(a, 1, 0, false, std::nullopt, 1.0f);
  ASSERT_EQ(a.mixer->lock()->voices.size(), 1u);
  // The deadline turns an effect that never ends into a failed check instead of a hanging test.
  // The result of lock() is a temporary of the loop condition, gone before the sleep, so the
  // output thread can get at the mixer in between.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!a.mixer->lock()->voices.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(a.mixer->lock()->voices.empty());
}

TEST_F(AudioStart, GoesOnWithoutSongsOrEffectsAndLoadsAFoundSoundFont) {
  const fs::path font = "/usr/share/sounds/sf2/default-GM.sf2";
  if (!fs::exists(font)) GTEST_SKIP() << "no system SoundFont";
  ScopedEnv named{"TQ_SOUNDFONT", font.c_str()};
  // Nothing creates this folder, so the start has neither songs nor a sound archive to read.
  auto started = audio::start(dir / "empty", errors);
  ASSERT_TRUE(started) << started.error().to_string();
  EXPECT_TRUE(started->songs.empty());
  EXPECT_FALSE(started->sound_bank);
  EXPECT_TRUE(started->music_available);
  // The whole text is compared, so the order of the two lines counts as well. The rate is taken
  // from the started audio because it depends on the device.
  EXPECT_EQ(errors.str(), "music: 0 songs, SoundFont " + font.string() + ", " +
                              std::to_string(started->device_rate) +
                              " Hz\nsound effects disabled: no SOUND/SOUND.FLX\n");
}

TEST(AudioStartFailure, WithoutAnOutputLayerThereIsNoDevice) {
  ScopedEnv driver{"SDL_AUDIODRIVER", "no-such-driver"};
  std::ostringstream errors;
  const auto started = audio::start("/nonexistent-game", errors);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "no audio output device");
  // The failure is reported through the result alone; nothing is printed as well.
  EXPECT_EQ(errors.str(), "");
}

TEST(SoundFontSearch, LooksNextToTheProgramAndAboveThenInTheSettingsFolder) {
  // The program's file name is dropped, then its folder and the ones above follow from the nearest
  // up, without the root. The settings folder comes last.
  EXPECT_EQ(audio::soundfont_search_folders(fs::path("/a/b/c/d/tqview"), fs::path("/cfg")),
            (std::vector<fs::path>{"/a/b/c/d", "/a/b/c", "/a/b", "/a", "/cfg"}));
  EXPECT_EQ(audio::soundfont_search_folders(std::nullopt, std::nullopt), std::vector<fs::path>{});
}

TEST(SoundFontSearch, NoticeNamesTheSettingsFolder) {
  EXPECT_EQ(audio::no_soundfont_message(fs::path("/home/p/.config/veltmoorgate")),
            "music disabled: no SoundFont: put a General MIDI .sf2 in the game folder, next to "
            "the program or in /home/p/.config/veltmoorgate (Fedora: `sudo dnf install "
            "fluid-soundfont-gm`), or set TQ_SOUNDFONT=/path/to/GM.sf2");
  // Without a known settings folder the notice describes it in words instead of giving its path.
  EXPECT_NE(audio::no_soundfont_message(std::nullopt).find("or in the settings folder ("),
            std::string::npos);
}

TEST(OutputFormat, PicksTheCallbackOfTheFourSampleFormats) {
  EXPECT_EQ(*audio::callback_for(AUDIO_F32SYS), &audio::output_f32);
  EXPECT_EQ(*audio::callback_for(AUDIO_S32SYS), &audio::output_i32);
  EXPECT_EQ(*audio::callback_for(AUDIO_S16SYS), &audio::output_i16);
  EXPECT_EQ(*audio::callback_for(AUDIO_U16SYS), &audio::output_u16);
  EXPECT_FALSE(audio::callback_for(AUDIO_U8));
  // The SYS names stand for the machine's own byte order. AUDIO_S32MSB differs from AUDIO_S32SYS
  // only on a little-endian machine, which this check presumes.
  EXPECT_FALSE(audio::callback_for(AUDIO_S32MSB));
  EXPECT_EQ(audio::unsupported_format(AUDIO_U8).to_string(), "unsupported audio sample format U8");
}

TEST(StreamError, PrintsTheLayersText) {
  std::ostringstream errors;
  audio::stream_error("device lost", errors);
  EXPECT_EQ(errors.str(), "audio: device lost\n");
}

}  // namespace
