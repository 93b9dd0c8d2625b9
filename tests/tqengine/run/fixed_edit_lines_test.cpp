/*
 * Checks the text lines that carry changes to a map's fixed items: records gone, items lying
 * elsewhere and loose items. Edits are written to text and read back line by line, and must come
 * out equal; a refused line must change nothing. Further tests hold the edits to a limit per map
 * and to a limit on their text. The last ones pass whole side files to a running game, where the
 * save's hash must match before the current map's edits are applied and the others kept pending.
 */
#include "tqengine/src/run/fixed_edit_lines.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/fixture_game.hpp"
#include "tests/support/fixture_shapes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tqengine/run/saved_games.hpp"
#include "tqdata/src/text.hpp"
#include "tqengine/src/run/side_file.hpp"
#include "tqengine/src/run/start.hpp"

namespace {

namespace art = support::fixture_shape;

// Fields not set here keep their defaults, which the writer puts out as six zeros after the shape.
StoredItem record(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t s) {
  StoredItem r;
  r.x = x;
  r.y = y;
  r.z = z;
  r.shape = s;
  return r;
}

// Reads every line of the text; false when any line does not read.
bool read_all(FixedEdits& f, std::string_view text) {
  bool all = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    // The read stands left of the &&, so lines after a refused one are still read.
    all = game::fixed_edit_lines::read(f, text::words(text.substr(0, end))) && all;
    // Without a final newline end + 1 would pass the end of the text, and remove_prefix must not
    // take more than is there.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return all;
}

TEST(FixedEditLines, ReadBackToTheEditsTheyWereWrittenFrom) {
  FixedEdits f;
  // Each field stands at an end of its range, so a field written or read too narrow, or with the
  // wrong sign, breaks the comparison at the end.
  StoredItem far = record(std::numeric_limits<std::int32_t>::min(), -1,
                          std::numeric_limits<std::int32_t>::max(), 0xFFFF);
  far.frame = std::numeric_limits<std::uint32_t>::max();
  far.flags = 0xFFFF;
  far.quality = 0xFFFF;
  far.npc_array = 0xFF;
  far.map_array = 0xFF;
  far.link = 0xFFFF;
  f.pending[0].gone = {record(1, 2, 3, 4), far};
  // 32 bytes of contents become 64 hex digits; the item without contents must also come back as
  // such.
  f.pending[0xFFFF].lying = {{record(300, 200, 8, 6), Bytes(32, 0xAB)}, {far, Bytes{}}};
  f.pending[7].gone = {record(0, 0, 0, 0)};
  f.pending[7].loose = {{record(-5, 9, 1, 16), Bytes(16, 0x01)}, {far, Bytes{}}};
  std::string text;
  game::fixed_edit_lines::write(f, text);
  EXPECT_TRUE(text.starts_with("fixed 0 gone 1 2 3 4 0 0 0 0 0 0\n")) << text;
  std::string ab;
  for (int i = 0; i < 32; ++i) ab += "ab";
  EXPECT_NE(text.find("fixed 65535 lies 300 200 8 6 0 0 0 0 0 0 " + ab + "\n"), std::string::npos)
      << text;
  std::string ones;
  for (int i = 0; i < 16; ++i) ones += "01";
  // A map's loose items follow its gone records and lying items.
  EXPECT_NE(text.find("fixed 7 gone 0 0 0 0 0 0 0 0 0 0\nfixed 7 loose -5 9 1 16 0 0 0 0 0 0 " +
                      ones + "\n"),
            std::string::npos)
      << text;
  FixedEdits back;
  EXPECT_TRUE(read_all(back, text));
  EXPECT_EQ(back, f);
}

TEST(FixedEditLines, ALineThatDoesNotReadLeavesTheEditsAlone) {
  // The ten fields in the order written: x, y, z, shape, frame and flags come first, and the link
  // is last.
  const std::string record10 = "1 2 3 4 5 6 7 8 9 10";
  const std::string contents = std::string(32, '0');
  const char* const cases[] = {
      "fixed",
      "fixed 1",
      "fixed 1 gone",
      "fixed 1 gone 1 2 3 4 5 6 7 8 9",              // a field short
      "fixed 1 gone 1 2 3 4 5 6 7 8 9 10 11",        // a field too many
      "fixed 1 went 1 2 3 4 5 6 7 8 9 10",           // no such kind
      "fixed 65536 gone 1 2 3 4 5 6 7 8 9 10",       // map past 16 bits
      "fixed -1 gone 1 2 3 4 5 6 7 8 9 10",          // map below 0
      "fixed 1 gone 2147483648 2 3 4 5 6 7 8 9 10",  // x past 32 bits
      "fixed 1 gone 1 2 3 65536 5 6 7 8 9 10",       // shape past 16 bits
      "fixed 1 gone 1 2 3 4 4294967296 6 7 8 9 10",  // frame past 32 bits
      "fixed 1 gone 1 2 3 4 5 -6 7 8 9 10",          // flags below 0
      "fixed 1 gone 1 2 3 4 5 6 7 256 9 10",         // an extra byte past 8 bits
      "fixed 1 gone 1 2 3 4 5 6 7 8 9 65536",        // link past 16 bits
      "fixed 1 gone +1 2 3 4 5 6 7 8 9 10",          // a sign the writer never puts
      "fixed 1 gone 1 2 3 4 x 6 7 8 9 10",
      "fixed 1 gone 1 2 3 4 5 6 7 8 9 1e1",
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10",                                   // no contents word
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10 0",                                 // contents cut short
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10 0000000000000000000000000000000",   // 31 digits
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10 000000000000000000000000000000g0",  // not hex
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10 000000000000000000000000000000AB",  // upper case
      "fixed 1 lies 1 2 3 4 5 6 7 8 9 10 -- ",
      "fixed 1 loose 1 2 3 4 5 6 7 8 9 10",    // no contents word
      "fixed 1 loose 1 2 3 4 5 6 7 8 9 10 0",  // contents cut short
  };
  for (const char* line : cases) {
    FixedEdits f;
    // An edit of another map is there beforehand, so a refused line that cleared or altered it
    // would show.
    f.pending[2].gone = {record(5, 5, 0, 1)};
    const FixedEdits before = f;
    EXPECT_FALSE(game::fixed_edit_lines::read(f, text::words(line))) << line;
    EXPECT_EQ(f, before) << line;
  }
  // The fields that read, for contrast.
  FixedEdits f;
  EXPECT_TRUE(game::fixed_edit_lines::read(f, text::words("fixed 1 gone " + record10)));
  EXPECT_TRUE(game::fixed_edit_lines::read(f, text::words("fixed 1 lies " + record10 + " -")));
  EXPECT_TRUE(
      game::fixed_edit_lines::read(f, text::words("fixed 1 lies " + record10 + " " + contents)));
  EXPECT_EQ(f.pending[1].gone.size(), 1u);
  EXPECT_TRUE(game::fixed_edit_lines::read(f, text::words("fixed 1 loose " + record10 + " -")));
  // Two lines, one with \"-\" for no contents and one with 32 digits, or 16 bytes. The loose line
  // read just before went to its own list.
  EXPECT_EQ(f.pending[1].lying.size(), 2u);
  EXPECT_EQ(f.pending[1].loose.size(), 1u);
}

TEST(FixedEditLines, AMapHoldsNoMoreEditsThanItCanHoldItems) {
  FixedEdits f;
  // The lists are filled directly, so every kind of line meets a map that is already full.
  f.pending[4].gone.assign(map::kMaxMapItems, record(1, 1, 0, 1));
  f.pending[4].lying.assign(map::kMaxMapItems, MapItem{record(1, 1, 0, 1), {}});
  f.pending[4].loose.assign(map::kMaxMapItems, MapItem{record(1, 1, 0, 1), {}});
  const FixedEdits full = f;
  EXPECT_FALSE(game::fixed_edit_lines::read(f, text::words("fixed 4 gone 1 1 0 1 0 0 0 0 0 0")));
  EXPECT_FALSE(game::fixed_edit_lines::read(f, text::words("fixed 4 lies 1 1 0 1 0 0 0 0 0 0 -")));
  EXPECT_FALSE(game::fixed_edit_lines::read(f, text::words("fixed 4 loose 1 1 0 1 0 0 0 0 0 0 -")));
  EXPECT_EQ(f, full);
  // Map 5 has no edits yet, so it still takes a line while map 4 is full.
  EXPECT_TRUE(game::fixed_edit_lines::read(f, text::words("fixed 5 gone 1 1 0 1 0 0 0 0 0 0")));
}

TEST(FixedEditLines, FitWhileTheirTextStaysUnderItsShareOfTheSideFile) {
  FixedEdits f;
  // 1024 bytes make 2048 hex digits, and the fields before them take the line a little past 2 KiB.
  const MapItem full{record(1, 1, 0, 1), Bytes(16 * 64, 0x11)};  // a line of ~2 KiB
  EXPECT_TRUE(game::fixed_edit_lines::fit(f));
  f.pending[1].lying.assign(game::fixed_edit_lines::kMaxBytes / 4096, full);
  EXPECT_TRUE(game::fixed_edit_lines::fit(f));
  // Map 1's lines take about half of kMaxBytes. Map 2 brings as many again and one more, so only
  // the sum over both maps passes the limit.
  f.pending[2].lying.assign(game::fixed_edit_lines::kMaxBytes / 4096 + 1, full);
  EXPECT_FALSE(game::fixed_edit_lines::fit(f));
  static_assert(game::fixed_edit_lines::kMaxBytes < game::kMaxSideFileBytes);
}

// Any value would serve, since the tests give it both in the text and as the hash expected.
constexpr std::uint64_t kFixedEditLinesHash = 0x0123456789abcdefULL;

// The hash is padded to 16 digits, so the constant above is written 0123456789abcdef, with its
// leading zero.
std::string head(std::uint64_t hash) { return fmt::format("veltmoorgate 1\nsave {:016x}\n", hash); }

class FixedEditsInSideFile : public savetest::NewGameOfSuite {
 protected:
  // Removed items stay in the World's list with their flag set, so they must be passed over. Only
  // the current map's World is counted.
  std::size_t torches() const {
    std::size_t n = 0;
    for (const Item& it : g->world.items()) n += !it.removed && it.stored.shape == art::kTorch;
    return n;
  }

