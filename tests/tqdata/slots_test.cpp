/*
 * Exercises writing, opening and listing save slots against real files in a fresh temporary folder
 * for each case. A write goes to the slot file first, after a backup where one is due, and then to
 * the slot's description in SGHEADER.DAT; the failure tests block one step with a folder and check
 * what the earlier and later steps left on disk. Small saves that differ in one mark byte show
 * which write a file came from, and the presence of VMGATE.DAT decides whether an old file gets
 * backed up.
 */
#include "tqdata/src/slots.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/save_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"
#include "tqdata/src/save_entries.hpp"

namespace {

namespace fs = std::filesystem;
using support::bytes_of;
using support::TempDir;
using support::write_file;

// A file that can't be read comes back as empty bytes, so comparing with non-empty content also
// proves that the file exists.
Bytes read(const fs::path& path) {
  auto data = gamedata::read_file(path);
  return data ? std::move(*data) : Bytes{};
}

// The mark changes the content, so saves with different marks give different files. Without
// VMGATE.DAT the save counts as one the writer did not make, which is what triggers a backup.
SaveFile small_save(std::uint8_t mark, bool with_vmgate) {
  SaveFile s;
  save::insert(s, "NONFIXED.DAT", Bytes(100, mark));
  save::insert(s, "FLAG.DAT", Bytes{mark, 0, 1});
  if (with_vmgate) save::write_vmgate(s, {{"version", "2"}, {"clock", "0"}, {"map", "1"}});
  return s;
}

Bytes file_of(const SaveFile& s) { return *save::write(s); }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing. Capitals
  // sort ahead of small letters, which puts SGHEADER.DAT before tqsave.005.
  std::sort(names.begin(), names.end());
  return names;
}

std::string record(const Bytes& header, std::size_t slot) {
  // Records lie back to back from the start of the file, so with 104-byte records slot 2 covers
  // bytes 208 to 311. The header must reach the end of the wanted record, as nothing here checks
  // it.
  const auto start = header.begin() + static_cast<std::ptrdiff_t>(slot * save::kHeaderRecord);
  return std::string(start, start + save::kHeaderRecord);
}

TEST(SlotFiles, NamesHaveAtLeastThreeDigits) {
  EXPECT_EQ(save::slot_file_name(5), "TQSAVE.005");
  EXPECT_EQ(save::slot_file_name(1234), "TQSAVE.1234");
  EXPECT_EQ(save::slot_file_name(0), "TQSAVE.000");
}

TEST(WriteSlot, WritesTheSlotAndReadsItBackThroughOpenSlot) {
  TempDir dir;
  const SaveFile s = support::full_size_save(3);
  auto path = save::write_slot(dir.path(), 5, "Five", s);
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_EQ(*path, dir / "SAVEGAME/TQSAVE.005");
  auto back = save::open_slot(dir.path(), 5);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, s);
  // The exact folder listing catches leftovers that reading the slot back would miss.
  EXPECT_EQ(names_in(dir / "SAVEGAME"), (std::vector<std::string>{"SGHEADER.DAT", "TQSAVE.005"}))
      << "no temporary file is left behind";
}

TEST(WriteSlot, ReplacesTheSlotFileFoundWithoutRegardToCase) {
  TempDir dir;
  // Both the folder and the file are in small letters; the write must reuse them and not create a
  // second SAVEGAME or TQSAVE.005 beside them on a case-sensitive file system.
  write_file(dir / "savegame/tqsave.005", file_of(small_save(1, true)));
  auto path = save::write_slot(dir.path(), 5, "", small_save(2, true));
  ASSERT_TRUE(path) << path.error().to_string();
  EXPECT_EQ(*path, dir / "savegame/tqsave.005");
  EXPECT_EQ(read(*path), file_of(small_save(2, true)));
  EXPECT_EQ(names_in(dir / "savegame"), (std::vector<std::string>{"SGHEADER.DAT", "tqsave.005"}));
  // A slot with no file yet gets the standard capitals, but still inside the folder spelled as
  // found.
  EXPECT_EQ(save::write_slot(dir.path(), 1234, "", small_save(3, true)).value(),
            dir / "savegame/TQSAVE.1234");
}

