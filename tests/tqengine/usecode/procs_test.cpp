// The process table: pids, the limit, start stacks, events, finishing,
// waiting and the clearings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"

namespace {

using uctest::Machine;

const char* kIdle = "class Main\nmain:\n suspend\n";

// Adds a process that runs no script, which stays until something finishes or clears it. Returns
// its pid, or 0 when the table is full.
std::uint16_t native(UsecodeVm& vm, std::uint16_t item = 0, std::uint16_t type = 0) {
  return procs::insert(vm, std::nullopt, NativeBody{}, item, type);
}

// The limit is on slots, so finished processes not yet removed count towards it.
void fill_table(UsecodeVm& vm) {
  while (vm.processes.size() < procs::kMaxProcesses) native(vm);
}

TEST(Procs, PidsWrapAfterTheLastAndSkipThoseInUse) {
  Machine m(kIdle);
  EXPECT_EQ(native(m.vm), 1);
  // 0x7FF0 is the last pid given; the search then goes on from 1, which is taken, and settles on
  // 2.
  m.vm.next_pid = 0x7FF0;
  EXPECT_EQ(native(m.vm), 0x7FF0);
  EXPECT_EQ(native(m.vm), 2);  // 1 is still in the table
  EXPECT_EQ(m.vm.next_pid, 3);
}

TEST(Procs, RefusalsAtTheLimitArePrintedAtPowersOfTwoOfTheErrorCount) {
  Machine m(kIdle);
  fill_table(m.vm);
  // Each round is refused twice, once for a script and once for a native process, so nine rounds
  // make 18 errors.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(m.start("Main", "main"), 0);
    EXPECT_EQ(native(m.vm), 0);
  }
  EXPECT_EQ(m.vm.error_count, 18u);
  EXPECT_EQ(m.vm.processes.size(), procs::kMaxProcesses);
  // Counts 1, 2, 4, 8 and 16.
  const std::string line = "usecode: 1024 processes running; refusing to start more";
  EXPECT_EQ(m.lines, std::vector<std::string>(5, line));
}

TEST(Procs, RefusalCountIsSharedWithScriptErrors) {
  Machine m(kIdle);
  fill_table(m.vm);
  // With two errors already counted, the refusals become the third and fourth, and only 4 is a
  // power of two.
  m.vm.error_count = 2;
  native(m.vm);  // 3: silent
  native(m.vm);  // 4: printed
  EXPECT_EQ(m.lines.size(), 1u);
}

