/*
 * Compares what cli::quoted returns with literal expected text, one kind of input per test: named
 * escapes, hex escapes, printable text and malformed UTF-8. Inputs and results are both spelled as
 * UTF-8 bytes, so the source file's own encoding plays no part. Quotes are expected around every
 * result, even that of an empty string.
 */
#include "tqtool/src/quote.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Quoted, EscapesQuotesBackslashesAndTheFourNamedControls) {
  struct Case {
    // A std::string, so the case with a NUL inside can give its length of 7; a bare literal would
    // end at the NUL.
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"look", "\"look\""},
      {"two words", "\"two words\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\TQ", "\"C:\\\\TQ\""},
      {"a\tb\rc\nd", "\"a\\tb\\rc\\nd\""},
      {std::string("nul\0end", 7), "\"nul\\0end\""},
      {"'single'", "\"'single'\""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::quoted(c.text), c.quoted) << c.text;
}

TEST(Quoted, SpellsOutOtherUnprintableCharactersAsHexCodePoints) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  // The no-break space literal is split because the b after it is a hex digit and would join the
  // escape.
  const Case cases[] = {
      {"\x01", "\"\\u{1}\""},
      {"\x1b[0m", "\"\\u{1b}[0m\""},
      {"\x7f", "\"\\u{7f}\""},
      {"\xc2\x85", "\"\\u{85}\""},  // next line, a C1 control
      {"a\xc2\xa0"
       "b",
       "\"a\\u{a0}b\""},                  // no-break space
      {"\xe2\x80\x8b", "\"\\u{200b}\""},  // zero-width space
      {"\xe2\x80\xae", "\"\\u{202e}\""},  // right-to-left override
      {"\xe2\x80\xa8", "\"\\u{2028}\""},  // line separator
      {"\xef\xbb\xbf", "\"\\u{feff}\""},  // byte order mark
      {"\xee\x80\x80", "\"\\u{e000}\""},  // private use
  };
  for (const auto& c : cases) EXPECT_EQ(cli::quoted(c.text), c.quoted);
}

TEST(Quoted, KeepsPrintableTextOutsideAsciiUnchanged) {
  for (const char* text : {"Dadodar\xc3\xa9", "\xc3\x97", "\xe2\x80\x93",
                           "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x90\x89"}) {
    EXPECT_EQ(cli::quoted(text), std::string("\"") + text + "\"");
  }
}

TEST(Quoted, ReadsBytesThatAreNotUtf8AsReplacementCharacters) {
  EXPECT_EQ(cli::quoted("a\xff"
                        "b"),
            "\"a\xef\xbf\xbd"
            "b\"");
  EXPECT_EQ(cli::quoted("\xc3"), "\"\xef\xbf\xbd\"");                                  // cut short
  EXPECT_EQ(cli::quoted("\xc0\xaf"), "\"\xef\xbf\xbd\xef\xbf\xbd\"");                  // overlong
  // The bytes would decode to U+D800; each one is replaced separately.
  EXPECT_EQ(cli::quoted("\xed\xa0\x80"), "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"");  // surrogate
}

}  // namespace
