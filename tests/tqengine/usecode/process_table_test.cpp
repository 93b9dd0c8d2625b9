// Finding a process by its pid: after spawns, finishes, removals and
// clearings, and in the machine of a saved and loaded game, the slot found
// is the first slot with that pid, and no pid that left the table is found.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tqengine/run/saved_games.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/run/save_game.hpp"
#include "tqengine/src/run/tick.hpp"

namespace {

using uctest::Machine;

// Each pid the table has held at a check, and every pid up to a little
// past the next one to be given (so also those that came and went between
// checks), against a walk of the table: the first slot with the pid, or
// nothing.
void expect_lookups_match_table(UsecodeVm& vm, std::set<std::uint16_t>& seen,
                                const std::string& where) {
  std::map<std::uint16_t, Process*> first;
  for (Process& p : vm.processes) first.emplace(p.pid, &p);
  for (const auto& [pid, p] : first) seen.insert(pid);
  for (std::uint32_t pid = 0; pid < vm.next_pid + 16u; ++pid) {
    seen.insert(static_cast<std::uint16_t>(pid));
  }
  for (const std::uint16_t pid : seen) {
    const auto it = first.find(pid);
    Process* want = it != first.end() ? it->second : nullptr;
    EXPECT_EQ(vm::find(vm, pid), want) << where << ": pid " << pid;
    EXPECT_EQ(vm.stack_of(pid), want ? want->stack() : nullptr) << where << ": pid " << pid;
  }
}

// Processes idle, or spawn a child that suspends once and then ends; each
// usecode process started here carries its item as its this-bytes.
const char* kScripts = R"(
class Main
idle:
  suspend
  jmp idle
spawner:
  push.d 0
  spawn 0 0 Main child
  jmp idle
child:
  suspend
  end
)";

enum class Op { Native, Timer, Idle, Spawner, Finish, Wait, Tick, Terminate, MapChange, ClearAll };

// `a` is an item for the starts, a timer's count, a start's index for the
// finishes and the map change's kept process, an item for the
// terminations; `b` the awaited start's index for a wait.
struct Step {
  Op op;
  std::uint16_t a = 0;
  std::uint16_t b = 0;
};

// Runs the steps, checking after each; `started` holds each start's pid
// and item in start order.
struct Sequence {
  Machine m{kScripts};
  std::vector<std::pair<std::uint16_t, std::uint16_t>> started;
  std::set<std::uint16_t> seen;

  void check(const std::string& where) { expect_lookups_match_table(m.vm, seen, where); }

  std::uint16_t script(const char* label, std::uint16_t item) {
    const std::uint8_t this_bytes[] = {static_cast<std::uint8_t>(item),
                                       static_cast<std::uint8_t>(item >> 8)};
    return m.start("Main", label, this_bytes);
  }
  std::uint16_t pid(std::uint16_t index) const { return started.at(index).first; }
  void run(const Step& s) {
    UsecodeVm& vm = m.vm;
    switch (s.op) {
      case Op::Native:
        started.emplace_back(procs::insert(vm, std::nullopt, NativeBody{}, s.a, 0x100), s.a);
        break;
      case Op::Timer:
        started.emplace_back(procs::insert(vm, std::nullopt, TimerBody{s.a}, 0, 0xF0), 0);
        break;
      case Op::Idle: started.emplace_back(script("idle", s.a), s.a); break;
      case Op::Spawner: started.emplace_back(script("spawner", s.a), s.a); break;
      case Op::Finish: procs::finish(vm, pid(s.a), 0); break;
      case Op::Wait: procs::wait_on(vm, pid(s.a), pid(s.b), false); break;
      case Op::Tick: m.tick(); break;
      case Op::Terminate: procs::terminate_matching(vm, s.a, procs::kAnyType, 0); break;
      case Op::MapChange: procs::clear_for_map_change(vm, pid(s.a)); break;
      case Op::ClearAll: procs::clear_all(vm); break;
    }
  }
};

