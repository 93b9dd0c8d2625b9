/*
 * Pins down how the tool reads its command-line words: whole numbers of four widths, seconds,
 * scales, comma lists, `key=value` words and positional arguments with defaults. The positional,
 * list and `cut=` readers report a bad value in the same form as the plain number parsers, "<name>
 * must be a number, got <text>", so most tests compare that text exactly. `error_of` turns a
 * result into such a text. Argument indices count from the data folder at 0.
 */
#include "tqtool/src/args.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using cli::Args;

// A success becomes "<ok>", so a check that expects an error fails with a readable difference
// instead of reading an error that is not there.
template <class T>
std::string error_of(const ErrorResult<T>& result) {
  return result ? "<ok>" : result.error().to_string();
}

TEST(Numbers, AcceptOnlyASignAndDecimalDigitsThatFitTheWidth) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> usize;
    std::optional<std::uint32_t> u32;
    std::optional<std::uint16_t> u16;
    std::optional<std::int32_t> i32;
  };
  // An empty column means that width refuses the text. The unsigned widths refuse a minus sign
  // even in "-0", which the signed one reads as 0. Each limit is tried together with the next
  // value beyond it, such as 4294967295 and 4294967296 for `u32`.
  const Case cases[] = {
      {"7", 7, 7, 7, 7},
      {"+7", 7, 7, 7, 7},
      {"007", 7, 7, 7, 7},
      {"-7", {}, {}, {}, -7},
      {"-0", {}, {}, {}, 0},
      {"65535", 65535, 65535, 65535, 65535},
      {"70000", 70000, 70000, {}, 70000},
      {"2147483647", 2147483647, 2147483647, {}, 2147483647},
      {"-2147483648", {}, {}, {}, std::numeric_limits<std::int32_t>::min()},
      {"2147483648", 2147483648, 2147483648, {}, {}},
      {"-2147483649", {}, {}, {}, {}},
      {"4294967295", 4294967295, 4294967295, {}, {}},
      {"4294967296", 4294967296, {}, {}, {}},
      {"18446744073709551615", 18446744073709551615u, {}, {}, {}},
      {"18446744073709551616", {}, {}, {}, {}},
      {"", {}, {}, {}, {}},
      {"+", {}, {}, {}, {}},
      {"-", {}, {}, {}, {}},
      {"++1", {}, {}, {}, {}},
      {" 1", {}, {}, {}, {}},
      {"1 ", {}, {}, {}, {}},
      {"0x10", {}, {}, {}, {}},
      {"1e3", {}, {}, {}, {}},
      {"a", {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const std::string expected_error = std::string("n must be a number, got ") + c.text;
    // A failed ASSERT leaves only this lambda, so the other widths of the same text are still
    // checked. The whole error chain is compared, which shows that a value too large for its width
    // gives the same single message as a text that is no number.
    auto check = [&](const auto& result, const auto& expected, const char* width) {
      if (expected) {
        ASSERT_TRUE(result) << width << " " << c.text << ": " << error_of(result);
        EXPECT_EQ(*result, *expected) << width << " " << c.text;
      } else {
        ASSERT_FALSE(result) << width << " " << c.text;
        EXPECT_EQ(result.error().chain, std::vector<std::string>{expected_error}) << width;
      }
    };
    check(cli::parse_usize(c.text, "n"), c.usize, "usize");
    check(cli::parse_u32(c.text, "n"), c.u32, "u32");
    check(cli::parse_u16(c.text, "n"), c.u16, "u16");
    check(cli::parse_i32(c.text, "n"), c.i32, "i32");
  }
}

TEST(Arguments, MissingOnesTakeTheirDefaultParsedLikeAGivenOne) {
  const Args args = {"data", "shape", "12"};
  EXPECT_EQ(cli::arg_text(args, 2, "0"), "12");
  EXPECT_EQ(cli::arg_text(args, 3, "out"), "out");
  EXPECT_EQ(*cli::arg_u32(args, 2, "0", "shape"), 12u);
  EXPECT_EQ(*cli::arg_u32(args, 3, "+1", "scale"), 1u);
  EXPECT_EQ(*cli::arg_usize(args, 5, "64", "count"), 64u);
  EXPECT_EQ(*cli::arg_u16(args, 9, "40", "map"), 40u);
  EXPECT_EQ(*cli::arg_i32(args, 9, "-3", "x"), -3);
  // A bad default fails as a bad argument would, naming the argument.
  EXPECT_EQ(error_of(cli::arg_u16(args, 9, "x", "map")), "map must be a number, got x");
  // The kit's missing slot reads as the empty text.
  EXPECT_EQ(error_of(cli::arg_u32(args, 9, "", "slot")), "slot must be a number, got ");
  // The default stands in only for a missing argument. Here "70000" is present but does not fit 16
  // bits, so the call fails instead of falling back to 40.
  EXPECT_EQ(error_of(cli::arg_u16(Args{"d", "uc", "run", "70000"}, 3, "40", "map")),
            "map must be a number, got 70000");
}

// "walk=" is present with an empty value, which is not the same as an absent key. Starting at
// index 5 skips "save=2" at index 4 and finds "save=3". Index 8 is one past the last word and
// finds nothing.
TEST(Arguments, KeyValueTakesTheFirstMatchAtOrAfterTheIndex) {
  const Args args = {"data", "uc", "live", "40", "save=2", "walk=", "save=3", "cut=-8"};
  EXPECT_EQ(cli::key_value(args, 4, "save"), "2");
  EXPECT_EQ(cli::key_value(args, 5, "save"), "3");
  EXPECT_EQ(cli::key_value(args, 5, "walk"), "");
  EXPECT_EQ(cli::key_value(args, 0, "sav"), std::nullopt);  // the key is followed by "="
  EXPECT_EQ(cli::key_value(args, 8, "save"), std::nullopt);
  EXPECT_EQ(cli::key_value(args, 0, "at"), std::nullopt);
}

// The result has two layers: the outer one fails on a bad number, the inner one is empty when no
// cut was given, which is no error. The first match settles it, so "cut=x" after "cut=5" is not
// parsed.
TEST(Arguments, CutIsASigned32BitNumberWhenPresent) {
  EXPECT_EQ(*cli::cut_arg(Args{"d", "map", "cut=-8"}, 2), -8);
  EXPECT_EQ(*cli::cut_arg(Args{"d", "map", "cut=5", "cut=x"}, 2), 5);
  EXPECT_EQ(*cli::cut_arg(Args{"d", "map", "cut=5"}, 3), std::nullopt);
  EXPECT_EQ(*cli::cut_arg(Args{"d", "map", "editor"}, 2), std::nullopt);
  EXPECT_EQ(error_of(cli::cut_arg(Args{"d", "map", "cut="}, 2)), "cut must be a number, got ");
  EXPECT_EQ(error_of(cli::cut_arg(Args{"d", "map", "cut=2147483648"}, 2)),
            "cut must be a number, got 2147483648");
}

// An empty piece is an error wherever it stands, so the empty text, a doubled comma and a trailing
// comma all fail. In "3,x,-1" both later pieces are bad and the message quotes the first of them.
// The name in the message is fixed by the kind of list.
TEST(Lists, ParseEveryPieceAndStopAtTheFirstBadOneWithItsElementName) {
  EXPECT_EQ(*cli::parse_i32_list("1,-2,+3"), (std::vector<std::int32_t>{1, -2, 3}));
  EXPECT_EQ(*cli::parse_usize_list("7"), (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(error_of(cli::parse_i32_list("1,,3")), "at must be a number, got ");
  EXPECT_EQ(error_of(cli::parse_i32_list("")), "at must be a number, got ");
  EXPECT_EQ(error_of(cli::parse_i32_list("1,2,")), "at must be a number, got ");
  EXPECT_EQ(error_of(cli::parse_usize_list("3,x,-1")), "gump must be a number, got x");
  EXPECT_EQ(error_of(cli::parse_usize_list("3,-1")), "gump must be a number, got -1");
  EXPECT_EQ(error_of(cli::parse_seconds_list("5,2x")), "seconds must be a number, got 2x");
  EXPECT_EQ(*cli::parse_seconds_list("5,20,2.5"), (std::vector<float>{5.0f, 20.0f, 2.5f}));
}

TEST(Seconds, AcceptTheUsualDecimalFloatingPointForms) {
  struct Case {
    const char* text;
    float value;
  };
  // Values are rounded to `float` and are not refused for their size: 1e60 becomes infinity.
  // 16777217 is 2^24 + 1, which a `float` cannot hold, and the tie rounds to the even neighbour
  // 16777216.
  const Case accepted[] = {
      {"5", 5.0f},
      {"+5", 5.0f},
      {"-2.5", -2.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1e3", 1000.0f},
      {"2.5E-1", 0.25f},
      {"1e+2", 100.0f},
      {"0.1", 0.1f},
      {"inf", INFINITY},
      {"-Infinity", -INFINITY},
      {"1e60", INFINITY},
      {"16777217", 16777216.0f},
  };
  for (const auto& c : accepted) {
    auto value = cli::parse_seconds(c.text);
    ASSERT_TRUE(value) << c.text << ": " << error_of(value);
    EXPECT_EQ(*value, c.value) << c.text;
  }
  // NaN is unequal to itself, so it cannot stand in the table, which compares with ==.
  EXPECT_TRUE(std::isnan(*cli::parse_seconds("NaN")));
  // The C library's `strtof` would take some of these, such as "0x10", " 1" and "nan(1)". Here the
  // whole text must be one plain decimal form, with nothing before or after it.
  for (const char* bad :
       {"", "+", ".", "e5", "1e", "1e+", "0x10", " 1", "1 ", "1,5", "nan(1)", "infin", "--1"}) {
    EXPECT_EQ(error_of(cli::parse_seconds(bad)),
              std::string("seconds must be a number, got ") + bad)
        << bad;
  }
}

// Only a small "n" picks the nearest scaler; "N3" is read as a number and fails. The "n" is
// removed before parsing, so the error for "n0" quotes just "0". A value such as 17 is a number
// outside the range and gets the range message, while 4294967296 does not fit 32 bits and gets the
// number message.
TEST(Scale, ChoosesTheScalerByALeadingNAndKeepsFactorsFrom1To16) {
  auto n3 = cli::parse_scale("n3");
  ASSERT_TRUE(n3);
  EXPECT_EQ(n3->factor, 3u);
  EXPECT_EQ(n3->scaler, cli::ScalerKind::Nearest);
  auto x3 = cli::parse_scale("3");
  ASSERT_TRUE(x3);
  EXPECT_EQ(x3->factor, 3u);
  EXPECT_EQ(x3->scaler, cli::ScalerKind::Xbrz);
  EXPECT_EQ(cli::parse_scale("+16")->factor, 16u);
  EXPECT_EQ(cli::parse_scale("n1")->factor, 1u);

  EXPECT_EQ(error_of(cli::parse_scale("0")), "scale must be 1\u201316, got 0");
  EXPECT_EQ(error_of(cli::parse_scale("17")), "scale must be 1\u201316, got 17");
  EXPECT_EQ(error_of(cli::parse_scale("n0")), "scale must be 1\u201316, got 0");
  EXPECT_EQ(error_of(cli::parse_scale("nx")), "scale must be a number, got x");
  EXPECT_EQ(error_of(cli::parse_scale("n")), "scale must be a number, got ");
  EXPECT_EQ(error_of(cli::parse_scale("N3")), "scale must be a number, got N3");
  EXPECT_EQ(error_of(cli::parse_scale("4294967296")), "scale must be a number, got 4294967296");
}

}  // namespace
