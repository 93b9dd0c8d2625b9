/*
 * Checks how the files of a game folder are found and read, using temporary folders. A lookup
 * walks the asked path one component at a time, ignoring ASCII case, and gives the path as stored
 * or an error naming the component and the folder reached. The language follows from which USECODE
 * files exist unless set_language chose one; that choice is shared state, which the fixture
 * resets. The later tests cover gamedat entries, where a loaded save can stand in for the folder,
 * and what read_file refuses to open.
 */
#include "tqdata/src/datafolder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;
using support::write_file;

// Errors come back as text in angle brackets, so one EXPECT_EQ covers success and failure and
// prints the reason when it does not match.
std::string contents(const DataResult<Bytes>& data) {
  if (!data) return fmt::format("<{}>", data.error().to_string());
  return std::string(data->begin(), data->end());
}

// Restores the automatic language after each test.
class Language : public ::testing::Test {
 protected:
  // The chosen letter outlives the call that sets it, so without this reset it would leak into
  // whichever test runs next.
  void TearDown() override { gamedata::set_language(std::nullopt); }
};

TEST(FindFile, MatchesEveryComponentWithoutRegardToAsciiCase) {
  for (const char* stored : {"STATIC/TQPAL.PAL", "static/tqpal.pal"}) {
    // A new folder for each stored spelling keeps both from existing at once, when a lookup could
    // match either.
    TempDir dir;
    write_file(dir / stored, std::string_view("pal"));
    for (const char* asked : {"static/tqpal.pal", "STATIC/TQPAL.PAL", "Static/TqPal.Pal"}) {
      auto found = gamedata::find_file(dir.path(), asked);
      ASSERT_TRUE(found) << stored << " asked as " << asked << ": " << found.error().to_string();
      // The result carries the spelling on disk, not the one asked for.
      EXPECT_EQ(*found, dir.path() / stored);
    }
  }
}

TEST(FindFile, NonAsciiLettersMatchOnlyThemselves) {
  TempDir dir;
  write_file(dir / "\xC3\x89T\xC3\xA9.DAT", std::string_view("x"));  // "ÉTé.DAT"
  // É is C3 89 and é is C3 A9. Only the ASCII letters T, D, A and T are folded here; the lookup
  // below differs in the byte 89 against A9 and so finds nothing.
  EXPECT_TRUE(gamedata::find_file(dir.path(), "\xC3\x89t\xC3\xA9.dat"));
  auto missing = gamedata::find_file(dir.path(), "\xC3\xA9T\xC3\xA9.DAT");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            fmt::format("missing \xC3\xA9T\xC3\xA9.DAT in {}", dir.path().string()));
}

TEST(FindFile, ReportsTheComponentAndTheFolderReached) {
  TempDir dir;
  write_file(dir / "STATIC/TQPAL.PAL", std::string_view("pal"));
  struct Case {
    const char* relative;
    std::string component;
    fs::path folder;
  };
  // Empty components are not skipped: STATIC/ asks for a file with an empty name inside STATIC,
  // and the double slash does the same before TQPAL.PAL is reached. A component of two dots is
  // looked up as a plain name, so a path cannot climb out of a folder.
  const Case cases[] = {
      {"STATIC/", "", dir / "STATIC"},
      {"", "", dir.path()},
      {"STATIC/NOPE.PAL", "NOPE.PAL", dir / "STATIC"},
      {"SOUND/MUSIC.FLX", "SOUND", dir.path()},
      {"STATIC//TQPAL.PAL", "", dir / "STATIC"},
      {"STATIC/../STATIC/TQPAL.PAL", "..", dir / "STATIC"},
  };
  for (const auto& c : cases) {
    auto found = gamedata::find_file(dir.path(), c.relative);
    ASSERT_FALSE(found) << c.relative;
    EXPECT_TRUE(found.error().is_bad()) << c.relative;
    EXPECT_EQ(found.error().message,
              fmt::format("missing {} in {}", c.component, c.folder.string()))
        << c.relative;
  }
}

TEST(FindFile, AFolderThatCannotBeListedIsAnIoError) {
  TempDir dir;
  write_file(dir / "STATIC", std::string_view("a file, not a folder"));
  // STATIC itself is matched, but it has to be listed to look for the next component, and that
  // fails. Callers can tell this from a missing file, which counts as bad data.
  auto found = gamedata::find_file(dir.path(), "STATIC/TQPAL.PAL");
  ASSERT_FALSE(found);
  EXPECT_FALSE(found.error().is_bad());
  EXPECT_EQ(found.error().to_string().rfind("io: ", 0), 0u);
}

