/*
 * Covers the values kept inside particular save entries: the key=value lines of VMGATE.DAT, the
 * clock and a counter word in KERNEL.DAT, and the avatar's name. KERNEL.DAT is itself a flex
 * archive, so a field's position is its entry's offset plus a fixed offset within the entry. The
 * game clock draws on both files in a fixed order of preference, and names pass through the code
 * page 437 encoder tested at the end.
 */
#include "tqdata/src/save_entries.hpp"

#include <gtest/gtest.h>

#include "tests/support/flex_writer.hpp"
#include "tests/support/save_writer.hpp"
#include "tqdata/src/flex.hpp"
#include "tqdata/src/text.hpp"

namespace {

using support::bytes_of;
using support::kernel_dat;

SaveFile with_vmgate(std::string_view text) {
  SaveFile s;
  save::insert(s, "vmgate.dat", bytes_of(text));
  return s;
}

TEST(Vmgate, FindsTheFirstLineWithTheTrimmedKey) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<std::string> value;
  };
  // A line without '=' is passed over, the value starts after the first '=' so "note=a=b" gives
  // "a=b", and a carriage return at the line end is dropped. Keys are case-sensitive. An empty
  // value is still a value, distinct from a key that is not there.
  const Case cases[] = {
      {"clock = 4500\n", "clock", "4500"},
      {"clock\nclock=7\n", "clock", "7"},
      {"version=2\r\nclock=9\r\nmap=3\r\n", "clock", "9"},
      {"version=2\nmap=3", "map", "3"},
      {"clock=1\nclock=2\n", "clock", "1"},
      {"Clock=1\n", "clock", {}},
      {"note=a=b\n", "note", "a=b"},
      {"key=\n", "key", ""},
      {"", "clock", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(save::vmgate_value(with_vmgate(c.text), c.key), c.value) << c.text;
  EXPECT_EQ(save::vmgate_value(SaveFile{}, "clock"), std::nullopt);
}

TEST(Vmgate, WritesOneLinePerPairReplacingTheOldEntry) {
  SaveFile s = with_vmgate("old=1\n");
  save::write_vmgate(s, {{"version", "2"}, {"clock", "4500"}, {"map", "7"}});
  // The entry was inserted as "vmgate.dat" and is found in upper case, so the write replaces it
  // and does not add a second one.
  EXPECT_EQ(s.at("VMGATE.DAT"), bytes_of("version=2\nclock=4500\nmap=7\n"));
  // No pairs leave an empty entry in the save; it is not removed.
  save::write_vmgate(s, {});
  EXPECT_EQ(s.at("VMGATE.DAT"), Bytes{});
}

TEST(GameClock, KernelClockComesFirstThenVmgateClockThenTicks) {
  SaveFile s = with_vmgate("clock=5\nticks=6\n");
  save::insert(s, "KERNEL.DAT", kernel_dat({.clock = 27000}));
  EXPECT_EQ(save::game_clock(s), 27000u);

  // The clock at offset 64 and the hours after it take 4 bytes each and end at 72, so 71 bytes are
  // one too few and the search moves on to VMGATE.DAT.
  save::insert(s, "KERNEL.DAT", kernel_dat({.clock = 27000, .entry20_size = 71}));
  EXPECT_EQ(save::game_clock(s), 5u) << "entry 20 of 71 bytes holds no clock";

  EXPECT_EQ(save::game_clock(with_vmgate("ticks=6\n")), 6u);
  EXPECT_EQ(save::game_clock(with_vmgate("clock=x\nticks=6\n")), std::nullopt)
      << "a bad clock hides ticks";
  EXPECT_EQ(save::game_clock(SaveFile{}), std::nullopt);
}

TEST(GameClock, VmgateClockIsAnUnsignedDecimal) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> clock;
  };
  // 4294967296 is 2^32, one more than 32 bits hold; it gives none and does not wrap to 0.
  const Case cases[] = {{"+12", 12}, {"-1", {}}, {"12a", {}}, {"4294967296", {}}, {"", {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(save::game_clock(with_vmgate(std::string("clock=") + c.value)), c.clock) << c.value;
  }
}

TEST(KernelFields, PositionsAreEntryOffsetsPlusFieldOffsets) {
  const Bytes kernel = kernel_dat({.clock = 100, .counter = 200});
  auto archive = flex::parse(kernel);
  ASSERT_TRUE(archive);
  const auto clock = save::kernel_clock_pos(kernel);
  ASSERT_TRUE(clock);
  EXPECT_EQ(*clock, (save::KernelField{archive->entries[20].offset + 64, true}));
  EXPECT_EQ(bytes::u32_at(kernel, clock->pos), 100u);
  EXPECT_EQ(bytes::u32_at(kernel, clock->pos + 4), 0u) << "hours";
  // This field is 4 bytes at offset 42, so entry 1 must have at least 46 bytes.
  EXPECT_EQ(save::entry1_word_pos(kernel),
            (save::KernelField{archive->entries[1].offset + 42, true}));
  EXPECT_EQ(save::entry1_word(kernel), 200u);

  const Bytes hours = kernel_dat({.clock = 27000});
  EXPECT_EQ(bytes::u32_at(hours, save::kernel_clock_pos(hours)->pos + 4), 1u);
}

TEST(KernelFields, ShortOrMissingEntriesGiveNothingOrAnInvalidPosition) {
  // Both entries are one byte short of their field. A short entry still yields a position, marked
  // invalid, while an entry that is not there yields none, so callers have to check both.
  const Bytes short_entries = kernel_dat({.entry20_size = 71, .entry1_size = 45});
  ASSERT_TRUE(save::kernel_clock_pos(short_entries));
  EXPECT_FALSE(save::kernel_clock_pos(short_entries)->valid);
  EXPECT_FALSE(save::entry1_word_pos(short_entries)->valid);
  EXPECT_EQ(save::entry1_word(short_entries), std::nullopt);

  support::FlexWriter twenty;
  // Twenty entries are numbered 0 to 19, so entry 20 is missing while entry 1 is long enough.
  for (int i = 0; i < 20; ++i) twenty.add(Bytes(80, 1));
  EXPECT_EQ(save::kernel_clock_pos(twenty.build()), std::nullopt) << "no entry 20";
  EXPECT_TRUE(save::entry1_word_pos(twenty.build()));

  support::FlexWriter absent;
  absent.add(Bytes(4, 0));
  absent.add_absent();
  EXPECT_EQ(save::entry1_word_pos(absent.build()), std::nullopt);
  EXPECT_EQ(save::kernel_clock_pos(bytes_of("not a flex")), std::nullopt);
}

TEST(AvatarName, WritesAtMost31BytesOfCodePage437AtByte6) {
  Bytes avatar(40, 0xAA);
  save::set_avatar_name(avatar, std::string(40, 'x'));
  // The name field is bytes 6 to 37: 31 for the name and one for the closing zero. Bytes 5 and 38
  // belong to something else and must keep their 0xAA.
  EXPECT_EQ(Bytes(avatar.begin() + 6, avatar.begin() + 37), Bytes(31, 'x'));
  EXPECT_EQ(avatar[37], 0);
  EXPECT_EQ(avatar[5], 0xAA);
  EXPECT_EQ(avatar[38], 0xAA);

  save::set_avatar_name(avatar, "Ren\xC3\xA9\xE2\x82\xAC");  // "René€"
  // The two UTF-8 bytes of é become the single byte 0x82, and the euro sign, which code page 437
  // lacks, becomes one '?'.
  EXPECT_EQ(Bytes(avatar.begin() + 6, avatar.begin() + 12), (Bytes{'R', 'e', 'n', 0x82, '?', 0}));
  EXPECT_EQ(avatar[20], 0) << "the old name is cleared";

  // With 37 bytes the last one is number 36, so the closing zero has no place and nothing at all
  // is written.
  Bytes short_file(37, 0xAA);
  save::set_avatar_name(short_file, "Avatar");
  EXPECT_EQ(short_file, Bytes(37, 0xAA));
}

TEST(Cp437, EncodesTheUpperHalfAndReplacesEverythingElse) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  // An unsupported character costs one '?' however many bytes it took. In the last case the
  // literal is split because a hex escape takes as many hex digits as follow, and 'b' would be
  // read as one.
  const Case cases[] = {
      {"Az~", {'A', 'z', '~'}},
      {"\xC3\x87\xC3\xBC", {0x80, 0x81}},                    // Ç ü
      {"\xC3\x9F\xE2\x96\xA0\xC2\xA0", {0xE1, 0xFE, 0xFF}},  // ß ■ no-break space
      {"\xE2\x82\xAC", {'?'}},                               // €
      {"\xF0\x9F\x99\x82", {'?'}},                           // a four-byte character
      {"a\xFF"
       "b",
       {'a', '?', 'b'}},  // invalid UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(gamedata::text_to_cp437(c.text), c.bytes) << c.text;
  // Decoding each upper-half byte and encoding it again must return the same byte, so the two
  // directions have to agree on all 128 characters.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::uint8_t byte = static_cast<std::uint8_t>(b);
    std::string decoded;
    gamedata::push_cp437(ByteView(&byte, 1), decoded);
    EXPECT_EQ(gamedata::text_to_cp437(decoded), Bytes{byte}) << b;
  }
}

}  // namespace
