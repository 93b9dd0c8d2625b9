/*
 * Checks the animation table parser and its lookups against files made by AnimWriter or patched by
 * hand. The tests cover the bit layout of a frame record, the difference between a missing action
 * and one with no frames, and offsets that leave the file. Others pin down that tables and actions
 * at one offset are decoded once and shared, and that overlapping actions can't make the result
 * far larger than the file.
 */
#include "tqdata/src/anim.hpp"

#include <gtest/gtest.h>

#include "tests/support/anim_writer.hpp"

namespace {

using support::AnimWriter;
using support::frame_bytes;
using support::simple_action;

TEST(AnimFrames, UnpackFrameFlagsHeightAndAdvance) {
  // The first two bytes make the word 0xFFFF: its low 11 bits are the frame, 2047, and its high 5
  // bits, 0xF800, join the last byte, 0x20, as flags 0xF820. 0xFE is a signed height of -2.
  const std::uint8_t record[6] = {0xFF, 0xFF, 0xFE, 0x09, 0x02, 0x20};
  const AnimFrame f = anim::unpack_frame(record);
  EXPECT_EQ(f.frame, 2047u);
  EXPECT_EQ(f.frame_flags, 0xF820);
  EXPECT_EQ(f.z_offset, -2);
  EXPECT_EQ(f.advance, 2);
  EXPECT_EQ(f.sound, 9) << "byte 3 kept for the sound it names";
}

TEST(AnimTable, ReadsActionsWithTheirHeaderAndDirections) {
  AnimWriter w;
  w.action(2, 1, simple_action(4, 100, 0x0805, 3)).action(2, 63, simple_action(0));
  const Bytes file = w.build();
  const AnimTable table = anim::parse(file, anim::shape_count(file.size()));
  ASSERT_EQ(table.size(), anim::shape_count(file.size()));
  ASSERT_FALSE(table.shapes[0]);
  const AnimAction* walk = anim::action(table, 2, 1);
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->flags, 0x0805);
  EXPECT_EQ(walk->frame_delay, 3);
  EXPECT_EQ(walk->frame_count(), 4u);
  // simple_action numbers its frames first + 10 * direction + step, so direction 7, step 3 from
  // 100 is 173.
  EXPECT_EQ(walk->directions[7][3].frame, 100u + 70 + 3);
  const AnimAction* empty = anim::action(table, 2, 63);
  ASSERT_TRUE(empty) << "n = 0 is present";
  for (const auto& d : empty->directions) EXPECT_TRUE(d.empty());
  EXPECT_FALSE(anim::action(table, 2, 0));
  // Action numbers run from 0 to 63, so 64 has to be refused and not read past the array.
  EXPECT_FALSE(anim::action(table, 2, 64));
}

// One 4-byte word per shape, capped at 2048: 16384 bytes would hold 4096 words.
TEST(AnimTable, ShapeCountFollowsTheFileLength) {
  EXPECT_EQ(anim::shape_count(4000), 1000u);
  EXPECT_EQ(anim::shape_count(16384), 2048u);
  EXPECT_EQ(anim::shape_count(100000), 2048u);
  EXPECT_EQ(anim::shape_count(3), 0u);
  EXPECT_TRUE(anim::parse(Bytes(3, 0), 5).empty()) << "no shape word fits";
}

TEST(AnimTable, ActionRunningPastTheEndIsNoneAndTheOthersStay) {
  AnimWriter w;
  w.action(1, 0, simple_action(2)).action(1, 1, simple_action(3));
  Bytes file = w.build();
  // Action 1 of shape 1 is written after action 0: point it near the end
  // so that its 144 frame bytes overrun by 10.
  const std::uint32_t table_at = bytes::load_u32(file.data() + 4);
  // An action is 4 header bytes and 8 directions of 6-byte frames, so 3 frames take 8 * 3 * 6 =
  // 144. Starting here, it ends 10 bytes past the file.
  const std::uint32_t p = static_cast<std::uint32_t>(file.size() + 10 - 4 - 144);
  file[p] = 3;
  // Only the low two bytes of action 1's offset are replaced, which relies on the upper two being
  // zero.
  file[table_at + 4] = static_cast<std::uint8_t>(p);
  file[table_at + 5] = static_cast<std::uint8_t>(p >> 8);
  const AnimTable table = anim::parse(file, anim::shape_count(file.size()));
  EXPECT_TRUE(anim::action(table, 1, 0));
  EXPECT_FALSE(anim::action(table, 1, 1));
}

TEST(AnimTable, OffsetsOutsideTheFileGiveNone) {
  bytes::Writer w;
  // The file is 12 bytes long, so shape 0's table holds just its first slot. A nonzero shape word
  // still gives a shape, with all its actions empty, even when the word points outside.
  w.u32(8).u32(0xFFFFFFF0u);  // shape 0's table at 8, shape 1's past the end
  w.u32(0xFFFFFFFFu);         // shape 0's action 0 past the end; the rest cut off
  const Bytes file = w.take();
  const AnimTable table = anim::parse(file, 2);
  ASSERT_EQ(table.size(), 2u);
  ASSERT_TRUE(table.shapes[0]);
  for (const auto& a : table.shapes[0]->actions) EXPECT_FALSE(a);
  ASSERT_TRUE(table.shapes[1]);
  for (const auto& a : table.shapes[1]->actions) EXPECT_FALSE(a);
}

