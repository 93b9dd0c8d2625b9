/*
 * Checks the 4096-byte stack of a script process, which grows down from sp 4096 (empty) to sp 0
 * (full). Entering a call pushes a six-byte record of the caller's bp, ip and class number and
 * points bp at it; leaving goes back to bp and pops that record. Locals and arguments are reached
 * by a signed offset from bp. Pushes, pops and enters that do not fit report an error and leave sp
 * alone, while leaving and local accesses cope with whatever bp a script has set.
 */
#include "tqengine/src/usecode/stack.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A stack whose byte i holds i & 0xFF, so reads show where they came from.
ProcessStack patterned(std::uint32_t sp) {
  ProcessStack s;
  // The cast wraps every 256 bytes, so the top two bytes, 4094 and 4095, hold 0xFE and 0xFF.
  for (std::size_t i = 0; i < s.buffer.size(); ++i) s.buffer[i] = static_cast<std::uint8_t>(i);
  s.sp = sp;
  return s;
}

struct BoundCase {
  const char* what;
  std::uint32_t sp;
  int push_bytes;  // > 0 pushes that many bytes, < 0 pops that many
  std::optional<StackError> error;
  std::uint32_t sp_after;
};

TEST(ProcessStack, PushAndPopStopAtTheEndsAndMoveNothingWhenTheyFail) {
  // A pop has 4096 - sp bytes to take and a push has sp bytes of room: at sp 4095 one byte is
  // left, so popping 2 fails.
  const BoundCase cases[] = {
      {"pop 2 with one byte left", 4095, -2, StackError::Underflow, 4095},
      {"pop 2 with two bytes left", 4094, -2, std::nullopt, 4096},
      {"pop 0 from an empty stack", 4096, 0, std::nullopt, 4096},
      {"pop 4 with three left", 4093, -4, StackError::Underflow, 4093},
      {"push 4 with sp 3", 3, 4, StackError::Overflow, 3},
      {"push 4 with sp 4", 4, 4, std::nullopt, 0},
      {"push 1 onto a full stack", 0, 1, StackError::Overflow, 0},
  };
  for (const auto& c : cases) {
    ProcessStack s = patterned(c.sp);
    std::optional<StackError> error;
    // A count of 0 goes to the pop branch, where the result is empty and its front must not be
    // read.
    if (c.push_bytes > 0) {
      const Bytes value(static_cast<std::size_t>(c.push_bytes), 0xAB);
      if (auto r = stack::push(s, value); !r) error = r.error();
    } else {
      auto r = stack::pop(s, static_cast<std::uint32_t>(-c.push_bytes));
      if (!r) {
        error = r.error();
      } else if (c.push_bytes < 0) {
        // A pop starts at the old sp: from 4094 the first byte is 0xFE.
        EXPECT_EQ(r->front(), static_cast<std::uint8_t>(c.sp)) << c.what;
      }
    }
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(s.sp, c.sp_after) << c.what;
  }
}

TEST(ProcessStack, WordsAndDwordsAreLittleEndianAndPopInReverseOrder) {
  ProcessStack s;
  ASSERT_TRUE(stack::push_word(s, 0x1234));
  ASSERT_TRUE(stack::push_dword(s, 0xA1B2C3D4));
  // 4096 - 2 - 4 = 4090. The dword pushed last lies lowest, so it is the first to be popped.
  EXPECT_EQ(s.sp, 4090u);
  EXPECT_EQ(Bytes(s.buffer.begin() + 4090, s.buffer.end()),
            (Bytes{0xD4, 0xC3, 0xB2, 0xA1, 0x34, 0x12}));
  EXPECT_EQ(*stack::pop_dword(s), 0xA1B2C3D4u);
  EXPECT_EQ(*stack::pop_word(s), 0x1234u);
  EXPECT_EQ(stack::pop_word(s).error(), StackError::Underflow);
}