// A language counts as present when its USECODE file exists. An empty string of letters creates
// nothing, not even the USECODE folder.
void add_usecode(const TempDir& dir, std::string_view letters) {
  for (char letter : letters)
    write_file(dir / fmt::format("USECODE/{}USECODE.FLX", letter), std::string_view("u"));
}

TEST_F(Language, AutomaticChoicePrefersTheFirstNonEnglishLetterInTableOrder) {
  struct Case {
    const char* present;
    char effective;
  };
  // The table order is E, G, F, S, J, and English wins only when no other letter is present: with
  // E, S and F the answer is F, because F stands before S. An empty folder also gives E.
  for (const Case c :
       {Case{"EG", 'G'}, Case{"E", 'E'}, Case{"ESF", 'F'}, Case{"", 'E'}, Case{"JS", 'S'}}) {
    TempDir dir;
    add_usecode(dir, c.present);
    EXPECT_EQ(gamedata::effective_language(dir.path()), c.effective) << c.present;
  }
}

TEST_F(Language, AvailableLanguagesComeInTableOrder) {
  TempDir dir;
  // The letters are added in another order than the expected one, so the result cannot come from
  // the order of creation.
  add_usecode(dir, "JSFGE");
  EXPECT_EQ(gamedata::available_languages(dir.path()),
            (std::vector<char>{'E', 'G', 'F', 'S', 'J'}));
}

TEST_F(Language, AChosenLetterHoldsOnlyWhenPresent) {
  TempDir dir;
  add_usecode(dir, "ES");
  gamedata::set_language(U'J');
  // J has no file here, so the choice is passed over and the automatic S is used.
  EXPECT_EQ(gamedata::effective_language(dir.path()), 'S');
  gamedata::set_language(U'e');  // a lower-case letter is kept upper-case
  EXPECT_EQ(gamedata::effective_language(dir.path()), 'E');
}

TEST_F(Language, NamesAndStoredLetters) {
  EXPECT_EQ(gamedata::language_name('G'), "German");
  EXPECT_EQ(gamedata::language_name('J'), "Japanese");
  EXPECT_EQ(gamedata::language_name('X'), "English");
  TempDir dir;
  add_usecode(dir, "EGS");            // the automatic choice is G
  // 0x0153 keeps 0x53. S differs from the automatic G, so the check shows that the stored letter
  // was used.
  gamedata::set_language(U'\u0153');  // stored as its low 8 bits, S
  EXPECT_EQ(gamedata::effective_language(dir.path()), 'S');
  gamedata::set_language(std::nullopt);
  EXPECT_EQ(gamedata::effective_language(dir.path()), 'G');
}

TEST_F(Language, FindLocalizedFallsBackToEnglish) {
  TempDir dir;
  add_usecode(dir, "EG");
  write_file(dir / "STATIC/ECREDITS.DAT", std::string_view("e"));
  // The language is G but no GCREDITS.DAT exists, so the search is repeated with E. The usecode
  // lookup below finds its G file at the first attempt.
  auto credits = gamedata::find_localized(dir.path(), "STATIC/{}CREDITS.DAT");
  ASSERT_TRUE(credits);
  EXPECT_EQ(*credits, dir / "STATIC/ECREDITS.DAT");
  auto usecode = gamedata::find_localized(dir.path(), "usecode/{}usecode.flx");
  ASSERT_TRUE(usecode);
  EXPECT_EQ(*usecode, dir / "USECODE/GUSECODE.FLX");
}

TEST_F(Language, FindLocalizedReportsTheEnglishAttempt) {
  TempDir dir;
  auto missing = gamedata::find_localized(dir.path(), "USECODE/{}USECODE.FLX");
  ASSERT_FALSE(missing);
  // The walk stops at the folder USECODE, before the name that holds the letter, so no letter
  // shows up in the message.
  EXPECT_EQ(missing.error().message, fmt::format("missing USECODE in {}", dir.path().string()));
}

