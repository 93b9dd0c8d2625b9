/*
 * Checks how class code, event entry points, names and operand sizes are read from a usecode
 * archive. The first two archive entries hold no classes: entry 1 carries 13-byte name records,
 * and class n is entry n + 2. A class starts with 12 bytes and 32 event slots of four bytes, so
 * its code begins at 12 + 32 * 4 = 140. Loading reports an error for a missing or unreadable
 * archive, while a damaged class, name or opcode only gives an empty result.
 */
#include "tqdata/src/usecode.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixture_saves.hpp"
#include "tests/support/flex_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/usecode_writer.hpp"

namespace {

using support::ClassWriter;
using support::TempDir;
using support::UsecodeWriter;
using support::write_file;

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is recorded
// with EXPECT_TRUE and the caller goes on with an empty file.
UsecodeFile parsed(const UsecodeWriter& writer) {
  auto file = usecode::parse(writer.build());
  EXPECT_TRUE(file);
  return file ? std::move(*file) : UsecodeFile{};
}

// A class entry of `size` bytes whose event 0 slot holds `slot0`.
Bytes class_of_size(std::size_t size, std::uint32_t slot0) {
  Bytes entry(size, 0x50);
  bytes::Writer w(std::move(entry));
  // Slots that would not fit are left out, so a 12-byte entry gets none and nothing is written
  // past its end. From 140 bytes on all 32 fit, as the last one ends at 12 + 4 * 31 + 4 = 140.
  for (std::size_t e = 0; e < 32 && 12 + 4 * e + 4 <= w.size(); ++e)
    w.put_u32(12 + 4 * e, e == 0 ? slot0 : 0);
  return w.take();
}

TEST(UsecodeLoad, ReadsTheFixtureArchiveWithItsNamesAndFlagBytes) {
  TempDir dir;
  support::write_fixture_usecode(dir.path());
  write_file(dir / "GameDat/Flag.Dat", std::string_view("\x01\x02"));
  auto file = usecode::load(dir.path());
  ASSERT_TRUE(file) << file.error().to_string();
  EXPECT_EQ(file->class_names, (std::vector<ClassName>{{"Lever", 0, 0},
                                                       {"Chest", 4096, 256},
                                                       {"Keeper", 0, 0},
                                                       {"Bell", 100, 20},
                                                       {"Signpost", 0, 0},
                                                       {"Strongbox", 0, 0},
                                                       {"Satchel", 0, 0},
                                                       {"Purse", 0, 0},
                                                       {"Torch", 0, 0},
                                                       {"Sword", 0, 0},
                                                       {"Fountain", 0, 0},
                                                       {"Door", 0, 0},
                                                       {"Tally", 0, 0},
                                                       {"FirstEgg", 0, 0},
                                                       {"Villager", 0, 0}}));
  EXPECT_EQ(file->flag_bytes, (Bytes{1, 2}));
  // Chest's two words give the largest sum, 4096 + 256 = 4352.
  EXPECT_EQ(usecode::global_bits(*file), 4352u);

  const auto lever = usecode::class_bytes(*file, 0);
  ASSERT_TRUE(lever);
  EXPECT_EQ(usecode::event_offset(*file, 0, 0), 140u);
  const auto use = usecode::event_offset(*file, 0, 1);
  ASSERT_TRUE(use);
  EXPECT_EQ((*lever)[*use], support::opcode::kInit);
  EXPECT_EQ(usecode::event_offset(*file, 3, 0), 140u);
  // The name table still lists Signpost at 4, so a name does not prove that the class has code.
  EXPECT_FALSE(usecode::class_bytes(*file, 4)) << "absent class";
}

TEST(UsecodeLoad, PassesUpLookupAndArchiveErrors) {
  TempDir dir;
  // The folder is built up step by step so that load gets further each time: no archive, then one
  // that cannot be parsed, then one without classes or flag file.
  auto missing = usecode::load(dir.path());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing USECODE in " + dir.path().string());

  write_file(dir / "USECODE/EUSECODE.FLX", std::string_view("short"));
  auto broken = usecode::load(dir.path());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "flex too short");

  write_file(dir / "USECODE/EUSECODE.FLX", UsecodeWriter().build());
  auto bare = usecode::load(dir.path());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->flag_bytes) << "no GAMEDAT/FLAG.DAT";
  EXPECT_TRUE(bare->class_names.empty());
  EXPECT_FALSE(usecode::class_bytes(*bare, 0)) << "two entries hold no classes";
}

