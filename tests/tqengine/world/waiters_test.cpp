/*
 * Runs the release of a list of process ids over a small table of slots and compares the slots
 * afterwards. The first slot of a listed id finishes, and slots waiting on that id wake.
 */
#include "tqengine/src/world/waiters.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A process slot with the fields the release reads and writes.
struct FakeProcess {
  std::uint16_t pid = 0;
  bool finished = false;
  // Starts at 9, as return_register does, so that a 0 written by the release shows.
  std::int32_t result = 9;
  std::uint16_t wait_kind = 0;
  std::uint16_t awaited_pid = 0;
  bool copy_result = false;
  std::int32_t return_register = 9;
  bool operator==(const FakeProcess&) const = default;
};

FakeProcess process(std::uint16_t pid) { return {.pid = pid}; }
FakeProcess waiter(std::uint16_t pid, std::uint16_t on, bool copy = false) {
  return {.pid = pid, .wait_kind = 1, .awaited_pid = on, .copy_result = copy};
}

TEST(ReleaseWaiters, FinishesTheFirstProcessOfEachIdAndWakesItsWaiters) {
  std::vector<FakeProcess> table = {
      process(5),   process(5),   waiter(6, 5, true),
      waiter(7, 5), waiter(8, 4), {.pid = 9, .wait_kind = 2, .awaited_pid = 5}};
  const std::vector<std::uint16_t> pids = {5, 40};
  world::release_waiters(pids, table);

  EXPECT_TRUE(table[0].finished);
  EXPECT_EQ(table[0].result, 0);
  EXPECT_EQ(table[1], process(5));  // only the first slot with the pid
  // Waking clears wait_kind and copy_result but leaves awaited_pid. Only the waiter that asked for
  // a copy gets 0 in return_register; pid 7 keeps its 9.
  EXPECT_EQ(table[2], (FakeProcess{.pid = 6, .result = 0, .awaited_pid = 5, .return_register = 0}));
  EXPECT_EQ(table[3], (FakeProcess{.pid = 7, .result = 0, .awaited_pid = 5}));
  EXPECT_EQ(table[4], waiter(8, 4));  // waits on another pid
  EXPECT_EQ(table[5].wait_kind, 2);   // not a wait on a process
  EXPECT_FALSE(table[2].finished);
}

TEST(ReleaseWaiters, ReleasesInListOrderSoAChainOfIdsAllWake) {
  // Id 1 finishes slot 2 and wakes slot 0; id 2 then finishes slot 0 and wakes slot 1. Pid 3 is
  // not in the list, so slot 1 wakes unfinished.
  std::vector<FakeProcess> table = {waiter(2, 1), waiter(3, 2), process(1)};
  const std::vector<std::uint16_t> pids = {1, 2};
  world::release_waiters(pids, table);
  EXPECT_TRUE(table[2].finished);
  EXPECT_TRUE(table[0].finished);
  EXPECT_EQ(table[0].wait_kind, 0);
  EXPECT_EQ(table[1].wait_kind, 0);
  EXPECT_FALSE(table[1].finished);
}

}  // namespace