// A caller that binds a file of its own to the bytes learns the slot's path
// first and writes the bytes it made: the slot gets exactly those.
TEST(WriteSlot, ThePathAheadOfTheWriteIsTheOneTheBytesGoTo) {
  TempDir dir;
  auto fresh = save::slot_path(dir.path(), 7);
  ASSERT_TRUE(fresh) << fresh.error().to_string();
  EXPECT_EQ(*fresh, dir / "SAVEGAME/TQSAVE.007");
  // Asking for the path already creates the save folder, so a caller can put a file of its own
  // there before the slot is written.
  EXPECT_TRUE(fs::is_directory(dir / "SAVEGAME"));
  write_file(dir / "SAVEGAME/tqsave.008", file_of(small_save(1, true)));
  auto found = save::slot_path(dir.path(), 8);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, dir / "SAVEGAME/tqsave.008");
  const Bytes bytes = file_of(small_save(2, true));
  auto written = save::write_slot(dir.path(), 8, "eight", ByteView(bytes));
  ASSERT_TRUE(written) << written.error().to_string();
  EXPECT_EQ(*written, *found);
  EXPECT_EQ(read(*found), bytes);
  // The overload that takes finished bytes refuses slot 0 just as the one that takes a SaveFile
  // does.
  EXPECT_FALSE(save::write_slot(dir.path(), 0, "", ByteView(bytes)));
}

TEST(WriteSlot, RefusesSlotZeroAndTouchesNothing) {
  TempDir dir;
  auto written = save::write_slot(dir.path(), 0, "x", small_save(1, true));
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().is_bad());
  EXPECT_EQ(written.error().message,
            "slot 0 is the new game the original ships with; pick another");
  // The refusal comes before the folder is created, unlike the failures further on in the write.
  EXPECT_FALSE(fs::exists(dir / "SAVEGAME"));
}

// A file counts as the writer's own only if it parses as a save and holds VMGATE.DAT. Anything
// else, even bytes that are no save, is copied to .bak before it is replaced.
TEST(WriteSlot, BacksUpAFileItDidNotWriteOnce) {
  struct Case {
    const char* name;
    Bytes old;
    bool backed_up;
  };
  const Case cases[] = {
      {"original save without VMGATE.DAT", file_of(small_save(1, false)), true},
      {"file that is no save", bytes_of("not a save at all"), true},
      {"truncated save", Bytes(30, 0), true},
      {"engine save with VMGATE.DAT", file_of(small_save(1, true)), false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir / "SAVEGAME/TQSAVE.003", c.old);
    ASSERT_TRUE(save::write_slot(dir.path(), 3, "", small_save(2, true))) << c.name;
    EXPECT_EQ(fs::exists(dir / "SAVEGAME/TQSAVE.003.bak"), c.backed_up) << c.name;
    if (!c.backed_up) continue;
    EXPECT_EQ(read(dir / "SAVEGAME/TQSAVE.003.bak"), c.old) << c.name;
    // Another save without VMGATE.DAT takes the slot, so a backup would be due again; the existing
    // .bak must win, or the oldest file would be lost.
    write_file(dir / "SAVEGAME/TQSAVE.003", file_of(small_save(9, false)));
    ASSERT_TRUE(save::write_slot(dir.path(), 3, "", small_save(4, true))) << c.name;
    EXPECT_EQ(read(dir / "SAVEGAME/TQSAVE.003.bak"), c.old) << c.name << ": the first backup stays";
  }
}

TEST(WriteSlot, StoresTheDescriptionInItsHeaderRecord) {
  TempDir dir;
  write_file(dir / "SAVEGAME/SGHEADER.DAT", Bytes(100, 'h'));
  ASSERT_TRUE(save::write_slot(dir.path(), 2, std::string(200, 'd'), small_save(1, true)));
  Bytes header = read(dir / "SAVEGAME/SGHEADER.DAT");
  // The 100-byte header grows to 12 records of 104 bytes, 1248 in all, and its old bytes stay in
  // front.
  ASSERT_EQ(header.size(), 1248u);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 100), Bytes(100, 'h'));
  // A record keeps at most 103 characters, so the last byte is still a terminating zero after the
  // 200-character description is cut.
  EXPECT_EQ(record(header, 2), std::string(103, 'd') + '\0');

  ASSERT_TRUE(save::write_slot(dir.path(), 2, "Caf\xC3\xA9 \xE2\x82\xAC", small_save(1, true)));
  header = read(dir / "SAVEGAME/SGHEADER.DAT");
  // The two UTF-8 bytes of the accented e become the single byte 0x82, and the euro sign, which
  // has no counterpart, becomes one question mark. That is 6 bytes, and 98 zeros fill the record
  // to 104, wiping the longer text stored before.
  EXPECT_EQ(record(header, 2), std::string("Caf\x82 ?") + std::string(98, '\0'));

  ASSERT_TRUE(save::write_slot(dir.path(), 12, "twelve", small_save(1, true)));
  // Records 0 to 11 fill the header, so slot 12 would start at byte 1248, its very end. The save
  // is still written and the call succeeds; just the description is dropped.
  EXPECT_EQ(read(dir / "SAVEGAME/SGHEADER.DAT"), header) << "slot 12 has no record";
}