TEST(UsecodeClasses, ShortClassesAndBadSlotsGiveNothing) {
  // A slot value counts from byte 12, so 128 leads to 140 and 129 to 141; in a class of 141 bytes
  // only the first is inside. Value 0 means the event has no code. In 32 bits 0xFFFFFFFF + 12
  // would wrap to 11 and seem to lie inside the class.
  UsecodeWriter w;
  w.add_raw_class(class_of_size(140, 128));          // 0: too short to hold code
  w.add_raw_class(class_of_size(141, 128));          // 1: one code byte at 140
  w.add_raw_class(class_of_size(141, 129));          // 2: slot points at the end
  w.add_raw_class(class_of_size(200, 0));            // 3: no event 0
  w.add_raw_class(class_of_size(12, 1));             // 4: not even an event table
  w.add_raw_class(class_of_size(200, 0xFFFFFFFFu));  // 5: slot far outside
  const UsecodeFile file = parsed(w);

  EXPECT_FALSE(usecode::class_bytes(file, 0));
  EXPECT_FALSE(usecode::event_offset(file, 0, 0));
  ASSERT_TRUE(usecode::class_bytes(file, 1));
  EXPECT_EQ(usecode::class_bytes(file, 1)->size(), 141u);
  EXPECT_EQ(usecode::event_offset(file, 1, 0), 140u);
  EXPECT_FALSE(usecode::event_offset(file, 1, 1)) << "slot value 0";
  // Slot 32 would lie at byte 140, where the code starts, so event numbers end at 31.
  EXPECT_FALSE(usecode::event_offset(file, 1, 32));
  EXPECT_FALSE(usecode::event_offset(file, 2, 0)) << "value + 12 equals the size";
  EXPECT_FALSE(usecode::event_offset(file, 3, 0));
  EXPECT_FALSE(usecode::class_bytes(file, 4));
  EXPECT_FALSE(usecode::event_offset(file, 5, 0));
  // Adding the two leading entries in 32 bits would wrap this number to entry 1, and 0xFFFFFFFE
  // below to entry 0, neither of which is a class.
  EXPECT_FALSE(usecode::class_bytes(file, 0xFFFFFFFFu));
  EXPECT_FALSE(usecode::event_offset(file, 0xFFFFFFFEu, 0));
}

