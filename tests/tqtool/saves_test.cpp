#include "tqtool/src/saves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

Bytes entry(std::string_view name_field, std::size_t header = 6) {
  Bytes bytes(header + name_field.size(), 0xAA);
  std::copy(name_field.begin(), name_field.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(header));
  return bytes;
}

TEST(SaveAvatarName, ReadsUpToTheFirstZeroFromOffsetSix) {
  EXPECT_EQ(cli::save_avatar_name(entry(std::string_view("Rowan\0junk", 10))), "Rowan");
  EXPECT_EQ(cli::save_avatar_name(entry("Rowan")), "Rowan");  // no zero before the end
}

TEST(SaveAvatarName, ReadsEachByteAsLatin1) {
  // 0xE9 é, 0xDF ß, 0x80 a C1 control: each byte is the code point of its value.
  EXPECT_EQ(cli::save_avatar_name(entry("Ren\xE9\xDF\x80")), "Ren\xC3\xA9\xC3\x9F\xC2\x80");
}

TEST(SaveAvatarName, StopsAfterThirtyTwoBytes) {
  const std::string forty(40, 'x');
  EXPECT_EQ(cli::save_avatar_name(entry(forty)), std::string(32, 'x'));
}

TEST(SaveAvatarName, IsAbsentForShortEntriesAndEmptyNames) {
  EXPECT_EQ(cli::save_avatar_name(Bytes{}), std::nullopt);
  EXPECT_EQ(cli::save_avatar_name(entry("")), std::nullopt);  // 6 bytes
  EXPECT_EQ(cli::save_avatar_name(entry("", 5)), std::nullopt);
  EXPECT_EQ(cli::save_avatar_name(entry(std::string_view("\0Rowan", 6))), std::nullopt);
  EXPECT_EQ(cli::save_avatar_name(entry("A")), "A");  // 7 bytes
}

}  // namespace
