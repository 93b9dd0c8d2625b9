/*
 * Exercises the save container: save::write turns a map of names to bytes into a file, and
 * save::parse reads it back. The file is a signature, a 16-bit entry count, then for each entry a
 * name length, the name, a data length and the data. Names are trimmed of trailing zeros and
 * upper-cased on reading, so differently cased names can meet in one map key. Files built by
 * raw_save can state lengths and counts that their contents do not match, which save::write would
 * not produce.
 */
#include "tqdata/src/save.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/save_writer.hpp"

namespace {

using support::bytes_of;
using support::raw_save;
using support::RawSaveEntry;

// Takes a braced list, so data_of({5}) is one byte of value 5, whereas Bytes(5) would be five zero
// bytes.
Bytes data_of(std::initializer_list<std::uint8_t> list) { return Bytes(list); }

TEST(SaveContainer, WrittenSaveReadsBackEntryForEntryByteForByte) {
  const SaveFile original = support::full_size_save(7);
  auto file = save::write(original);
  ASSERT_TRUE(file) << file.error().to_string();
  auto back = save::parse(*file);
  ASSERT_TRUE(back) << back.error().to_string();
  ASSERT_EQ(back->size(), original.size());
  for (const auto& [name, data] : original) {
    const auto entry = save::get(*back, name);
    ASSERT_TRUE(entry) << name;
    // Passing both ends makes std::equal compare lengths too, so an entry that was cut or extended
    // fails.
    EXPECT_TRUE(std::equal(entry->begin(), entry->end(), data.begin(), data.end())) << name;
  }
}

TEST(SaveContainer, RejectsDamagedFilesWithTheirReason) {
  Bytes signature = bytes_of(save::kSignature);
  Bytes last_byte_differs = signature;
  last_byte_differs.back() = '.';
  // The count takes two bytes; this file has the first of them.
  Bytes count_half = signature;
  count_half.push_back(1);
  // The last two fields override the stated name length and data length; left empty, the true
  // sizes are written.
  const RawSaveEntry a{bytes_of("A.DAT"), data_of({1, 2, 3}), {}, {}};
  Bytes cut = raw_save(1, {a});
  // Removes the 3 data bytes and 2 of the 4 bytes of the data length before them.
  cut.resize(cut.size() - 5);
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // A wrong signature and a file that ends too early have different messages, and the signature is
  // judged first. The lengths near 2^32 matter because adding one to a 32-bit position would wrap
  // to a small number that seems to lie inside the file.
  const Case cases[] = {
      {"empty", Bytes{}, "save file: not a Talvex Q save"},
      {"23 bytes of signature", Bytes(signature.begin(), signature.end() - 1),
       "save file: not a Talvex Q save"},
      {"last signature byte not zero", last_byte_differs, "save file: not a Talvex Q save"},
      {"signature alone", signature, "save file: truncated"},
      {"half a count", count_half, "save file: truncated"},
      {"count above the entries present", raw_save(2, {a}), "save file: truncated"},
      {"name length overruns", raw_save(1, {{bytes_of("A.DAT"), {}, 50, {}}}),
       "save file: truncated"},
      {"data overruns the file", raw_save(1, {{bytes_of("A.DAT"), data_of({1, 2}), {}, 3}}),
       "save file: truncated"},
      {"data length near 2^32", raw_save(1, {{bytes_of("A.DAT"), {}, {}, 0xFFFFFFFFu}}),
       "save file: truncated"},
      {"name length near 2^32", raw_save(1, {{bytes_of("A"), {}, 0xFFFFFFFFu, {}}}),
       "save file: truncated"},
      {"cut inside the data length", cut, "save file: truncated"},
  };
  for (const auto& c : cases) {
    auto parsed = save::parse(c.file);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_TRUE(parsed.error().is_bad()) << c.name;
    EXPECT_EQ(parsed.error().message, c.message) << c.name;
  }
}

TEST(SaveContainer, CountZeroIsAnEmptySaveAndExtraBytesAreIgnored) {
  auto empty = save::parse(raw_save(0, {}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  const RawSaveEntry a{bytes_of("A.DAT"), data_of({1}), {}, {}};
  const RawSaveEntry b{bytes_of("B.DAT"), data_of({2}), {}, {}};
  // The count alone decides where reading stops: B.DAT is a well-formed entry but lies past a
  // count of 1, so it is ignored like the three bytes after it.
  auto first_only = save::parse(raw_save(1, {a, b}, data_of({9, 9, 9})));
  ASSERT_TRUE(first_only);
  EXPECT_EQ(*first_only, (SaveFile{{"A.DAT", data_of({1})}}));
}

TEST(SaveContainer, NamesLoseTrailingZerosAndAreUpperCased) {
  Bytes name = bytes_of("npcdata.dat");
  name.insert(name.end(), {0, 0, 0});
  auto parsed = save::parse(raw_save(1, {{name, data_of({5}), {}, {}}}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->count("NPCDATA.DAT"), 1u);
  // The lookup upper-cases the name it is given, so any casing finds the entry, but the name must
  // match in full, extension included.
  const auto found = save::get(*parsed, "NpcData.Dat");
  ASSERT_TRUE(found);
  EXPECT_EQ(Bytes(found->begin(), found->end()), data_of({5}));
  EXPECT_FALSE(save::get(*parsed, "NPCDATA"));
}

TEST(SaveContainer, InvalidUtf8NameReadsAsReplacementAndWritesBackAsIt) {
  auto parsed = save::parse(raw_save(1, {{data_of({'a', 0xFF, '.', 'd'}), {}, {}, {}}}));
  ASSERT_TRUE(parsed);
  // The byte 0xFF becomes U+FFFD, three bytes in UTF-8, while the ASCII letters around it are
  // upper-cased. The original byte is lost, but the replacement is valid UTF-8, so a second round
  // changes nothing more.
  const std::string expected = "A\xEF\xBF\xBD.D";
  ASSERT_EQ(parsed->count(expected), 1u);
  auto again = save::parse(*save::write(*parsed));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *parsed);
}

TEST(SaveContainer, LaterEntryOfTheSameNameWins) {
  // The two names differ until they are upper-cased; then they share one key and the second
  // entry's data replaces the first's.
  auto parsed = save::parse(raw_save(2, {{bytes_of("flag.dat"), data_of({1}), {}, {}},
                                         {bytes_of("FLAG.DAT"), data_of({2}), {}, {}}}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, (SaveFile{{"FLAG.DAT", data_of({2})}}));
}

TEST(SaveContainer, WriterOrdersNamesByBytesEachEndedByOneZero) {
  SaveFile s;
  // Inserted out of order on purpose. The written order is A.DA, A.DAT, B.DAT, with a name before
  // the longer names it begins.
  save::insert(s, "b.dat", data_of({3}));
  save::insert(s, "A.DAT", data_of({2}));
  save::insert(s, "A.DA", {});
  auto file = save::write(s);
  ASSERT_TRUE(file);
  // The explicit lengths of 5 and 6 carry the closing zero into the bytes; a view made from the
  // plain literal would stop before it.
  const Bytes expected =
      raw_save(3, {{bytes_of(std::string_view("A.DA\0", 5)), {}, {}, {}},
                   {bytes_of(std::string_view("A.DAT\0", 6)), data_of({2}), {}, {}},
                   {bytes_of(std::string_view("B.DAT\0", 6)), data_of({3}), {}, {}}});
  EXPECT_EQ(*file, expected);
  auto back = save::parse(*file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->at("A.DA"), Bytes{}) << "an empty entry reads back empty";
}

TEST(SaveContainer, WriteRefusesMoreEntriesThanTheCountCanHold) {
  SaveFile s;
  // Fills the map directly with names already in upper case, E0 to E65534, which gives exactly the
  // 65535 entries a 16-bit count can state.
  for (std::size_t i = 0; i < save::kMaxEntries; ++i) s[fmt::format("E{}", i)] = {};
  auto at_limit = save::write(s);
  ASSERT_TRUE(at_limit);
  auto back = save::parse(*at_limit);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), save::kMaxEntries);

  s["ONE.MORE"] = {};
  auto over = save::write(s);
  ASSERT_FALSE(over) << "65,536 entries would be written with a count of 0";
  EXPECT_EQ(over.error().message, "save has 65536 entries, more than 65535");
}

TEST(SaveContainer, DecimalNumbersTakeAPlusAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  // 4294967295 is the largest value that fits. The twenty nines overflow even 64 bits, so checking
  // the range just once after summing up the digits in a wider integer would not be enough.
  const Case cases[] = {{"12", 12},
                        {"+12", 12},
                        {"0", 0},
                        {"4294967295", 4294967295u},
                        {"", {}},
                        {"+", {}},
                        {"-1", {}},
                        {"12a", {}},
                        {" 12", {}},
                        {"4294967296", {}},
                        {"99999999999999999999", {}},
                        {"++1", {}}};
  for (const auto& c : cases) EXPECT_EQ(save::parse_decimal_u32(c.text), c.value) << c.text;
}

}  // namespace