TEST(UsecodeClassNames, ReadingStopsAtTheFirstRecordThatDoesNotFit) {
  const auto table = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<ClassName> names;
  };
  // A record is a name, its zero and two 16-bit words, low byte first. The 14 in the first case
  // takes in the literal's closing zero, which reads as an empty name and ends the list. Some
  // literals are split because a C right after a hex escape would become part of it. Invalid UTF-8
  // is replaced and does not stop the reading.
  const Case cases[] = {
      {"two records",
       table(std::string_view("AB\0\x01\x00\x02\x00"
                              "C\0\x03\x00\x04\x00",
                              14)),
       {{"AB", 1, 2}, {"C", 3, 4}}},
      {"last name with three bytes after its zero",
       table(std::string_view("AB\0\x01\x00\x02\x00"
                              "C\0xyz",
                              12)),
       {{"AB", 1, 2}}},
      {"empty name",
       table(std::string_view("AB\0\x01\x00\x02\x00\0C\0\x03\x00\x04\x00", 15)),
       {{"AB", 1, 2}}},
      {"name without its zero",
       table(std::string_view("AB\0\x01\x00\x02\x00"
                              "CDE",
                              10)),
       {{"AB", 1, 2}}},
      {"invalid UTF-8",
       table(std::string_view("A\xFF\0\xFF\xFF\xFF\xFF", 7)),
       {{"A\xEF\xBF\xBD", 0xFFFF, 0xFFFF}}},
      {"empty", Bytes{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(usecode::read_class_names(c.bytes), c.names) << c.name;

  UsecodeWriter damaged;
  // One byte after the zero is too little for two words, yet the archive itself must still parse.
  damaged.set_name_table(table(std::string_view("X\0\x01", 3)));
  EXPECT_TRUE(parsed(damaged).class_names.empty());
}

TEST(UsecodeClassNames, NameRecordsHoldNineBytesCutAtTheFirstZero) {
  const auto record = [](std::string_view name) {
    // The 0xEE filler would show up in the result if a name were read from too early a position.
    Bytes r(13, 0xEE);  // bytes 0 to 3 are not part of the name
    std::fill(r.begin() + 4, r.end(), 0);
    std::copy(name.begin(), name.end(), r.begin() + 4);
    return r;
  };
  Bytes records;
  // "NineChars" fills its field and leaves no zero, so the end of the field must end the name as
  // well.
  for (const std::string_view name :
       {std::string_view("Lever"), std::string_view("NineChars"), std::string_view(""),
        std::string_view("A\0B", 3), std::string_view("\xFFZ", 2)}) {
    const Bytes r = record(name);
    records.insert(records.end(), r.begin(), r.end());
  }
  records.resize(records.size() + 12, 'x');  // a sixth record one byte short
  support::FlexWriter archive;
  archive.add_absent();
  archive.add(records);
  auto file = usecode::parse(archive.build());
  ASSERT_TRUE(file);
  EXPECT_EQ(usecode::record_name(*file, 0), "Lever");
  EXPECT_EQ(usecode::record_name(*file, 1), "NineChars");
  EXPECT_EQ(usecode::record_name(*file, 2), "");
  EXPECT_EQ(usecode::record_name(*file, 3), "A");
  EXPECT_EQ(usecode::record_name(*file, 4), "\xEF\xBF\xBDZ");
  EXPECT_EQ(usecode::record_name(*file, 5), std::nullopt);
  EXPECT_EQ(usecode::record_name(*file, 0xFFFFFFFF), std::nullopt);

  // Without entry 1 there are no records, so even index 0 gives nothing.
  support::FlexWriter bare;
  bare.add_absent();
  EXPECT_EQ(usecode::record_name(*usecode::parse(bare.build()), 0), std::nullopt);
}

TEST(UsecodeGlobals, LargestNameWordSumWithA4096Floor) {
  struct Case {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> words;
    std::uint64_t bits;
  };
  // The largest single sum counts and not the total: 5000 and 20 give 5000. The last sum, 0xFFFF +
  // 0xFFFF, does not fit in 16 bits.
  const Case cases[] = {
      {{}, 4096},
      {{{4000, 96}, {1, 2}}, 4096},
      {{{3000, 2000}, {10, 10}}, 5000},
      {{{0xFFFF, 0xFFFF}}, 131070},
  };
  for (const auto& c : cases) {
    UsecodeWriter w;
    for (const auto& [first, second] : c.words) w.add_class("K", ClassWriter(), first, second);
    EXPECT_EQ(usecode::global_bits(parsed(w)), c.bits);
  }
}

TEST(UsecodeOpSize, FollowsTheOperandTable) {
  struct Case {
    std::uint8_t opcode;
    std::optional<std::uint32_t> size;
  };
  // A size counts the operand bytes after the opcode, and an empty one marks an undefined opcode.
  // The code below is only three bytes long, so the sizes 6 and 8 are given without the operands
  // being there.
  const Case cases[] = {
      {0x08, 0},  {0x18, 0},  {0x50, 0},  {0x7A, 0},  {0x00, 1},  {0x41, 1},  {0x43, 1},  {0x74, 1},
      {0x42, 2},  {0x6C, 2},  {0x09, 3},  {0x70, 3},  {0x0C, 4},  {0x76, 4},  {0x57, 6},  {0x58, 8},
      {0x04, {}}, {0x10, {}}, {0x4A, {}}, {0x5C, {}}, {0x72, {}}, {0x7B, {}}, {0xFF, {}},
  };
  for (const auto& c : cases) {
    const Bytes code{c.opcode, 0, 0};
    EXPECT_EQ(usecode::op_size(code, 0), c.size) << int{c.opcode};
  }
  int defined = 0;
  for (int op = 0; op < 256; ++op) {
    // Four bytes, because the string push 0x0D has a size only if its two length bytes are
    // followed by room for the terminator.
    const Bytes code{static_cast<std::uint8_t>(op), 0, 0, 0};
    defined += usecode::op_size(code, 0) ? 1 : 0;
  }
  EXPECT_EQ(defined, 106) << "104 executed opcodes and two known ones";
}

TEST(UsecodeOpSize, StringPushCountsItsTextAndNeedsItsLength) {
  // Two length bytes, the text and its terminator make 2 + 5 + 1 = 8, although one text byte is
  // present. A size is therefore no proof that the operands fit in the code.
  EXPECT_EQ(usecode::op_size(Bytes{0x0D, 5, 0, 'a'}, 0), 8u);
  EXPECT_EQ(usecode::op_size(Bytes{0x0D, 0xFF, 0xFF, 0}, 0), 65538u);
  EXPECT_EQ(usecode::op_size(Bytes{0x0D, 0, 0, 0}, 0), 3u);
  EXPECT_EQ(usecode::op_size(Bytes{0x0D, 5, 0}, 0), std::nullopt) << "no room for the terminator";
  EXPECT_EQ(usecode::op_size(Bytes{0x0D, 5}, 0), std::nullopt);
  EXPECT_EQ(usecode::op_size(Bytes{0x0A, 0x0D, 1, 0, 0}, 1), 4u);
  EXPECT_EQ(usecode::op_size(Bytes{0x50}, 1), std::nullopt) << "at the end";
  // Adding 1 to this position wraps to 0, so a bounds test built on that sum would let it through.
  EXPECT_EQ(usecode::op_size(Bytes{0x50}, 0xFFFFFFFFFFFFFFFFull), std::nullopt);
}

}  // namespace
