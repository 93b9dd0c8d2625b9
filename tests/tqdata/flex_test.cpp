/*
 * Checks parsing and writing of flex archives: a 128-byte header with the entry count at 0x54, a
 * table of 8-byte rows holding offset and size, then the data. parse rejects a file only when the
 * header or the table does not fit; a row that points outside the file merely makes its entry
 * absent. write lays out the same format from optional views, and the FlexWriter helper supplies
 * archives for the round trip. Entries are views into the parsed archive, which has to outlive
 * them.
 */
#include "tqdata/src/flex.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"

namespace {

using support::raw_flex;

// EXPECT_EQ is a macro and would split a bare brace list at its commas; the parentheses of this
// call keep the list together.
Bytes bytes_of(std::initializer_list<std::uint8_t> list) { return Bytes(list); }

TEST(Flex, ParsesEmptyArchiveOfExactly128Bytes) {
  auto archive = flex::parse(raw_flex(0, {}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->count(), 0u);
  EXPECT_EQ(flex::header(*archive).size(), 128u);
}

TEST(Flex, RejectsMalformedFiles) {
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  Bytes short_file(127, 0);
  // In 32 bits the table end for this count, 0xFFFFFFFF * 8 + 128, would wrap to 120 and seem to
  // fit in the file, so the sum needs a wider type.
  Bytes huge_count = raw_flex(0xFFFFFFFFu, {});
  const Case cases[] = {
      {"127 bytes", short_file, "flex too short"},
      {"empty", Bytes{}, "flex too short"},
      {"count 1 in 128 bytes", raw_flex(1, {}), "flex index overruns file"},
      {"count 2 with one row", raw_flex(2, {{0, 0}}), "flex index overruns file"},
      {"count near 2^32", huge_count, "flex index overruns file"},
  };
  for (const auto& c : cases) {
    auto archive = flex::parse(c.file);
    ASSERT_FALSE(archive) << c.name;
    EXPECT_TRUE(archive.error().is_bad()) << c.name;
    EXPECT_EQ(archive.error().message, c.message) << c.name;
    EXPECT_EQ(archive.error().to_string(), std::string("bad data: ") + c.message) << c.name;
  }
}

TEST(Flex, SingleRowFitsIn136Bytes) {
  // One row ends at 128 + 8 = 136, exactly the file size. Its offset and size are zero, so the
  // entry counts but is absent.
  auto archive = flex::parse(raw_flex(1, {{0, 0}}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->count(), 1u);
  EXPECT_FALSE(flex::entry(*archive, 0));
}

TEST(Flex, EntriesOutsideTheFileAreAbsent) {
  // Table of 5 rows ends at 168; 10 data bytes follow, so the file is 178 long.
  const Bytes tail = bytes_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Row 2 ends at 170 + 9 = 179, one past the file, while row 3 ends at 168 + 10 = 178 and is
  // kept. Row 4 would wrap in 32 bits to 0x10, which looks like a place inside the file.
  const Bytes file =
      raw_flex(5, {{0, 5}, {200, 0}, {170, 9}, {168, 10}, {0xFFFFFFF0u, 0x20}}, tail);
  auto archive = flex::parse(file);
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->count(), 5u);
  EXPECT_FALSE(flex::entry(*archive, 0)) << "offset 0";
  EXPECT_FALSE(flex::entry(*archive, 1)) << "size 0";
  EXPECT_FALSE(flex::entry(*archive, 2)) << "one byte past the end";
  auto whole = flex::entry(*archive, 3);
  ASSERT_TRUE(whole) << "ends exactly at the end";
  EXPECT_EQ(Bytes(whole->begin(), whole->end()), tail);
  EXPECT_FALSE(flex::entry(*archive, 4)) << "offset + size past 2^32";
  EXPECT_FALSE(flex::entry(*archive, 5)) << "number equal to the count";
  // Parsing clears the offset and size of a row it refuses, so code that reads the table directly
  // does not meet the bad values.
  EXPECT_EQ(archive->entries[2].offset, 0u);
  EXPECT_EQ(archive->entries[2].size, 0u);
}

TEST(Flex, EntriesAreViewsIntoTheArchive) {
  support::FlexWriter writer;
  writer.add("hello");
  // The built file is a temporary that is gone after this line, so the entry can only point into
  // the bytes the archive itself holds.
  auto archive = flex::parse(writer.build());
  ASSERT_TRUE(archive);
  auto e = flex::entry(*archive, 0);
  ASSERT_TRUE(e);
  EXPECT_GE(e->data(), archive->bytes.data());
  EXPECT_LE(e->data() + e->size(), archive->bytes.data() + archive->bytes.size());
}

TEST(FlexWrite, LaysOutDefaultHeaderTableAndData) {
  const Bytes a = bytes_of({1, 2, 3});
  const Bytes b = bytes_of({4, 5});
  const Bytes empty;
  auto out = flex::write(std::nullopt, {ByteView(a), std::nullopt, ByteView(empty), ByteView(b)});
  ASSERT_TRUE(out);
  const Bytes& f = *out;
  ASSERT_EQ(f.size(), 165u);
  for (std::size_t i = 0; i < 0x52; ++i) ASSERT_EQ(f[i], 0x1A) << i;
  for (std::size_t i = 0x52; i < 0x80; ++i) {
    if (i == 0x54)
      EXPECT_EQ(f[i], 4);
    else if (i == 0x58)
      EXPECT_EQ(f[i], 1);
    else
      EXPECT_EQ(f[i], 0) << i;
  }
  // The table has 4 rows of 8 bytes, so data starts at 128 + 32 = 160. The absent and the empty
  // entry are both written as 0, 0 and take no space, so the last one follows at 160 + 3 = 163 and
  // the file ends at 165.
  const std::uint32_t expected_table[] = {160, 3, 0, 0, 0, 0, 163, 2};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(bytes::load_u32(&f[128 + 4 * i]), expected_table[i]) << i;
  EXPECT_EQ(Bytes(f.begin() + 160, f.end()), bytes_of({1, 2, 3, 4, 5}));
}

TEST(FlexWrite, KeepsA128ByteTemplateAndIgnoresAShortOne) {
  // Only the first 128 of these 200 bytes are used, and the count at 0x54 is still written over
  // them, here with 0. A template shorter than the header is dropped altogether in favour of the
  // default one.
  Bytes templ(200, 0x33);
  auto with_template = flex::write(ByteView(templ), {});
  ASSERT_TRUE(with_template);
  EXPECT_EQ(with_template->size(), 128u);
  EXPECT_EQ((*with_template)[0x58], 0x33) << "template bytes carried over, 0x58 included";
  EXPECT_EQ(bytes::load_u32(with_template->data() + 0x54), 0u);

  Bytes short_template(100, 0x33);
  auto without = flex::write(ByteView(short_template), {});
  ASSERT_TRUE(without);
  EXPECT_EQ((*without)[0], 0x1A);
  EXPECT_EQ((*without)[0x58], 1);
}

TEST(FlexWrite, RoundTripsThroughParse) {
  support::FlexWriter writer;
  writer.add("first");
  writer.add_absent();
  writer.add(Bytes{});
  // Setting entry 6 leaves 3, 4 and 5 as gaps, which still count, making 7 entries. Absent, empty
  // and skipped entries all read back as absent.
  writer.set(6, bytes_of({9, 8, 7}));
  auto archive = flex::parse(writer.build());
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->count(), 7u);
  auto first = flex::entry(*archive, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(std::string(first->begin(), first->end()), "first");
  for (std::size_t i = 1; i < 6; ++i) EXPECT_FALSE(flex::entry(*archive, i)) << i;
  auto last = flex::entry(*archive, 6);
  ASSERT_TRUE(last);
  EXPECT_EQ(Bytes(last->begin(), last->end()), bytes_of({9, 8, 7}));
}

TEST(FlexWrite, RefusesArchivesPast32BitOffsets) {
  // A view of 4 GiB is never touched: the size check comes before any copy.
  static const std::uint8_t byte = 0;
  // The size 2^32 is one more than a 32-bit field can hold. Only one real byte stands behind the
  // view, so a copy made before the check would read far outside it.
  const ByteView huge(&byte, std::size_t{1} << 32);
  auto out = flex::write(std::nullopt, {huge});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "flex archive too large");
}

}  // namespace