TEST(ProcessLookup, FindsTheRightSlotAfterSpawnsFinishesAndRemovals) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"spawns only", {{Op::Native, 300}, {Op::Idle, 301}, {Op::Timer, 5}, {Op::Native, 302}}},
      {"a middle slot removed",
       {{Op::Native, 300},
        {Op::Native, 301},
        {Op::Native, 302},
        {Op::Native, 303},
        {Op::Finish, 1},
        {Op::Tick},
        {Op::Native, 304}}},
      {"the first and last removed",
       {{Op::Native, 300},
        {Op::Idle, 301},
        {Op::Native, 302},
        {Op::Finish, 0},
        {Op::Finish, 2},
        {Op::Tick}}},
      {"a waiter and the process it awaits",
       {{Op::Native, 300},
        {Op::Native, 301},
        {Op::Native, 302},
        {Op::Wait, 1, 2},
        {Op::Finish, 0},
        {Op::Tick},
        {Op::Finish, 2},
        {Op::Tick}}},
      {"timers running out among others",
       {{Op::Timer, 1},
        {Op::Native, 300},
        {Op::Timer, 3},
        {Op::Tick},
        {Op::Native, 301},
        {Op::Tick},
        {Op::Tick},
        {Op::Native, 302}}},
      {"children spawned and ended inside a tick",
       {{Op::Spawner, 300},
        {Op::Native, 301},
        {Op::Spawner, 302},
        {Op::Tick},
        {Op::Tick},
        {Op::Finish, 1},
        {Op::Tick}}},
      {"terminated by item",
       {{Op::Native, 300},
        {Op::Native, 301},
        {Op::Idle, 300},
        {Op::Native, 302},
        {Op::Terminate, 300},
        {Op::Tick},
        {Op::Native, 300}}},
      {"a map change, then new starts",
       {{Op::Idle, 1},
        {Op::Native, 300},
        {Op::Idle, 300},
        {Op::Native, 0},
        {Op::Native, 301},
        {Op::Wait, 3, 4},
        {Op::MapChange, 3},
        {Op::Native, 302},
        {Op::Idle, 303}}},
      {"everything cleared, then new starts",
       {{Op::Native, 300}, {Op::Idle, 301}, {Op::ClearAll}, {Op::Native, 302}, {Op::Idle, 303}}},
  };
  for (const Case& c : cases) {
    Sequence s;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      s.run(c.steps[i]);
      s.check(std::string(c.name) + ", step " + std::to_string(i));
    }
    // Each start still in the table is found as the process it started.
    for (const auto& [pid, item] : s.started) {
      if (const Process* p = vm::find(s.m.vm, pid)) EXPECT_EQ(p->item, item) << c.name;
    }
  }
}

TEST(ProcessLookup, HoldsThroughAFullTableAndPidsThatWrap) {
  Sequence s;
  UsecodeVm& vm = s.m.vm;
  vm.next_pid = procs::kLastPid - 600;
  while (vm.processes.size() < procs::kMaxProcesses) s.run({Op::Native, 300});
  EXPECT_EQ(s.pid(601), 1) << "the pids wrapped";
  for (std::uint16_t i = 0; i < s.started.size(); i += 2) s.run({Op::Finish, i});
  s.run({Op::Tick});
  s.check("half removed");
  // The refill takes the pids the removed slots left, past those in use.
  while (vm.processes.size() < procs::kMaxProcesses) s.run({Op::Idle, 301});
  s.check("refilled");
  EXPECT_EQ(procs::insert(vm, std::nullopt, NativeBody{}, 0, 0), 0);
  s.check("a start refused");
}

TEST(ProcessLookup, AMovedMachineFindsItsProcesses) {
  Sequence s;
  s.run({Op::Native, 300});
  s.run({Op::Idle, 301});
  UsecodeVm moved = std::move(s.m.vm);
  expect_lookups_match_table(moved, s.seen, "moved");
  const std::uint16_t next = procs::insert(moved, std::nullopt, NativeBody{}, 302, 0);
  ASSERT_NE(vm::find(moved, next), nullptr);
  EXPECT_EQ(vm::find(moved, next)->item, 302);
}

// A game saved and loaded builds its machine afresh; the processes its
// first ticks and the player start in it are found like any others.
class LoadedMachine : public savetest::SavedGames {};

TEST_F(LoadedMachine, FindsTheProcessesStartedAfterTheLoad) {
  Game g = new_game();
  ASSERT_TRUE(g.scripts);
  procs::insert(g.scripts->machine, std::nullopt, NativeBody{}, 300, 0x100);
  game::tick(g);
  auto path = game::save_to_slot(g, dir.path(), 2, "Lookups");
  ASSERT_TRUE(path) << path.error().to_string();

  Game back = load(2);
  ASSERT_TRUE(back.scripts);
  UsecodeVm& vm = back.scripts->machine;
  std::set<std::uint16_t> seen;
  expect_lookups_match_table(vm, seen, "loaded");
  std::vector<std::pair<std::uint16_t, std::uint16_t>> mine;
  for (std::uint16_t item = 400; item < 410; ++item) {
    mine.emplace_back(procs::insert(vm, std::nullopt, NativeBody{}, item, 0x100), item);
  }
  for (int t = 0; t < 3; ++t) game::tick(back);
  procs::finish(vm, mine[3].first, 0);
  procs::finish(vm, mine[7].first, 0);
  game::tick(back);
  for (const auto& [pid, item] : mine) seen.insert(pid);
  expect_lookups_match_table(vm, seen, "after ticks");
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const Process* p = vm::find(vm, mine[i].first);
    if (i == 3 || i == 7) {
      EXPECT_EQ(p, nullptr) << i;
    } else {
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(p->item, mine[i].second);
    }
  }
}

}  // namespace