TEST(WriteSlot, ReplacesFilesWholeInsteadOfWritingIntoThem) {
  // A second name for each old file shows whether the file was rewritten in
  // place (both names change) or replaced (the old one stays as it was).
  TempDir dir;
  const Bytes old_save = file_of(small_save(1, true));
  write_file(dir / "SAVEGAME/TQSAVE.004", old_save);
  write_file(dir / "SAVEGAME/SGHEADER.DAT", Bytes(1248, 'h'));
  // The links must be made before the write, since afterwards the slot's name leads to the new
  // file.
  fs::create_hard_link(dir / "SAVEGAME/TQSAVE.004", dir / "old-save");
  fs::create_hard_link(dir / "SAVEGAME/SGHEADER.DAT", dir / "old-header");
  ASSERT_TRUE(save::write_slot(dir.path(), 4, "four", small_save(2, true)));
  EXPECT_EQ(read(dir / "old-save"), old_save);
  EXPECT_EQ(read(dir / "old-header"), Bytes(1248, 'h'));
  EXPECT_EQ(read(dir / "SAVEGAME/TQSAVE.004"), file_of(small_save(2, true)));
}

TEST(WriteSlot, FailuresLeaveTheOldSlotIntact) {
  struct Case {
    const char* name;
    const char* blocker;  // a folder where the writer needs a file
  };
  const Case cases[] = {
      {"temporary file cannot be created", "SAVEGAME/TQSAVE.006.tmp"},
      {"backup cannot be created", "SAVEGAME/TQSAVE.006.bak.tmp"},
      {"slot path is a folder", "SAVEGAME/TQSAVE.006/x"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Bytes old = file_of(small_save(1, false));
    // In this case the slot's name has to be free, because the folder created below takes its
    // place.
    if (std::string_view(c.name) != "slot path is a folder")
      write_file(dir / "SAVEGAME/TQSAVE.006", old);
    fs::create_directories(dir / c.blocker);
    auto written = save::write_slot(dir.path(), 6, "six", small_save(2, true));
    ASSERT_FALSE(written) << c.name;
    // A blocked path is reported as an I/O failure, not as bad data.
    EXPECT_FALSE(written.error().is_bad()) << c.name << ": " << written.error().to_string();
    if (std::string_view(c.name) != "slot path is a folder") {
      EXPECT_EQ(read(dir / "SAVEGAME/TQSAVE.006"), old) << c.name;
    }
    // No header appears, because descriptions are touched only after the slot file is in place.
    EXPECT_FALSE(fs::exists(dir / "SAVEGAME/SGHEADER.DAT")) << c.name;
  }
}

TEST(WriteSlot, TemporaryFilesArePerSlot) {
  TempDir dir;
  // The temporary name carries the slot number, so this folder blocks slot 7 alone.
  fs::create_directories(dir / "SAVEGAME/TQSAVE.007.tmp");
  EXPECT_FALSE(save::write_slot(dir.path(), 7, "", small_save(1, true)));
  ASSERT_TRUE(save::write_slot(dir.path(), 8, "", small_save(1, true)))
      << "another slot's temporary file is not in the way";
}

TEST(WriteSlot, HeaderFailureKeepsTheNewSaveAndTheOldDescriptions) {
  TempDir dir;
  write_file(dir / "SAVEGAME/SGHEADER.DAT", Bytes(1248, 0));
  fs::create_directories(dir / "SAVEGAME/SGHEADER.DAT.tmp");
  auto written = save::write_slot(dir.path(), 1, "one", small_save(2, true));
  ASSERT_FALSE(written);
  // The slot file is replaced before the header is tried, and a header failure does not undo it. A
  // failed result therefore does not mean that the old save is still there.
  EXPECT_EQ(read(dir / "SAVEGAME/TQSAVE.001"), file_of(small_save(2, true)));
  EXPECT_EQ(read(dir / "SAVEGAME/SGHEADER.DAT"), Bytes(1248, 0));
}

TEST(WriteSlot, SaveGameThatIsAFileIsAnIoError) {
  TempDir dir;
  write_file(dir / "SAVEGAME", bytes_of("file"));
  auto written = save::write_slot(dir.path(), 1, "", small_save(1, true));
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().is_bad());
  EXPECT_EQ(read(dir / "SAVEGAME"), bytes_of("file"));
}

