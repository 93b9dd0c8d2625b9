/*
 * Pins down which sound font wins when several could be used. The TQ_SOUNDFONT variable comes
 * first, then the game folder, its sound folder, the caller's folders, the banks below HOME and a
 * fixed list of system folders. Tests that search set or clear the variable first, since the
 * machine's own environment could otherwise decide the result.
 */
#include "tqdata/src/soundfont.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support::ScopedEnv;

void touch(const fs::path& p) { support::write_file(p, std::string_view("sf")); }

TEST(SoundFont, ExtensionIsTheTextAfterTheLastDot) {
  struct Case {
    const char* name;
    bool found;
  };
  // A dot in first place does not start an extension, so ".sf2" fails while "..sf2" passes through
  // its second dot.
  const Case cases[] = {
      {"GM.SF2", true},   {"gm.sf2", true}, {"a.b.Sf2", true},        {"..sf2", true},
      {".sf2", false},    {"sf2", false},   {"music.sf2.bak", false}, {"piano.sf3", false},
      {"gm.sf2 ", false}, {"gm.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(music::has_sf2_extension(c.name), c.found) << c.name;
}

TEST(SoundFont, EnvironmentNameWinsUntested) {
  support::TempDir dir;
  touch(dir / "GM.SF2");
  ScopedEnv env("TQ_SOUNDFONT", "/no/such/file.sf2");
  EXPECT_EQ(music::find_soundfont(dir.path(), {}), fs::path("/no/such/file.sf2"));
  ScopedEnv empty("TQ_SOUNDFONT", "");
  EXPECT_EQ(music::find_soundfont(dir.path(), {}), fs::path(""));
}

TEST(SoundFont, EnvironmentNameThatIsNotUnicodeIsIgnored) {
  support::TempDir dir;
  touch(dir / "GM.SF2");
  // Byte 0xFF cannot occur in UTF-8, so the variable is passed over and the search goes on to the
  // game folder.
  ScopedEnv env("TQ_SOUNDFONT", "/bad\xFF.sf2");
  EXPECT_EQ(music::find_soundfont(dir.path(), {}), dir / "GM.SF2");
}

TEST(SoundFont, GameFolderThenSoundFolderThenCallersFolders) {
  ScopedEnv env("TQ_SOUNDFONT", nullptr);
  support::TempDir dir;
  const fs::path game = dir / "game", extra1 = dir / "extra1", extra2 = dir / "extra2";
  // Fonts are added from the lowest rank to the highest and the earlier ones stay in place, so
  // each new one has to win against them. The folder extra1 holds only near misses and "missing"
  // does not exist; neither may stop the search.
  touch(extra2 / "late.sf2");
  touch(extra1 / "piano.sf3");
  touch(extra1 / "music.sf2.bak");
  touch(extra1 / ".sf2");
  fs::create_directories(game);
  const std::vector<fs::path> further{dir / "missing", extra1, extra2};
  EXPECT_EQ(music::find_soundfont(game, further), extra2 / "late.sf2");
  touch(game / "Sound" / "sound.sf2");
  EXPECT_EQ(music::find_soundfont(game, further), game / "Sound" / "sound.sf2");
  touch(game / "GM.SF2");
  EXPECT_EQ(music::find_soundfont(game, further), game / "GM.SF2");
}

TEST(SoundFont, HomeBanksComeAfterTheCallersFoldersWhenHomeIsSet) {
  support::TempDir dir;
  {
    ScopedEnv home("HOME", dir.path().c_str());
    const auto folders = music::soundfont_folders("/game", {"/extra"});
    ASSERT_EQ(folders.size(), 9u);
    EXPECT_EQ(folders[0], fs::path("/game"));
    EXPECT_EQ(folders[1], fs::path("/game/SOUND"));
    EXPECT_EQ(folders[2], fs::path("/extra"));
    EXPECT_EQ(folders[3], dir / "Library/Audio/Sounds/Banks");
    EXPECT_EQ(folders[4], fs::path("/usr/share/soundfonts"));
    EXPECT_EQ(folders[8], fs::path("/opt/homebrew/share/soundfonts"));
  }
  ScopedEnv no_home("HOME", nullptr);
  const auto folders = music::soundfont_folders("/game", {});
  // Two game folders and five system folders make 7; the caller's folder and the HOME banks made
  // it 9 above.
  ASSERT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders[2], fs::path("/usr/share/soundfonts"));
  EXPECT_EQ(folders[3], fs::path("/usr/share/sounds/sf2"));
}

TEST(SoundFont, HomeBanksAreSearched) {
  ScopedEnv env("TQ_SOUNDFONT", nullptr);
  support::TempDir dir;
  touch(dir / "home/Library/Audio/Sounds/Banks/bank.SF2");
  ScopedEnv home("HOME", (dir / "home").c_str());
  fs::create_directories(dir / "game");
  EXPECT_EQ(music::find_soundfont(dir / "game", {}),
            dir / "home/Library/Audio/Sounds/Banks/bank.SF2");
}

}  // namespace
