// What intrinsic bodies share: argument reads, writes through pointer
// arguments, the outermost container's position, the read-change-write of
// item records.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/intrinsics/calls.hpp"

namespace {

using intrinsics::RecordChange;

// Checks the helpers that intrinsic bodies use to read arguments, write through pointers and read
// or change item records. The argument bytes hold a pointer, the pointer leads to an item number
// on the process stack, and that number picks a record in a fake host. Tests set up this chain
// with CallFixture, run helpers on the call it builds, then check what came back or what changed
// in the fixture.
constexpr std::uint16_t kPid = 1;

// A call of process 1, whose stack holds item number 300 at offset 0x100.
struct CallFixture {
  explicit CallFixture(Bytes arguments) : args(std::move(arguments)) {
    stack.buffer[0x100] = 0x2C;
    stack.buffer[0x101] = 0x01;
    host.items[300] = StoredItem{.x = 10, .y = 20, .z = 3, .quality = 5};
  }
  // The call works on the fixture's own stack, machine and host, so helpers' writes show up in the
  // fixture, which must outlive the call.
  IntrinsicCall call() { return {machine, stack, args, archive, host, kPid}; }

  UsecodeVm machine;
  ProcessStack stack;
  const UsecodeFile archive;
  uctest::FakeHost host;
  Bytes args;
};

// The pointer (pid 1, offset 0x100) to item 300, then a word and a dword.
const Bytes kItemArgs = {0x00, 0x01, 0x01, 0x00, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12};

TEST(IntrinsicCalls, ArgumentsReadAtTheirOffsetsAndZeroPastTheEnd) {
  CallFixture f(kItemArgs);
  IntrinsicCall c = f.call();
  // Bytes 00 01 01 00 are offset 0x100, then pid 1, low byte first; the word stored there, 2C 01,
  // is 300.
  EXPECT_EQ(intrinsics::arg_item(c), 300);
  EXPECT_EQ(intrinsics::arg_word(c, 4), 0x1234);
  EXPECT_EQ(intrinsics::arg_sword(c, 6), 0x5678);
  EXPECT_EQ(intrinsics::arg_dword(c, 6), 0x12345678u);
  EXPECT_EQ(intrinsics::arg_byte(c, 9), 0x12);
  // Partly or wholly past the ten bytes.
  EXPECT_EQ(intrinsics::arg_word(c, 9), 0);
  // Bytes 8 and 9 exist, but a read that runs past the end gives 0, not the part that was there.
  EXPECT_EQ(intrinsics::arg_dword(c, 8), 0u);
  EXPECT_EQ(intrinsics::arg_byte(c, 10), 0);
  // Offset plus size wraps to 1 in 32 bits, so a bounds check on that sum would let this read
  // through.
  EXPECT_EQ(intrinsics::arg_word(c, 0xFFFFFFFF), 0);

  CallFixture none({});
  IntrinsicCall empty = none.call();
  EXPECT_EQ(intrinsics::arg_item(empty), 0);
}

TEST(IntrinsicCalls, WritesThroughPointersReachTheStackAndTheGlobals) {
  CallFixture f(kItemArgs);
  f.machine.global_bytes.assign(4, 0);
  IntrinsicCall c = f.call();
  const std::uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
  intrinsics::write_arg_bytes(c, pointer::make(kPid, 0x200), bytes);
  EXPECT_EQ(f.stack.buffer[0x202], 0xCC);
  intrinsics::write_arg_bytes(c, pointer::make(pointer::kGlobals, 2), bytes);
  // Three bytes from offset 2 overrun the four globals: AA and BB land, CC is dropped and the
  // vector does not grow.
  EXPECT_EQ(f.machine.global_bytes, (Bytes{0, 0, 0xAA, 0xBB}));
  intrinsics::write_arg_bytes(c, pointer::make(kPid, 0xFFF), bytes);
  EXPECT_EQ(f.stack.buffer[0xFFF], 0xAA);
}

TEST(IntrinsicCalls, WorldPositionIsTheOutermostContainersUpTo32Levels) {
  CallFixture f({});
  // Item 1000 lies in 1001, which lies in 1002, ... 40 levels deep.
  for (std::uint16_t n = 1000; n < 1040; ++n) {
    f.host.holders[n] = {holder::kContainer, static_cast<std::uint16_t>(n + 1)};
    f.host.items[n] = StoredItem{.x = n};
  }
  f.host.items[1040] = StoredItem{.x = 1040};
  IntrinsicCall c = f.call();
  // Each x equals its item's number, so the result tells where the climb stopped: 32 steps from
  // 1000 is 1032, although 1033 still holds that item.
  EXPECT_EQ(intrinsics::item_world_position(c, 1000)->x, 1032);
  EXPECT_EQ(intrinsics::item_world_position(c, 1030)->x, 1040);
  EXPECT_EQ(intrinsics::item_world_position(c, 300)->x, 10);
  EXPECT_FALSE(intrinsics::item_world_position(c, 7));
  // Held in another way (worn, say): the item's own record.
  f.host.holders[300] = {2, 1040};
  EXPECT_EQ(intrinsics::item_world_position(c, 300)->x, 10);
}

struct ChangeCase {
  RecordChange change;
  std::uint32_t value;
  StoredItem before;
  StoredItem after;
};

// Whole records are compared, so a change that also touched another field would fail. The egg
// ranges are the two halves of a byte: 3 turns 0x5A into 0x3A or 0x53, and 0x1F is cut to F.
// Quality keeps 16 bits, so 0x10007 becomes 7, while frame and shape keep the wider value.
TEST(IntrinsicCalls, RecordChangesWriteOneFieldBack) {
  const ChangeCase cases[] = {
      {RecordChange::EggXRange, 3, {.npc_array = 0x5A}, {.npc_array = 0x3A}},
      {RecordChange::EggYRange, 3, {.npc_array = 0x5A}, {.npc_array = 0x53}},
      {RecordChange::EggYRange, 0x1F, {.npc_array = 0x50}, {.npc_array = 0x5F}},
      {RecordChange::SecondExtra, 0x1FE, {.map_array = 1}, {.map_array = 0xFE}},
      {RecordChange::AndFlags, 0x0F0F, {.flags = 0x1234}, {.flags = 0x0204}},
      {RecordChange::OrFlags, 0x0F00, {.flags = 0x1234}, {.flags = 0x1F34}},
      {RecordChange::ClearWindowOpen, 0, {.flags = 0x0301}, {.flags = 0x0201}},
      {RecordChange::SetWindowOpen, 0, {.flags = 0x0001}, {.flags = 0x0101}},
      {RecordChange::Quality, 0x10007, {.quality = 1}, {.quality = 7}},
      {RecordChange::Frame, 0x10002, {.frame = 1}, {.frame = 0x10002}},
      {RecordChange::Shape, 0x20001, {.shape = 1}, {.shape = 0x20001}},
  };
  for (const auto& c : cases) {
    CallFixture f(kItemArgs);
    f.host.items[300] = c.before;
    IntrinsicCall call = f.call();
    intrinsics::change_item_record(call, c.change, c.value);
    EXPECT_EQ(f.host.items[300], c.after) << static_cast<int>(c.change);
  }
}

TEST(IntrinsicCalls, PositionChangeSetsTheMapNumberToo) {
  CallFixture f(kItemArgs);
  IntrinsicCall c = f.call();
  intrinsics::change_item_position(c, -5, 600, 16, 9);
  const StoredItem want{.x = -5, .y = 600, .z = 16, .quality = 5, .map_array = 9};
  EXPECT_EQ(f.host.items[300], want);
}

TEST(IntrinsicCalls, ChangesOfAMissingItemWriteNothing) {
  CallFixture f({0x00, 0x02, 0x01, 0x00});  // names the zero word at 0x200
  IntrinsicCall c = f.call();
  intrinsics::change_item_record(c, RecordChange::Quality, 9);
  intrinsics::change_item_position(c, 1, 2, 3, 4);
  // The size would be 2 if a change had made a record for item 0.
  EXPECT_EQ(f.host.items.size(), 1u);
  EXPECT_EQ(f.host.items[300].quality, 5);
}

}  // namespace