TEST(ReadGameFile, TakesGamedatNamesFromTheSaveAndTheRestFromTheFolder) {
  TempDir dir;
  write_file(dir / "gamedat/flag.dat", std::string_view("folder flags"));
  write_file(dir / "STATIC/A.DAT", std::string_view("static"));
  SaveFile save;
  save["FLAG.DAT"] = Bytes{'s', 'a', 'v', 'e'};

  // Only the prefix GAMEDAT/ in upper case leads to the save, where the rest of the name is looked
  // up in upper case. The lower-case prefix below reads the folder even though a save is given,
  // and so does a null save.
  EXPECT_EQ(contents(gamedata::read_game_file(dir.path(), &save, "GAMEDAT/flag.dat")), "save");
  EXPECT_EQ(contents(gamedata::read_game_file(dir.path(), &save, "gamedat/FLAG.DAT")),
            "folder flags");
  EXPECT_EQ(contents(gamedata::read_game_file(dir.path(), nullptr, "GAMEDAT/FLAG.DAT")),
            "folder flags");
  EXPECT_EQ(contents(gamedata::read_game_file(dir.path(), &save, "STATIC/a.dat")), "static");
  // A name the save lacks is an error that keeps the spelling asked for.
  EXPECT_EQ(contents(gamedata::read_game_file(dir.path(), &save, "GAMEDAT/npcdata.dat")),
            "<bad data: save has no npcdata.dat>");
}

TEST(GamedatEntries, ReadsFilesUnderUpperCaseNames) {
  TempDir dir;
  write_file(dir / "GameDat/flag.dat", std::string_view("f"));
  write_file(dir / "GameDat/Avatar.Dat", std::string_view("Ava"));
  write_file(dir / "GameDat/sub/INNER.DAT", std::string_view("no"));
  const SaveFile entries = gamedata::gamedat_entries(dir.path());
  // The file in the subfolder is left out: only files directly inside the folder become entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("FLAG.DAT"), Bytes{'f'});
  EXPECT_EQ(entries.at("AVATAR.DAT"), (Bytes{'A', 'v', 'a'}));
}

TEST(GamedatEntries, MissingOrEmptyFolderGivesNothing) {
  TempDir dir;
  EXPECT_TRUE(gamedata::gamedat_entries(dir.path()).empty());
  fs::create_directories(dir / "GAMEDAT");
  EXPECT_TRUE(gamedata::gamedat_entries(dir.path()).empty());
}

TEST(ReadFile, MissingFileIsAnIoError) {
  TempDir dir;
  auto data = gamedata::read_file(dir / "absent");
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().to_string(), "io: No such file or directory");
}

TEST(ReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so either
  // one would hang a plain read to the end of the file.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directories(dir / "folder");
  for (const char* name : {"fifo", "zero", "folder"}) {
    auto data = gamedata::read_file(dir / name);
    ASSERT_FALSE(data) << name;
    EXPECT_EQ(data.error().to_string(),
              fmt::format("io: {} is not a regular file", (dir / name).string()));
  }
}

TEST(ReadFile, RefusesFilesLargerThanAnyGameFile) {
  TempDir dir;
  support::write_file(dir / "huge", Bytes{1});
  // One byte past 1 GiB is the smallest size that must be refused.
  fs::resize_file(dir / "huge", (std::uintmax_t{1} << 30) + 1);  // sparse: nothing is written
  auto data = gamedata::read_file(dir / "huge");
  ASSERT_FALSE(data);
  EXPECT_EQ(
      data.error().to_string(),
      fmt::format("io: {} is larger than any game file (over 1 GiB)", (dir / "huge").string()));
}

TEST(ReadFile, ReadsAWholeFileThroughALink) {
  TempDir dir;
  Bytes bytes(100'000);
  // As 7 is odd, the values run through all 256 bytes before they repeat, so a lost or added byte
  // shifts the pattern and shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  support::write_file(dir / "real", bytes);
  fs::create_symlink(dir / "real", dir / "link");
  auto data = gamedata::read_file(dir / "link");
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, bytes);
}

// A game's files are read whole at start-up: a buffer grown past the size
// would cost a copy and twice the memory of every file.
TEST(ReadFile, ReadsIntoABufferOfTheFileSize) {
  TempDir dir;
  const Bytes bytes(3'000'000, 7);
  support::write_file(dir / "big", bytes);
  auto data = gamedata::read_file(dir / "big");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), bytes.size());
  // One spare byte is allowed. A buffer doubling through powers of two would end at 4,194,304
  // bytes for these 3,000,000.
  EXPECT_LE(data->capacity(), bytes.size() + 1);
}

}  // namespace