TEST(OpenSlot, NamesTheSlotAndItsFileBeforeTheLookupAndParseErrors) {
  TempDir dir;
  auto missing = save::open_slot(dir.path(), 1);
  ASSERT_FALSE(missing);
  // With no folder to search, the message falls back on the standard spelling of the path; once
  // the file is found, as below, it shows the spelling on disk.
  EXPECT_EQ(missing.error().message, "save slot 1 (" + (dir / "SAVEGAME/TQSAVE.001").string() +
                                         "): missing SAVEGAME in " + dir.path().string());

  write_file(dir / "SaveGame/TqSave.001", bytes_of("Talvex Q SaveGame File."));
  auto bad = save::open_slot(dir.path(), 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "save slot 1 (" + (dir / "SaveGame/TqSave.001").string() +
                                     "): save file: not a Talvex Q save");
}

TEST(ListSlots, AcceptsOnlyTqsaveWithADecimalNumber) {
  TempDir dir;
  for (const char* name :
       {"TQSAVE.001", "tqsave.2", "TQSAVE.+7", "TQSAVE.4294967295", "TQSAVE.001.BAK", "TQSAVE.TMP",
        "TQSAVE.", "TQSAVE.+", "TQSAVE.4294967296", "TQSAVE.-1", "SGHEADER.DAT", "TQSAVE.005.tmp",
        "XTQSAVE.3"}) {
    write_file(dir / "SAVEGAME" / name, bytes_of("x"));
  }
  std::vector<std::uint32_t> numbers;
  for (const auto& slot : save::list_slots(dir.path())) numbers.push_back(slot.number);
  // The number may have a plus sign or few digits, but must fill the rest of the name, which keeps
  // .BAK and .tmp files out. 4294967295 is the largest 32-bit value; one more is rejected and does
  // not wrap to 0. The result is in ascending order.
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 7, 4294967295u}));
}

TEST(ListSlots, DescriptionsComeFromTheHeaderRecords) {
  TempDir dir;
  for (const char* name : {"TQSAVE.000", "TQSAVE.3", "TQSAVE.003", "TQSAVE.011", "TQSAVE.012"}) {
    write_file(dir / "SAVEGAME" / name, bytes_of("x"));
  }
  // Slot 0 has a fixed description that needs no header. TQSAVE.3 and TQSAVE.003 name the same
  // number, and both stay in the list.
  EXPECT_EQ(save::list_slots(dir.path()),
            (std::vector<SaveSlot>{{0, "new game"}, {3, ""}, {3, ""}, {11, ""}, {12, ""}}))
      << "no header file";

  Bytes header(12 * 104, 0);
  std::fill_n(header.begin() + 3 * 104, 5, std::uint8_t{0x82});
  // Record 11 is filled to its last byte with no zero to end it, so reading must stop at 104
  // characters.
  std::fill_n(header.begin() + 11 * 104, 104, std::uint8_t{'z'});
  write_file(dir / "SAVEGAME/sgheader.dat", header);
  const std::string e_acute = "\xC3\xA9";
  // Each 0x82 byte turns back into the two-byte UTF-8 accented e, and the zero after the fifth one
  // ends the text. Slot 12 lies past the 12 records and gets an empty description.
  EXPECT_EQ(save::list_slots(dir.path()),
            (std::vector<SaveSlot>{{0, "new game"},
                                   {3, e_acute + e_acute + e_acute + e_acute + e_acute},
                                   {3, e_acute + e_acute + e_acute + e_acute + e_acute},
                                   {11, std::string(104, 'z')},
                                   {12, ""}}));
}

TEST(ListSlots, MissingFolderGivesAnEmptyList) {
  TempDir dir;
  EXPECT_TRUE(save::list_slots(dir.path()).empty());
  // A data folder that does not exist gives the same empty list as one without a SAVEGAME folder;
  // neither is an error.
  EXPECT_TRUE(save::list_slots(dir / "nowhere").empty());
}

}  // namespace
