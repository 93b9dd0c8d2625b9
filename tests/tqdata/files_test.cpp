#include "tqdata/src/files.hpp"

#include <gtest/gtest.h>

#include "tests/support/file_limit.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

namespace fs = std::filesystem;
using support::TempDir;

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
  fs::create_symlink(dir / "victim.txt", dir / "x.png.tmp");
  ASSERT_TRUE(files::replace(dir / "x.png", Bytes{1, 2, 3}));
  EXPECT_EQ(read(dir / "victim.txt"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  EXPECT_FALSE(fs::is_symlink(dir / "x.png"));
  EXPECT_EQ(read(dir / "x.png"), (Bytes{1, 2, 3}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "x.png.tmp")));
}

TEST(Replace, ClearsTheStubOfAKilledWriteOfTheSameTarget) {
  TempDir dir;
  support::write_file(dir / "song.wav.tmp", std::string(4096, 'x'));
  ASSERT_TRUE(files::replace(dir / "song.wav", Bytes{9}));
  EXPECT_EQ(read(dir / "song.wav"), (Bytes{9}));
  EXPECT_FALSE(fs::exists(dir / "song.wav.tmp"));
}

TEST(PendingFile, TakesItsBytesInPiecesWithAPatchedHeader) {
  TempDir dir;
  auto file = files::PendingFile::open(dir / "b.bin");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(Bytes{0, 0}));
  ASSERT_TRUE(file->write(Bytes{5, 6, 7}));
  EXPECT_FALSE(fs::exists(dir / "b.bin")) << "in place before the commit";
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
  EXPECT_FALSE(file->patch(1, Bytes{9, 9}));
  EXPECT_FALSE(fs::exists(dir / "d.bin.tmp"));
  EXPECT_FALSE(file->commit());
  EXPECT_FALSE(fs::exists(dir / "d.bin"));
}

}  // namespace
