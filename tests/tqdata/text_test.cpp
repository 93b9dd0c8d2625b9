#include "tqdata/src/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string cp437(std::initializer_list<std::uint8_t> list) {
  const Bytes bytes(list);
  std::string out = "<";
  gamedata::push_cp437(bytes, out);
  return out;
}

TEST(Cp437, DecodesEachByteThroughTheTable) {
  EXPECT_EQ(cp437({0x41, 0xE1, 0x82}), "<A\xC3\x9F\xC3\xA9");
  EXPECT_EQ(cp437({0x80}), "<\xC3\x87");      // U+00C7
  EXPECT_EQ(cp437({0x9E}), "<\xE2\x82\xA7");  // U+20A7
  EXPECT_EQ(cp437({0xFE}), "<\xE2\x96\xA0");  // U+25A0
  EXPECT_EQ(cp437({0xFF}), "<\xC2\xA0");      // U+00A0
  EXPECT_EQ(cp437({0x00, 0x7F}), std::string("<\0\x7F", 3));
}

TEST(Utf8Lossy, ReplacesEachInvalidByte) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xC3", fffd},                        // cut short
      {"\xC0\x80", fffd + fffd},             // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const ByteView in(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
    EXPECT_EQ(text::utf8_lossy(in), c.out) << c.in;
  }
}

TEST(AsciiUpper, LeavesNonAsciiBytesAlone) {
  EXPECT_EQ(text::ascii_upper("npcdata.dat \xC3\xA9"), "NPCDATA.DAT \xC3\xA9");
}

// Words part at runs of any Unicode white space; a byte that is not UTF-8,
// a cut-short no-break space among them, stays inside its word.
TEST(UnicodeWords, PartAtRunsOfUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in;
    std::vector<std::string_view> words;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\u00A0\u3000", {}},
      {"a b", {"a", "b"}},
      {"\u2009a\u00A0\u00A0b\tc\u0085", {"a", "b", "c"}},
      {"a\u200Bb", {"a\u200Bb"}},  // a zero-width space is no white space
      {"a\xC2", {"a\xC2"}},
      {"a\xC2 b\xA0", {"a\xC2", "b\xA0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(text::unicode_words(c.in), c.words) << c.in;
}

}  // namespace
