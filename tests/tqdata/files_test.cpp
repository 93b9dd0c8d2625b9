/*
 * Checks that a file is replaced only once its new contents are complete. The bytes go to a
 * temporary file beside the target, and the commit puts that file in place; files::replace does it
 * all in one call, while PendingFile splits it into open, write, patch and commit. After a
 * failure, or when a PendingFile is dropped without a commit, the target must be as it was and the
 * temporary file gone.
 */
#include "tqdata/src/files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

#include "tests/support/file_limit.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;

// A file that cannot be read comes back empty, so comparing with a non-empty list also fails when
// the file is missing.
Bytes read(const fs::path& path) {
  auto data = gamedata::read_file(path);
  return data ? *data : Bytes{};
}

TEST(Replace, PutsTheBytesInPlaceAndLeavesNoTemporaryFile) {
  TempDir dir;
  support::write_file(dir / "a.bin", std::string_view("old contents"));
  ASSERT_TRUE(files::replace(dir / "a.bin", Bytes{1, 2, 3}));
  EXPECT_EQ(read(dir / "a.bin"), (Bytes{1, 2, 3}));
  EXPECT_FALSE(fs::exists(dir / "a.bin.tmp"));
}

TEST(Replace, AFailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
  TempDir dir;
  support::write_file(dir / "a.bin", std::string_view("old"));
  {
    // Writing 100 bytes under a limit of 10 fails part way. The limit exists only in this block,
    // so the checks after it run without one.
    const support::FileSizeLimit full_disk(10);
    const auto replaced = files::replace(dir / "a.bin", Bytes(100, 7));
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().kind, DataError::Kind::Io);
  }
  EXPECT_EQ(read(dir / "a.bin"), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(fs::exists(dir / "a.bin.tmp"));
}

TEST(Replace, NeverWritesThroughALinkStandingAtTheTemporaryName) {
  TempDir dir;
  support::write_file(dir / "victim.txt", std::string_view("precious"));
  // Opening the temporary name in the ordinary way would follow this link and overwrite
  // victim.txt. Renaming the link into place would be wrong too, as x.png would then be a link;
  // the checks below cover both.
  fs::create_symlink(dir / "victim.txt", dir / "x.png.tmp");
  ASSERT_TRUE(files::replace(dir / "x.png", Bytes{1, 2, 3}));
  EXPECT_EQ(read(dir / "victim.txt"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  EXPECT_FALSE(fs::is_symlink(dir / "x.png"));
  EXPECT_EQ(read(dir / "x.png"), (Bytes{1, 2, 3}));
  // symlink_status looks at the name itself instead of following a link that might still stand
  // there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "x.png.tmp")));
}

TEST(Replace, ClearsTheStubOfAKilledWriteOfTheSameTarget) {
  TempDir dir;
  // The stub is longer than the new contents, so bytes left over from it would show in the result.
  support::write_file(dir / "song.wav.tmp", std::string(4096, 'x'));
  // No writer holds it, and it was not made a moment ago.
  fs::last_write_time(dir / "song.wav.tmp",
                      fs::file_time_type::clock::now() - std::chrono::minutes(5));
  ASSERT_TRUE(files::replace(dir / "song.wav", Bytes{9}));
  EXPECT_EQ(read(dir / "song.wav"), (Bytes{9}));
  EXPECT_FALSE(fs::exists(dir / "song.wav.tmp"));
}

// Two writers of one target at once, as two programs saving into one
// folder: each writes under a name of its own, and both land.
TEST(PendingFile, TwoWritersOfOneTargetEachKeepTheirOwnTemporaryFile) {
  TempDir dir;
  auto first = files::PendingFile::open(dir / "SGHEADER.DAT");
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->write(Bytes{1, 1}));
  auto second = files::PendingFile::open(dir / "SGHEADER.DAT");
  ASSERT_TRUE(second) << second.error().message;
  ASSERT_TRUE(second->write(Bytes{2, 2}));
  // The commits run in the reverse order of the opens. Each one replaces the whole target, so the
  // last to commit wins, here the first writer with 1, 1.
  ASSERT_TRUE(second->commit());
  EXPECT_EQ(read(dir / "SGHEADER.DAT"), (Bytes{2, 2}));
  const auto landed = first->commit();
  ASSERT_TRUE(landed) << landed.error().message;
  EXPECT_EQ(read(dir / "SGHEADER.DAT"), (Bytes{1, 1}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST(PendingFile, TakesItsBytesInPiecesWithAPatchedHeader) {
  TempDir dir;
  auto file = files::PendingFile::open(dir / "b.bin");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(Bytes{0, 0}));
  ASSERT_TRUE(file->write(Bytes{5, 6, 7}));
  EXPECT_FALSE(fs::exists(dir / "b.bin")) << "in place before the commit";
  // The patch overwrites the two placeholder bytes at offset 0 and leaves the length alone: 0 0 5
  // 6 7 becomes 3 4 5 6 7. This suits headers whose values are known only after the body is
  // written.
  ASSERT_TRUE(file->patch(0, Bytes{3, 4}));
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(read(dir / "b.bin"), (Bytes{3, 4, 5, 6, 7}));
  EXPECT_FALSE(fs::exists(dir / "b.bin.tmp"));
}

TEST(PendingFile, DroppedUncommittedLeavesTheTargetAsItWas) {
  TempDir dir;
  support::write_file(dir / "c.bin", std::string_view("old"));
  {
    auto file = files::PendingFile::open(dir / "c.bin");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(Bytes{1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(read(dir / "c.bin"), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(fs::exists(dir / "c.bin.tmp"));
}

TEST(PendingFile, RefusesAPatchPastWhatWasWritten) {
  TempDir dir;
  auto file = files::PendingFile::open(dir / "d.bin");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(Bytes{1, 2}));
  // Two bytes from offset 1 would end at 3, but only 2 were written. The refusal also ends the
  // pending file: its temporary file is removed at once and a later commit fails, so no half-made
  // target can appear.
  EXPECT_FALSE(file->patch(1, Bytes{9, 9}));
  EXPECT_FALSE(fs::exists(dir / "d.bin.tmp"));
  EXPECT_FALSE(file->commit());
  EXPECT_FALSE(fs::exists(dir / "d.bin"));
}

}  // namespace