  // The fixture's torch on map 0, in a block its object cache leaves out.
  static constexpr const char* kTorchGone = "fixed 0 gone 320 320 8 12 0 0 0 0 0 0\n";
  static constexpr const char* kElsewhere = "fixed 3 gone 300 200 0 18 0 0 0 0 0 0\n";
};

TEST_F(FixedEditsInSideFile, TheCurrentMapsEditsApplyAtOnceTheOthersWait) {
  ASSERT_EQ(torches(), 1u);
  EXPECT_TRUE(game::read_side_file(*g, head(kFixedEditLinesHash) + kTorchGone + kElsewhere,
                                   kFixedEditLinesHash));
  EXPECT_EQ(torches(), 0u);
  // Map 0's edit has been used up and no longer waits; only that of map 3 is left.
  ASSERT_EQ(g->fixed_edits.pending.size(), 1u);
  EXPECT_EQ(g->fixed_edits.pending.begin()->first, 3);
}

TEST_F(FixedEditsInSideFile, ASideFileOfAnotherSaveAppliesNone) {
  // The lines are the same as in the test above and only the hash differs, by one, so the refusal
  // rests on the hash alone.
  EXPECT_FALSE(game::read_side_file(*g, head(kFixedEditLinesHash + 1) + kTorchGone + kElsewhere,
                                    kFixedEditLinesHash));
  EXPECT_EQ(torches(), 1u);
  EXPECT_TRUE(g->fixed_edits.pending.empty());
}

}  // namespace
