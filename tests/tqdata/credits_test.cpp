/*
 * Checks how credits and quotes files turn into lines of text. The support code scrambles the
 * plain text first, and decode_credits then has to undo that, split at zero bytes, halve doubled
 * percent signs and map code page 437 to UTF-8. A zero byte ends a line, so a file that closes
 * with one gives a last empty line.
 */
#include "tqdata/src/credits.hpp"

#include <gtest/gtest.h>

#include "tests/support/credits_writer.hpp"
#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tqdata/src/datafolder.hpp"

namespace {

using Lines = std::vector<std::string>;

Bytes scrambled(std::string_view plain) {
  return support::scramble_credits(
      ByteView(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
}

TEST(Credits, DecodesLinesAfterUnscrambling) {
  struct Case {
    const char* name;
    std::string plain;
    Lines lines;
  };
  // A run of n zero bytes gives n + 1 lines, and no bytes at all still give one empty line.
  // Percent signs pair up from the left: in 3%%% the first two become one and the third stays,
  // which gives 3%%.
  const Case cases[] = {
      {"empty file", "", {""}},
      {"one byte", "A", {"A"}},
      {"two bytes split by a zero", std::string("\0B", 2), {"", "B"}},
      {"three zeros", std::string(3, '\0'), {"", "", "", ""}},
      {"trailing zero", std::string("+Title\0&Role\0", 13), {"+Title", "&Role", ""}},
      {"percent signs", "2%% 4%%%% 3%%%", {"2% 4%% 3%%"}},
      {"line ends stay", "a\r\nb", {"a\r\nb"}},
      {"code page 437", "\x82\xE1\xFE", {"\u00e9\u00df\u25a0"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gamedata::decode_credits(scrambled(c.plain)), c.lines) << c.name;
}

TEST(Credits, FirstTwoBytesAreStoredPlainly) {
  EXPECT_EQ(gamedata::decode_credits(Bytes{'H', 'i'}), (Lines{"Hi"}));
  EXPECT_EQ(gamedata::decode_credits(Bytes{'H', 0}), (Lines{"H", ""}));
}

TEST(Credits, EachByteUnscramblesOnItsOwn) {
  // Changing one stored byte changes only the character at its position.
  Bytes file = scrambled("abcdefgh");
  // Position 5 holds f, 0x66; flipping the lowest bit gives 0x67, g.
  file[5] ^= 0x01;
  EXPECT_EQ(gamedata::decode_credits(file), (Lines{"abcdeggh"}));
}

TEST(Credits, FixtureGameHoldsCreditsAndQuotes) {
  support::TempDir dir;
  support::write_fixture_game(dir.path());
  auto credits = gamedata::find_localized(dir.path(), "STATIC/{}CREDITS.DAT");
  ASSERT_TRUE(credits);
  EXPECT_EQ(gamedata::decode_credits(*gamedata::read_file(*credits)),
            (Lines{"+Talvex Q", "&Design", "}A. Maker", "~100% made by hand", "@Caf\u00e9 staff",
                   "", ""}));
  auto quotes = gamedata::find_file(dir.path(), "STATIC/QUOTES.DAT");
  ASSERT_TRUE(quotes);
  EXPECT_EQ(gamedata::decode_credits(*gamedata::read_file(*quotes)),
            (Lines{"\"Well met.\"", "*The Keeper", "", ""}));
}

}  // namespace