TEST(AnimTable, ActionsAtOneOffsetAreDecodedOnceAndShared) {
  AnimWriter w;
  w.action(2, 0, simple_action(5));
  for (std::uint32_t a = 1; a < 64; ++a) w.alias(2, a, 2, 0);
  for (std::uint32_t a = 0; a < 64; ++a) w.alias(3, a, 2, 0);
  const Bytes file = w.build();
  const AnimTable table = anim::parse(file, 4);
  EXPECT_EQ(table.shapes[2]->actions[0].get(), table.shapes[3]->actions[63].get());
  // 64 slots in each of two shapes make 128 owners; the exact count also shows that the parser
  // keeps no reference of its own.
  EXPECT_EQ(table.shapes[2]->actions[0].use_count(), 128);
}

TEST(AnimTable, ManyShapesOverOneTableDecodeItOnce) {
  // 2048 shape words all naming one table whose 64 actions name one big
  // action: separately decoded, this would be 131,072 copies.
  AnimWriter w;
  w.action(0, 0, simple_action(255));
  for (std::uint32_t a = 1; a < 64; ++a) w.alias(0, a, 0, 0);
  Bytes file = w.build();
  const std::uint32_t table_at = bytes::load_u32(file.data());
  Bytes big(4 * 2048, 0);
  // The shape table grows from 4 to 8192 bytes, so what followed it moves by 8188, and each shape
  // word names the moved table.
  for (std::size_t s = 0; s < 2048; ++s) {
    for (int b = 0; b < 4; ++b)
      big[4 * s + b] = static_cast<std::uint8_t>((table_at + big.size() - 4) >> (8 * b));
  }
  // Shift everything after shape 0's word by the longer shape table.
  Bytes shifted(big);
  shifted.insert(shifted.end(), file.begin() + 4, file.end());
  // Action slots hold offsets from the start of the file, so they need the same 8188 added.
  for (std::size_t a = 0; a < 64; ++a) {
    const std::size_t at = table_at + big.size() - 4 + 4 * a;
    const std::uint32_t p =
        bytes::load_u32(shifted.data() + at) + static_cast<std::uint32_t>(big.size() - 4);
    for (int b = 0; b < 4; ++b) shifted[at + b] = static_cast<std::uint8_t>(p >> (8 * b));
  }
  const AnimTable table = anim::parse(shifted, 2048);
  ASSERT_EQ(table.size(), 2048u);
  ASSERT_TRUE(anim::action(table, 2047, 63));
  // Equal pointers prove sharing; equal contents would also pass with separate copies.
  EXPECT_EQ(table.shapes[0].get(), table.shapes[2047].get());
  EXPECT_EQ(anim::action(table, 0, 0), anim::action(table, 1000, 40));
  EXPECT_EQ(anim::action(table, 5, 5)->frame_count(), 255u);
}

TEST(AnimTable, OverlappingActionsCannotExpandFarBeyondTheFile) {
  // One shape whose 64 actions start one byte apart in a run of 0xFF bytes:
  // each claims 255 frames a direction over nearly the same bytes.
  const std::size_t p = 4 + 256;
  // The action table fills bytes 4 to 259 and the actions start at 260 to 323. The length, 12568
  // bytes, leaves room for all 255 frames in 8 directions even from the last start, so no action
  // is dropped for overrunning.
  Bytes file(p + 64 + 4 + 48 * 255, 0xFF);
  file[0] = 4;
  file[1] = file[2] = file[3] = 0;
  for (std::uint32_t a = 0; a < 64; ++a) {
    for (int b = 0; b < 4; ++b) file[4 + 4 * a + b] = static_cast<std::uint8_t>((p + a) >> (8 * b));
  }
  const AnimTable table = anim::parse(file, 1);
  std::size_t frames = 0;
  for (const auto& a : table.shapes[0]->actions) frames += a ? 8 * a->frame_count() : 0;
  EXPECT_TRUE(table.shapes[0]->actions[0]) << "the first actions are decoded";
  // Full decoding would give 64 * 2040 = 130,560 frames. The limit here is 4 * 2094 + 2040 =
  // 10,416, the last term letting one action cross the budget. The lower bound, 2094, needs at
  // least two actions decoded.
  EXPECT_LE(frames, 4 * (file.size() / 6) + 8 * 255);
  EXPECT_GT(frames, file.size() / 6);
}

TEST(AnimLookup, StepWrapsAndMissingLevelsGiveNothing) {
  AnimWriter w;
  w.action(4, 2, simple_action(4, 0)).action(4, 3, simple_action(0));
  const Bytes file = w.build();
  const AnimTable table = anim::parse(file, anim::shape_count(file.size()));
  // Step 9 of 4 frames wraps to step 1; in direction 1 that is frame 0 + 10 + 1 = 11.
  const AnimFrame* f = anim::frame_at(table, 4, 2, 1, 9);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->frame, 10u + 1);
  // Each lookup below fails at a different level, and each has to return null before the next
  // level is touched.
  EXPECT_FALSE(anim::frame_at(table, 4, 2, 8, 0)) << "direction 8";
  EXPECT_FALSE(anim::frame_at(table, 4, 3, 0, 0)) << "no frames";
  EXPECT_FALSE(anim::frame_at(table, 4, 1, 0, 0)) << "no action";
  EXPECT_FALSE(anim::frame_at(table, 3, 2, 0, 0)) << "no shape";
  EXPECT_FALSE(anim::frame_at(table, 70000, 2, 0, 0)) << "past the table";
}

}  // namespace
