/*
 * Checks reading and writing of little-endian fields over byte buffers: reads past the end are
 * refused without moving the position, and what the Writer lays down the Reader gets back.
 */
#include "tqdata/src/bytes.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Reader, ReadsLittleEndianFieldsAndStopsAtTheEnd) {
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0x80};
  bytes::Reader r(data);
  EXPECT_EQ(r.u16(), 0x0201);
  EXPECT_EQ(r.u32(), 0xFEFF0403u);
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_FALSE(r.u16()) << "a field that does not fit is refused";
  EXPECT_EQ(r.pos(), 6u) << "and the position stays";
  EXPECT_EQ(r.i8(), -128);
  EXPECT_TRUE(r.at_end());
  EXPECT_FALSE(r.u8());
}

TEST(Reader, OffsetsNearTheTopOfTheRangeNeverWrap) {
  const Bytes data(16, 0);
  const auto huge = std::numeric_limits<std::uint64_t>::max() - 1;
  // Added as 64-bit numbers, 8 + huge wraps to 6, which lies inside the 16 bytes, so the bounds
  // check must not rest on that sum.
  EXPECT_FALSE(bytes::slice(data, 8, huge));
  EXPECT_FALSE(bytes::slice(data, huge, 4));
  EXPECT_FALSE(bytes::u32_at(data, 13));
  EXPECT_TRUE(bytes::u32_at(data, 12));
  bytes::Reader r(data);
  EXPECT_FALSE(r.skip(huge));
  EXPECT_FALSE(r.take(17));
  EXPECT_TRUE(r.take(16));
}

TEST(Writer, WritesWhatTheReaderReads) {
  bytes::Writer w;
  w.u8(7).u16(0xBEEF).i32(-2).text("ok");
  // Offset 1 follows the one-byte 7, so this replaces 0xBEEF.
  w.put_u16(1, 0x1234);
  bytes::Reader r(w.data());
  EXPECT_EQ(r.u8(), 7);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.i32(), -2);
  auto rest = r.take(2);
  ASSERT_TRUE(rest);
  EXPECT_EQ(std::string(rest->begin(), rest->end()), "ok");
}

}  // namespace
