/*
 * Checks how a usecode pointer is resolved to bytes for reading and writing intrinsic arguments.
 * The pointer's first part selects the caller's stack, another process's stack, the globals or a
 * heap id, and its second part is the offset or the id. The caller's stack is passed in directly,
 * while the others are reached through the ScriptMemory interface, faked here by a small process
 * table. Memory is filled with known patterns, so each expected byte can be worked out from its
 * offset.
 */
#include "tqengine/src/usecode/intrinsics/pointers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// This pid has no slot in the table, so its stack can be reached only through the argument the
// caller passes.
constexpr std::uint16_t kOwnPid = 7;
constexpr std::uint16_t kOtherPid = 9;
constexpr std::uint16_t kNativePid = 11;  // a slot without a stack
constexpr std::uint16_t kNoSuchPid = 12;

// The seed tells stacks apart: with seed 1, offsets 10 and 11 hold 31 and 34; with seed 100,
// offset 1 holds 103. Values wrap at 256.
ProcessStack filled(std::uint8_t seed) {
  ProcessStack s;
  for (std::size_t i = 0; i < s.buffer.size(); ++i) {
    s.buffer[i] = static_cast<std::uint8_t>(i * 3 + seed);
  }
  return s;
}

// A process table with one usecode and one native slot, and 1024 bytes of
// globals.
class PointerMachine : public ScriptMemory {
 public:
  // The usecode slot must stay first, as the write test compares slots_[0]. Globals hold the
  // inverted offset, so offset 2 gives 0xFD.
  PointerMachine() {
    slots_.emplace_back(kOtherPid, filled(100));
    slots_.emplace_back(kNativePid, std::nullopt);
    for (std::size_t i = 0; i < globals_.size(); ++i) globals_[i] = static_cast<std::uint8_t>(~i);
  }

  // A native slot and an unknown pid both give null, and the cases below expect zeros or a dropped
  // write for either.
  ProcessStack* stack_of(std::uint16_t pid) override {
    for (auto& [p, s] : slots_) {
      if (p == pid) return s ? &*s : nullptr;
    }
    return nullptr;
  }
  MutableByteView globals() override { return globals_; }

  std::vector<std::pair<std::uint16_t, std::optional<ProcessStack>>> slots_;
  Bytes globals_ = Bytes(1024);
};

struct ReadCase {
  const char* what;
  UsecodePointer pointer;
  std::uint32_t n;
  Bytes expected;
};

TEST(ScriptPointers, ReadsReachEachTargetAndGiveZerosOutsideIt) {
  const ProcessStack own = filled(1);
  // A heap id is not followed: the read gives the id itself, low byte first and padded with zeros,
  // so 0x1234 reads as 34 12 00 00.
  const ReadCase cases[] = {
      {"own stack", pointer::make(kOwnPid, 10), 2, {31, 34}},
      {"own stack past its end", pointer::make(kOwnPid, 4095), 4, {own.buffer[4095], 0, 0, 0}},
      {"own stack far past its end", pointer::make(kOwnPid, 0xFFFF), 2, {0, 0}},
      {"heap string id", pointer::make(0x8002, 7), 4, {7, 0, 0, 0}},
      {"heap id, other tag", pointer::make(0x8000, 0x1234), 4, {0x34, 0x12, 0, 0}},
      {"heap id, one byte", pointer::make(0x8002, 0x1234), 1, {0x34}},
      {"globals", pointer::make(0x8001, 2), 2, {0xFD, 0xFC}},
      {"last globals byte", pointer::make(0x8001, 1023), 2, {0x00, 0}},
      {"globals past their end", pointer::make(0x8001, 1024), 2, {0, 0}},
      {"another process", pointer::make(kOtherPid, 1), 2, {103, 106}},
      {"another process past its end", pointer::make(kOtherPid, 4095), 2, {0x61, 0}},
      {"a native process", pointer::make(kNativePid, 1), 2, {0, 0}},
      {"a pid no slot has", pointer::make(kNoSuchPid, 1), 2, {0, 0}},
      {"nothing asked", pointer::make(kOwnPid, 1), 0, {}},
  };
  for (const auto& c : cases) {
    PointerMachine m;
    EXPECT_EQ(intrinsics::read_arg_bytes(m, kOwnPid, own, c.pointer, c.n), c.expected) << c.what;
  }
}

// The table's slot for pid 9 starts with 100 and the passed stack with 1, so the result shows
// which one was read.
TEST(ScriptPointers, TheCallersOwnPidNamesTheStackItHoldsNotTheTablesSlot) {
  PointerMachine m;
  const ProcessStack own = filled(1);
  EXPECT_EQ(intrinsics::read_arg_bytes(m, kOtherPid, own, pointer::make(kOtherPid, 0), 1),
            Bytes{1});
}

struct WriteCase {
  const char* what;
  UsecodePointer pointer;
  int own_changes, other_changes, global_changes;
};

// Walks the length of a, so b must be at least as long.
int differences(ByteView a, ByteView b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST(ScriptPointers, WritesLandInTheTargetAndDropTheBytesPastIt) {
  // Four bytes are written each time; at offset 4094 of a 4096-byte stack only two fit.
  const WriteCase cases[] = {
      {"own stack", pointer::make(kOwnPid, 100), 4, 0, 0},
      {"own stack at its last byte", pointer::make(kOwnPid, 4095), 1, 0, 0},
      {"own stack far past its end", pointer::make(kOwnPid, 0xFFFF), 0, 0, 0},
      {"globals", pointer::make(0x8001, 5), 0, 0, 4},
      {"globals at the last byte", pointer::make(0x8001, 1023), 0, 0, 1},
      {"heap string", pointer::make(0x8002, 5), 0, 0, 0},
      {"heap object", pointer::make(0x8000, 5), 0, 0, 0},
      {"another process", pointer::make(kOtherPid, 4094), 0, 2, 0},
      {"a native process", pointer::make(kNativePid, 5), 0, 0, 0},
      {"a pid no slot has", pointer::make(kNoSuchPid, 5), 0, 0, 0},
  };
  // 0xEE differs from the bytes already at the targeted offsets, so the count of changes equals
  // the count of bytes written.
  const Bytes value{0xEE, 0xEE, 0xEE, 0xEE};
  for (const auto& c : cases) {
    PointerMachine m;
    ProcessStack own = filled(1);
    const PointerMachine before;
    intrinsics::write_arg_bytes(m, kOwnPid, own, c.pointer, value);
    EXPECT_EQ(differences(own.buffer, filled(1).buffer), c.own_changes) << c.what;
    EXPECT_EQ(differences(m.slots_[0].second->buffer, before.slots_[0].second->buffer),
              c.other_changes)
        << c.what;
    EXPECT_EQ(differences(m.globals_, before.globals_), c.global_changes) << c.what;
    // A write past the end must not make the globals grow.
    EXPECT_EQ(m.globals_.size(), 1024u) << c.what;
  }
}

// Heap ids are left out because writes to them are dropped.
TEST(ScriptPointers, AWriteReadsBackThroughTheSamePointer) {
  PointerMachine m;
  ProcessStack own;
  for (const UsecodePointer p :
       {pointer::make(kOwnPid, 40), pointer::make(0x8001, 40), pointer::make(kOtherPid, 40)}) {
    intrinsics::write_arg_bytes(m, kOwnPid, own, p, Bytes{1, 2, 3});
    EXPECT_EQ(intrinsics::read_arg_bytes(m, kOwnPid, own, p, 3), (Bytes{1, 2, 3})) << p;
  }
}

}  // namespace
