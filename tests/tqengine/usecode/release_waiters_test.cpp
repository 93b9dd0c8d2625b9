// The world model's release of waiting processes, run on the machine's own
// process slots.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tqengine/src/usecode/vm.hpp"
#include "tqengine/src/world/waiters.hpp"

namespace {

Process slot(std::uint16_t pid, std::uint16_t awaited, bool copy) {
  Process p;
  p.pid = pid;
  p.wait_kind = awaited ? world::kWaitsOnProcess : 0;
  p.awaited_pid = awaited;
  p.copy_result = copy;
  p.result = 7;
  p.return_register = 9;
  return p;
}

TEST(ReleaseWaiters, FinishesTheProcessAndWakesItsWaitersInTheMachinesTable) {
  std::vector<Process> table;  // slots move, never copy: they own their stacks
  table.push_back(slot(5, 0, false));
  table.push_back(slot(6, 5, true));
  table.push_back(slot(7, 5, false));
  table.push_back(slot(8, 4, true));
  const std::vector<std::uint16_t> pids{5};
  world::release_waiters(pids, table);
  EXPECT_TRUE(table[0].finished);
  EXPECT_EQ(table[0].result, 0);
  EXPECT_EQ(table[1].wait_kind, 0);
  EXPECT_EQ(table[1].return_register, 0);
  EXPECT_FALSE(table[1].copy_result);
  EXPECT_EQ(table[2].wait_kind, 0);
  EXPECT_EQ(table[2].return_register, 9);
  EXPECT_EQ(table[3].wait_kind, world::kWaitsOnProcess);
  EXPECT_FALSE(table[3].finished);
}

}  // namespace