TEST(ProcessStack, ErrorTextsAreTheOnesTheErrorLinePrints) {
  EXPECT_EQ(stack::message(StackError::Overflow), "stack overflow");
  EXPECT_EQ(stack::message(StackError::Underflow), "stack underflow");
  EXPECT_EQ(stack::message(StackError::PointerOutOfRange), "stack pointer out of range");
}

TEST(ProcessStack, SettingSpOutsideTheBufferIsRefused) {
  ProcessStack s;
  // 1 << 40 cut to 32 bits would be 0, a valid sp, so the range must be checked on the full 64-bit
  // value.
  for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{4097}, std::int64_t{1} << 40}) {
    EXPECT_EQ(stack::set_sp(s, bad).error(), StackError::PointerOutOfRange) << bad;
    EXPECT_EQ(s.sp, 4096u);
  }
  EXPECT_TRUE(stack::set_sp(s, 0));
  EXPECT_TRUE(stack::set_sp(s, 4096));
}

TEST(ProcessFrames, TheFirstFrameOfAFreshStackIsTheStartFrame) {
  ProcessStack s;
  EXPECT_EQ(s.buffer, (std::array<std::uint8_t, 4096>{}));
  EXPECT_EQ(s.sp, 4096u);
  ASSERT_TRUE(stack::enter(s, 5, 152));
  EXPECT_EQ(s.sp, 4090u);
  EXPECT_EQ(s.bp, 4090u);
  EXPECT_EQ(s.class_number, 5);
  EXPECT_EQ(s.ip, 152u);
  // From the low end: bp 0, ip 0xFFFF and class 0xFFFF, the values of a stack that has entered
  // nothing. Popping them back makes leave return true, which marks the start frame.
  EXPECT_EQ(Bytes(s.buffer.begin() + 4090, s.buffer.end()),
            (Bytes{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(stack::leave(s));
  EXPECT_EQ(s.sp, 4096u);
  EXPECT_EQ(s.bp, 0u);
  EXPECT_EQ(s.ip, 0xFFFFu);
  EXPECT_EQ(s.class_number, 0xFFFF);
}

TEST(ProcessFrames, LeavingACallRestoresTheCallersFrameAndDropsItsLocals) {
  ProcessStack s;
  ASSERT_TRUE(stack::enter(s, 5, 152));
  ASSERT_TRUE(stack::push_word(s, 7));
  s.ip = 0x12345;  // only the low 16 bits are saved
  ASSERT_TRUE(stack::enter(s, 9, 300));
  ASSERT_TRUE(stack::push_dword(s, 1));  // a local of the callee
  // The caller's record ends at 4090, the word 7 takes sp to 4088, and the second record takes it
  // to 4082. Leaving drops the dword by going back to 4082, then pops six bytes to 4088, where the
  // 7 is on top again.
  EXPECT_EQ(s.bp, 4082u);
  EXPECT_FALSE(stack::leave(s));
  EXPECT_EQ(s.sp, 4088u);
  EXPECT_EQ(s.bp, 4090u);
  EXPECT_EQ(s.ip, 0x2345u);
  EXPECT_EQ(s.class_number, 5);
  EXPECT_EQ(*stack::pop_word(s), 7u);
}

TEST(ProcessFrames, EnterNeedsSixBytesBelowSp) {
  ProcessStack s;
  s.sp = 5;
  // The room for the whole record is checked before anything changes, so neither sp nor the class
  // number moves.
  EXPECT_EQ(stack::enter(s, 1, 200).error(), StackError::Overflow);
  EXPECT_EQ(s.sp, 5u);
  EXPECT_EQ(s.class_number, 0xFFFF);
  s.sp = 6;
  EXPECT_TRUE(stack::enter(s, 1, 200));
  EXPECT_EQ(s.sp, 0u);
}

// The fields from sp on are the values expected after leaving, not inputs.
struct LeaveCase {
  const char* what;
  std::uint32_t bp;  // as a script may have left it
  std::uint32_t sp, saved_bp, ip;
  std::uint16_t class_number;
  bool start;
};

TEST(ProcessFrames, LeaveFromAnyBpNeverFailsAndEndsWhenTheFrameCannotBePopped) {
  // Byte i of the stack holds i & 0xFF, so a saved word at a reads (a+1)(a).
  const LeaveCase cases[] = {
      {"bp past the buffer", 0xFFFF, 4096, 0xFFFF, 0xFFFF, 0xFFFF, true},
      {"one byte under bp", 4095, 4095, 0xFFFF, 0xFFFF, 0xFFFF, true},
      {"room for two words", 4092, 4096, 0xFDFC, 0xFFFE, 0xFFFF, false},
      {"a whole record", 4090, 4096, 0xFBFA, 0xFDFC, 0xFFFE, false},
      {"bp 0", 0, 6, 0x0100, 0x0302, 0x0504, false},
  };
  for (const auto& c : cases) {
    // The sp of 100 must not matter, since leave starts from bp.
    ProcessStack s = patterned(100);
    s.bp = c.bp;
    EXPECT_EQ(stack::leave(s), c.start) << c.what;
    EXPECT_EQ(s.sp, c.sp) << c.what;
    EXPECT_EQ(s.bp, c.saved_bp) << c.what;
    EXPECT_EQ(s.ip, c.ip) << c.what;
    EXPECT_EQ(s.class_number, c.class_number) << c.what;
  }
}

struct LocalCase {
  const char* what;
  std::uint32_t bp;
  std::int8_t offset;
  Bytes read;   // four bytes from the local
  int written;  // how many of four written bytes land
};

TEST(ProcessLocals, AccessesOutsideTheBufferReadZerosAndDropWrites) {
  // Each byte is checked on its own: bp 1 with offset -3 covers addresses -2 to 1, so the first
  // two read 0 and only bytes 0 and 1 are real.
  const LocalCase cases[] = {
      {"inside", 100, -4, {96, 97, 98, 99}, 4},
      {"straddling the top", 4095, 0, {0xFF, 0, 0, 0}, 1},
      {"straddling the bottom", 1, -3, {0, 0, 0, 1}, 2},
      {"below the buffer", 0, -128, {0, 0, 0, 0}, 0},
      {"bp far past the buffer", 0xFFFF, -128, {0, 0, 0, 0}, 0},
      {"argument above the record", 4080, 14, {0xFE, 0xFF, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    ProcessStack s = patterned(0);
    s.bp = c.bp;
    EXPECT_EQ(stack::read_local(s, c.offset, 4), c.read) << c.what;
    const auto before = s.buffer;
    // None of the bytes hit in these cases holds 0xEE beforehand, so each write that lands shows
    // up as a change.
    stack::set_local_dword(s, c.offset, 0xEEEEEEEE);
    int changed = 0;
    for (std::size_t i = 0; i < s.buffer.size(); ++i) changed += s.buffer[i] != before[i];
    EXPECT_EQ(changed, c.written) << c.what;
  }
}

TEST(ProcessLocals, WordsStraddlingTheTopKeepTheirLowByte) {
  ProcessStack s = patterned(0);
  s.bp = 4095;
  EXPECT_EQ(stack::local_word(s, 0), 0x00FFu);
  // Bytes 4094 and 4095 give 0xFE and 0xFF, and the two past the top read as 0.
  EXPECT_EQ(stack::local_dword(s, -1), 0x0000FFFEu);
  // The low byte 0x34 lands in 4095; the high byte 0x12 falls past the top and is dropped, not
  // wrapped round.
  stack::set_local_word(s, 0, 0x1234);
  EXPECT_EQ(s.buffer[4095], 0x34);
  EXPECT_EQ(s.buffer[4094], 0xFE);
}

}  // namespace