// The stack fills downwards from 4096: three this-bytes at 4093, four argument bytes at 4089, a
// four-byte pointer at 4085 and the six-byte start frame at 4079, where `sp` and `bp` both end up.
// The pointer holds the pid in its high word and the offset of the this-bytes, 4093, in its low
// word. The item is read from the first two this-bytes, low byte first: 0x012C is 300.
TEST(Procs, StartLaysOutThisBytesArgumentsPointerAndStartFrame) {
  Machine m(kIdle);
  const std::uint8_t this_bytes[] = {0x2C, 0x01, 0x05};
  const std::uint8_t args[] = {1, 2, 3, 4};
  const std::uint16_t pid = m.start("Main", "main", this_bytes, args);
  const Process& p = *m.slot(pid);
  const ProcessStack& s = *p.stack();
  EXPECT_EQ(p.item, 300);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(s.sp, 4096u - (3 + 4 + 4) - 6);
  EXPECT_EQ(s.bp, s.sp);
  EXPECT_EQ(s.ip, 140u);
  EXPECT_EQ(stack::dword_at(s, s.bp + 6), (std::uint32_t{pid} << 16) | 4093);
  EXPECT_EQ(stack::read_at(s, 4089, 7), (Bytes{1, 2, 3, 4, 0x2C, 0x01, 0x05}));
  // The start frame: saved bp 0, ip and class 0xFFFF.
  EXPECT_EQ(stack::read_at(s, s.bp, 6), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Procs, StartThatCannotFitIsRefusedSilentlyAndItsPidIsNotReused) {
  Machine m(kIdle);
  // The three sizes fail in different ways: 4097 bytes exceed the stack alone, two blocks of 2050
  // exceed it only together, and 4092 fit until the rest is added.
  const Bytes huge(4097, 0);
  const Bytes half(2050, 0);
  const Bytes nearly_all(4092, 0);  // leaves 4 bytes: no room for the frame
  EXPECT_EQ(m.start("Main", "main", huge), 0);
  EXPECT_EQ(m.start("Main", "main", half, half), 0);
  EXPECT_EQ(m.start("Main", "main", {}, nearly_all), 0);
  // Each refusal counts as an error and uses up a pid, 1 to 3, so the next start gets 4. Nothing
  // is printed even at counts 1 and 2, unlike refusals at the table's limit.
  EXPECT_EQ(m.vm.error_count, 3u);
  EXPECT_TRUE(m.lines.empty());
  EXPECT_EQ(m.start("Main", "main"), 4);
}

TEST(Procs, EventClassFollowsFamilyThenNpcClassThenShape) {
  Machine m(R"(
class Shape 5
event 1
  end
class Npc 0x407
event 2
  end
class Family 1161
event 1
  end
)");
  // Both items share this record, so only the item number, the event and the flags can change
  // which class is chosen.
  const StoredItem record{.shape = 5, .quality = 10};
  const std::uint64_t family4 = 4u << 12;
  EXPECT_EQ(procs::event_class(m.file, 300, record, 0, 1), 5u);
  EXPECT_EQ(procs::event_class(m.file, 300, record, family4, 1), 1161u);
  EXPECT_EQ(procs::event_class(m.file, 7, record, 0, 2), 0x407u);
  EXPECT_EQ(procs::event_class(m.file, 7, record, 0, 1), 5u);  // 0x407 has no event 1

  m.host.items[7] = record;
  m.host.items[300] = record;
  m.host.flags[5] = 0;
  const auto npc = procs::start_event(m.vm, m.file, m.host, 7, 2);
  ASSERT_TRUE(npc);
  EXPECT_EQ(m.slot(*npc)->stack()->class_number, 0x407);
  EXPECT_EQ(m.slot(*npc)->item, 7);
  EXPECT_EQ(m.slot(*npc)->stack()->ip, *usecode::event_offset(m.file, 0x407, 2));
  EXPECT_FALSE(procs::start_event(m.vm, m.file, m.host, 300, 2));  // shape 5 has no event 2
  EXPECT_FALSE(procs::start_event(m.vm, m.file, m.host, 999, 1));  // no such item
  // The flags are kept by shape, so this moves item 300 from class 5 to the family's class 1161
  // without touching its record.
  m.host.flags[5] = family4;
  const auto family = procs::start_event(m.vm, m.file, m.host, 300, 1);
  ASSERT_TRUE(family);
  EXPECT_EQ(m.slot(*family)->stack()->class_number, 1161);
}

// Both waiters receive 77 as their result, but only the one that waited with `true` also gets it
// in its return register. Its request is cleared with the wake, so a later wait does not copy
// unasked. The finished process keeps its slot until a tick removes it, which is why it can still
// be looked up here.
TEST(Procs, FinishWakesEveryWaiterAndCopiesTheResultOnce) {
  Machine m(kIdle);
  const std::uint16_t answer = native(m.vm);
  const std::uint16_t copying = native(m.vm);
  const std::uint16_t plain = native(m.vm);
  EXPECT_TRUE(procs::wait_on(m.vm, copying, answer, true));
  EXPECT_TRUE(procs::wait_on(m.vm, plain, answer, false));
  procs::finish(m.vm, answer, 77);
  EXPECT_TRUE(m.slot(answer)->finished);
  for (const std::uint16_t pid : {copying, plain}) {
    EXPECT_EQ(m.slot(pid)->wait_kind, 0);
    EXPECT_EQ(m.slot(pid)->result, 77);
  }
  EXPECT_EQ(m.slot(copying)->return_register, 77);
  EXPECT_FALSE(m.slot(copying)->copy_result);
  EXPECT_EQ(m.slot(plain)->return_register, 0);
  procs::finish(m.vm, 999, 1);  // no such pid: nothing happens
}

// A result is given only for a live process that is no longer waiting; a waiting, finished or
// absent one gives nothing.
TEST(Procs, ResultOfGivesTheValueAWokenWaiterReceived) {
  Machine m(kIdle);
  const std::uint16_t answer = native(m.vm);
  const std::uint16_t waiter = native(m.vm);
  procs::wait_on(m.vm, waiter, answer, false);
  EXPECT_FALSE(procs::result_of(m.vm, waiter));  // still waiting
  procs::finish(m.vm, answer, 77);
  EXPECT_EQ(procs::result_of(m.vm, waiter), 77);
  EXPECT_FALSE(procs::result_of(m.vm, answer));  // finished
  EXPECT_FALSE(procs::result_of(m.vm, 999));
}

TEST(Procs, NeverWaitsOnAPidThatCouldNotFinish) {
  Machine m(kIdle);
  const std::uint16_t waiter = native(m.vm);
  // Filling the table makes the next insert return 0, the pid a careless caller might go on to
  // wait for.
  fill_table(m.vm);
  const std::uint16_t refused = native(m.vm);
  ASSERT_EQ(refused, 0);
  EXPECT_FALSE(procs::wait_on(m.vm, waiter, refused, true));
  EXPECT_FALSE(procs::wait_on(m.vm, waiter, 0x7000, true));  // not in the table
  EXPECT_FALSE(procs::wait_on(m.vm, waiter, waiter, true));
  // A refused wait must leave no trace: a waiter marked as waiting on such a pid would never be
  // woken.
  EXPECT_EQ(m.slot(waiter)->wait_kind, 0);
  EXPECT_FALSE(m.slot(waiter)->copy_result);
}

TEST(Procs, WaitOnAFinishedProcessHandsOverItsResultAtOnce) {
  Machine m(kIdle);
  const std::uint16_t done = native(m.vm);
  const std::uint16_t waiter = native(m.vm);
  procs::finish(m.vm, done, 5);
  // False means here that the waiter need not wait, not that the call failed: the result has
  // already been delivered, along with the copy asked for.
  EXPECT_FALSE(procs::wait_on(m.vm, waiter, done, true));
  EXPECT_EQ(m.slot(waiter)->result, 5);
  EXPECT_EQ(m.slot(waiter)->return_register, 5);
}

// The result handed on is the id of a new heap string, not the text itself. Index 1 picks "no",
// and index 2, just past the two texts, gives an empty string.
TEST(Procs, FinishWithStringAnswersWithANewHeapString) {
  Machine m(kIdle);
  const std::uint16_t ask = native(m.vm);
  const std::vector<Bytes> texts = {{'y', 'e', 's'}, {'n', 'o'}};
  const std::uint16_t id = procs::finish_with_string(m.vm, ask, texts, 1);
  EXPECT_EQ(m.slot(ask)->result, id);
  EXPECT_EQ(Bytes(heap::string(m.vm.heap, id)->begin(), heap::string(m.vm.heap, id)->end()),
            texts[1]);
  const std::uint16_t past = procs::finish_with_string(m.vm, native(m.vm), texts, 2);
  EXPECT_TRUE(heap::string(m.vm.heap, past)->empty());
  const std::uint16_t empty = procs::finish_with_empty_string(m.vm, native(m.vm));
  EXPECT_TRUE(heap::string(m.vm.heap, empty)->empty());
}

// Counts 0 and 1 both run out in the first tick and 3 in the third. A timer is finished and
// removed in the same tick, so its end shows as a missing slot, and its waiter is awake by then.
TEST(Procs, TimersFinishWhenTheirCountRunsOut) {
  Machine m(kIdle);
  const auto one = procs::insert(m.vm, std::nullopt, TimerBody{1}, 0, 0xF0);
  const auto three = procs::insert(m.vm, std::nullopt, TimerBody{3}, 0, 0xF0);
  const auto zero = procs::insert(m.vm, std::nullopt, TimerBody{0}, 0, 0xF0);
  const auto watch = native(m.vm);
  procs::wait_on(m.vm, watch, three, false);
  m.tick();
  EXPECT_EQ(m.slot(one), nullptr);  // finished and removed in the first tick
  EXPECT_EQ(m.slot(zero), nullptr);
  m.tick();
  EXPECT_FALSE(m.slot(three)->finished);
  m.tick();
  EXPECT_EQ(m.slot(three), nullptr);
  EXPECT_EQ(m.slot(watch)->wait_kind, 0);
}

TEST(Procs, TerminateMatchingFinishesByItemAndTypeAndThePathsWaitedOn) {
  Machine m(kIdle);
  const auto a = native(m.vm, 300, 0x100);
  const auto b = native(m.vm, 300, 0x200);
  const auto spared = native(m.vm, 300, 0x100);
  const auto other = native(m.vm, 301, 0x100);
  const auto no_item = native(m.vm, 0, 0x100);
  // The path has another item and type than the call asks for, so only the wait of `a` can bring
  // it down.
  const auto path = native(m.vm, 5, 516);
  procs::wait_on(m.vm, a, path, false);
  procs::terminate_matching(m.vm, 300, 0x100, spared);
  EXPECT_TRUE(m.slot(a)->finished);
  EXPECT_FALSE(m.slot(b)->finished);
  EXPECT_FALSE(m.slot(spared)->finished);
  EXPECT_FALSE(m.slot(other)->finished);
  EXPECT_TRUE(m.slot(path)->finished);
  // Item 0 asks for any item and the spare pid 0 shields nobody, so even the process spared before
  // is open to this call.
  procs::terminate_matching(m.vm, 0, procs::kAnyType, 0);
  EXPECT_TRUE(m.slot(b)->finished);
  EXPECT_TRUE(m.slot(other)->finished);
  EXPECT_FALSE(m.slot(no_item)->finished);  // item 0 is never matched
}

// What stays depends on the kind of process as well as its item. Scripts of item 0 or 1 stay, and
// so does the timer of item 1, but a native process without an item goes unless it is the kept one
// or the one that it awaits. The script of item 300 goes too.
TEST(Procs, MapChangeKeepsTheAvatarsAndItemlessScriptsAndWhatTheKeptOneWaitsOn) {
  Machine m(kIdle);
  const std::uint8_t avatar[] = {1, 0};
  const std::uint8_t chest[] = {0x2C, 0x01};
  const auto of_avatar = m.start("Main", "main", avatar);
  const auto itemless = m.start("Main", "main");
  const auto of_chest = m.start("Main", "main", chest);
  const auto kept = native(m.vm);
  const auto kept_awaits = native(m.vm);
  const auto dropped = native(m.vm);
  const auto waits_on_dropped = procs::insert(m.vm, std::nullopt, TimerBody{9}, 1, 0xF0);
  procs::wait_on(m.vm, kept, kept_awaits, false);
  procs::wait_on(m.vm, waits_on_dropped, dropped, false);
  heap::new_string(m.vm.heap, {'x'});
  procs::clear_for_map_change(m.vm, kept);
  std::vector<std::uint16_t> left;
  for (const Process& p : m.vm.processes) left.push_back(p.pid);
  EXPECT_EQ(left,
            (std::vector<std::uint16_t>{of_avatar, itemless, kept, kept_awaits, waits_on_dropped}));
  // The process it awaited was dropped and can no longer finish, so the clearing has to end the
  // wait or the timer would be stuck.
  EXPECT_EQ(m.slot(waits_on_dropped)->wait_kind, 0);
  EXPECT_EQ(m.vm.heap.strings.size(), 1u);  // scripts remain: the heap stays
  (void)of_chest;

  procs::clear_for_map_change(m.vm, std::nullopt);
  m.vm.avatar_in_stasis = true;
  // Unlike a map change, this also takes the scripts of item 0 and 1, and with them the heap and
  // the stasis flag.
  procs::clear_all(m.vm);
  EXPECT_TRUE(m.vm.processes.empty());
  EXPECT_TRUE(m.vm.heap.strings.empty());
  EXPECT_FALSE(m.vm.avatar_in_stasis);
}

// The only process is native, so no script is left that could hold a heap string, and the heap and
// the stasis flag are reset along with the table.
TEST(Procs, MapChangeWithoutScriptsLeftClearsTheHeapAndStasis) {
  Machine m(kIdle);
  native(m.vm, 300);
  heap::new_string(m.vm.heap, {'x'});
  m.vm.avatar_in_stasis = true;
  procs::clear_for_map_change(m.vm, std::nullopt);
  EXPECT_TRUE(m.vm.processes.empty());
  EXPECT_TRUE(m.vm.heap.strings.empty());
  EXPECT_FALSE(m.vm.avatar_in_stasis);
}

// Both calls return 0, so the return value cannot show whether the second one was made with the
// table full. The tally of missing intrinsics can: it reaches 2. The first call leaves a finished
// slot behind, which the tick removes before the table is filled.
TEST(Procs, DetachedIntrinsicCallsGoOnAtTheLimit) {
  Machine m(kIdle);
  EXPECT_EQ(procs::call_intrinsic_detached(m.vm, m.host, m.file, 0x0FF, {}), 0);
  ASSERT_EQ(m.vm.processes.size(), 1u);
  EXPECT_EQ(m.vm.processes[0].type, 256);
  EXPECT_TRUE(m.vm.processes[0].finished);
  m.tick();
  fill_table(m.vm);
  EXPECT_EQ(procs::call_intrinsic_detached(m.vm, m.host, m.file, 0x0FF, {}), 0);
  EXPECT_EQ(m.vm.missing_intrinsics.at(0x0FF), 2u);
}

TEST(Procs, LiveCountLeavesOutEndedProcesses) {
  Machine m(kIdle);
  const auto a = native(m.vm);
  native(m.vm);
  EXPECT_EQ(vm::live_count(m.vm), 2u);
  procs::finish(m.vm, a, 0);
  // The ended process is still in the table, as no tick has run, so the count goes by the finished
  // mark and not by the table's size.
  EXPECT_EQ(vm::live_count(m.vm), 1u);
}

}  // namespace
