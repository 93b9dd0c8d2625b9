// The process table's queries by item and type, as scripts reach them
// (`Kernel::getNumProcesses`, `Kernel::resetRef`, the exclude instruction),
// against a walk of the table: through starts, retagging, waits, finishes,
// resets, ticks, map changes and clearings, every count and every reset
// gives what the walk gives, slot by slot and in table order.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/world/random.hpp"

namespace {

// Numbers of the two calls under test, passed to `intrinsics::call`: the count of live processes
// and the reset.
constexpr std::uint16_t kNumProcesses = 0x0CA;
constexpr std::uint16_t kResetRef = 0x0CB;
// A reset also finishes a process of this type when a process it matches is waiting on it.
constexpr std::uint16_t kPathType = 516;
// Item 0 and type 6 appear here as tags a process can really carry, though in a query they stand
// for any item and any type. A process tagged 6 is therefore counted only by queries for any type.
constexpr std::uint16_t kItems[] = {0, 300, 301, 302};
constexpr std::uint16_t kTypes[] = {0, 5, 6, 240, kPathType};
// The queries add item 999 and type 77, which no process here is given, so asking for either must
// count 0.
constexpr std::uint16_t kQueryItems[] = {0, 300, 301, 302, 999};
constexpr std::uint16_t kQueryTypes[] = {0, 5, 6, 240, kPathType, 77};

// A label `tag_I_T` for each item and type: the process retags itself to
// them and then waits for ever.
std::string retagging_classes() {
  // Four items by five types give 20 labels. The type is pushed before the item, so `set info`
  // finds the item on top.
  std::string source = "class Main\n";
  for (const std::uint16_t item : kItems) {
    for (const std::uint16_t type : kTypes) {
      source +=
          fmt::format("tag_{}_{}:\n  push.w {}\n  push.w {}\n  set info\n", item, type, type, item);
      source += fmt::format("idle_{}_{}:\n  suspend\n  jmp idle_{}_{}\n", item, type, item, type);
    }
  }
  return source;
}

// What a walk of the table sees of a slot.
struct Slot {
  std::uint16_t pid = 0;
  std::uint16_t item = 0;
  std::uint16_t type = 0;
  bool finished = false;
  std::uint16_t wait_kind = 0;
  std::uint16_t awaited = 0;
  std::int32_t result = 0;
  std::int32_t return_register = 0;
  bool copy_result = false;
  // Comparing whole tables this way checks every field, the number of slots and their order.
  bool operator==(const Slot&) const = default;
};

// The slots are copies, so the model can change them without touching the machine.
std::vector<Slot> walk(const UsecodeVm& vm) {
  std::vector<Slot> out;
  for (const Process& p : vm.processes) {
    out.push_back({p.pid, p.item, p.type, p.finished, p.wait_kind, p.awaited_pid, p.result,
                   p.return_register, p.copy_result});
  }
  return out;
}

// Type 0 is an ordinary value, unlike item 0: the query (0, 5) takes type 5 under any item, while
// (300, 0) takes only item 300 with type 0.
bool matches(const Slot& s, std::uint16_t item, std::uint16_t type) {
  return (item == 0 || s.item == item) && (type == 6 || s.type == type);
}

std::int32_t walked_count(const std::vector<Slot>& table, std::uint16_t item, std::uint16_t type) {
  std::int32_t n = 0;
  for (const Slot& s : table) n += !s.finished && matches(s, item, type) ? 1 : 0;
  return n;
}

Slot* first_with(std::vector<Slot>& table, std::uint16_t pid) {
  for (Slot& s : table) {
    if (s.pid == pid) return &s;
  }
  return nullptr;
}

// The finish of the model, always with result 0. Waiters are woken but not finished, and only one
// that asked for a copy has its return register overwritten; the request is then dropped so that
// it serves once.
void walked_finish(std::vector<Slot>& table, std::uint16_t pid) {
  if (Slot* s = first_with(table, pid)) {
    s->finished = true;
    s->result = 0;
  }
  for (Slot& s : table) {
    if (s.wait_kind != 1 || s.awaited != pid) continue;
    s.wait_kind = 0;
    s.result = 0;
    if (s.copy_result) s.return_register = 0;
    s.copy_result = false;
  }
}

// A reset as the walk does it: the pids in table order, then the path
// processes they wait on, each finished with 0 in that order.
void walked_reset(std::vector<Slot>& table, std::uint16_t item, std::uint16_t type,
                  std::uint16_t spare) {
  // Both lists are gathered before anything is finished, because finishing a path wakes its waiter
  // and wipes the wait that leads to it. `spare` shields the caller from the match only, not from
  // being finished as an awaited path. A path awaited by two matches is listed twice, which is
  // harmless: the second finish finds no waiter and writes the same 0.
  std::vector<std::uint16_t> first;
  std::vector<std::uint16_t> paths;
  for (const Slot& s : table) {
    if (!s.finished && s.pid != spare && s.item != 0 && matches(s, item, type)) {
      first.push_back(s.pid);
    }
  }
  for (const std::uint16_t pid : first) {
    const Slot* s = first_with(table, pid);
    if (s == nullptr || s->wait_kind != 1) continue;
    const Slot* awaited = first_with(table, s->awaited);
    if (awaited != nullptr && awaited->type == kPathType && !awaited->finished) {
      paths.push_back(awaited->pid);
    }
  }
  for (const std::uint16_t pid : first) walked_finish(table, pid);
  for (const std::uint16_t pid : paths) walked_finish(table, pid);
}

// Arguments lie low byte first, the item before the type: (300, 5) becomes 2C 01 05 00.
Bytes words(std::uint16_t a, std::uint16_t b) {
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
          static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)};
}

struct Table {
  uctest::Machine m{retagging_classes()};
  // The seed is fixed, so a failing step number comes up again when the same build is rerun.
  XorShift32 random{0x5EED1234};
  ProcessStack scratch;

  std::uint32_t pick(std::uint32_t n) { return random.next() % n; }
  std::uint16_t item() { return kItems[pick(std::size(kItems))]; }
  std::uint16_t type() { return kTypes[pick(std::size(kTypes))]; }
  // A pid of the table, or one it never had.
  std::uint16_t some_pid() {
    // The empty check must come first, since `pick(0)` would divide by zero.
    if (m.vm.processes.empty() || pick(8) == 0) return 0x7000;
    return m.vm.processes[pick(static_cast<std::uint32_t>(m.vm.processes.size()))].pid;
  }
  std::int32_t call(std::uint16_t number, const Bytes& args, std::uint16_t pid) {
    return intrinsics::call(m.vm, pid, scratch, number, args, m.file, m.host);
  }

  void expect_counts(const std::string& where) {
    // One walk serves all 30 queries, five items by six types.
    const std::vector<Slot> table = walk(m.vm);
    for (const std::uint16_t i : kQueryItems) {
      for (const std::uint16_t t : kQueryTypes) {
        EXPECT_EQ(call(kNumProcesses, words(i, t), 1), walked_count(table, i, t))
            << where << ": item " << i << " type " << t;
      }
    }
  }

  void reset(const std::string& where) {
    // Item 0 is also in `kItems`, so about half of the resets are for any item: 1/3 + 2/3 * 1/4.
    const std::uint16_t i = pick(3) == 0 ? 0 : item();
    const std::uint16_t t = pick(3) == 0 ? 6 : type();
    const std::uint16_t caller = some_pid();
    // The expected table has to be taken before the call, which changes the machine's own.
    std::vector<Slot> want = walk(m.vm);
    walked_reset(want, i, t, caller);
    call(kResetRef, words(i, t), caller);
    EXPECT_EQ(walk(m.vm), want) << where << ": reset of item " << i << " type " << t;
  }

  void step(const std::string& where) {
    UsecodeVm& vm = m.vm;
    // The clearings are drawn again inside their cases, so that the table has time to fill: a map
    // change comes about once in 66 steps and a full clearing once in 220, or some 23 and 7 times
    // in 1500.
    switch (pick(11)) {
      case 0:
      case 1: procs::insert(vm, std::nullopt, NativeBody{}, item(), type()); break;
      case 2: procs::insert(vm, std::nullopt, TimerBody{1 + pick(3)}, item(), type()); break;
      case 3: {
        const std::string label = fmt::format("tag_{}_{}", item(), type());
        // The process starts under `own` and takes the label's item and type only when it runs, so
        // its tags change while it is in the table.
        const std::uint16_t own = item();
        const std::uint8_t self[] = {static_cast<std::uint8_t>(own),
                                     static_cast<std::uint8_t>(own >> 8)};
        m.start("Main", label, own != 0 ? ByteView(self) : ByteView{});
        break;
      }
      case 4: procs::finish(vm, some_pid(), static_cast<std::int32_t>(pick(100))); break;
      // Either pid may be absent or finished, and both may be the same, so refused waits are
      // covered too.
      case 5: procs::wait_on(vm, some_pid(), some_pid(), pick(2) == 0); break;
      case 6:
      case 7: reset(where); break;
      case 8: m.tick(); break;
      case 9:
        if (pick(6) == 0) procs::clear_for_map_change(vm, some_pid());
        break;
      case 10:
        if (pick(20) == 0) procs::clear_all(vm);
        break;
    }
  }
};

TEST(ProcessQueries, CountsAndResetsGiveWhatAWalkOfTheTableGives) {
  Table t;
  for (int i = 0; i < 1500; ++i) {
    const std::string where = fmt::format("step {}", i);
    t.step(where);
    t.expect_counts(where);
    // After a mismatch the later steps would only repeat it, so the first failing step is the last
    // one reported.
    if (::testing::Test::HasFailure()) break;
  }
}

// The exclude instruction ends the running process when another live one
// shares its item and type, counting as a walk would.
TEST(ProcessQueries, ExcludeEndsAProcessOnlyBesideALiveTwin) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> others;  // item, type
    bool finished_twin;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"alone", {}, false, false},
      {"a live twin", {{300, 5}}, false, true},
      {"a finished twin", {}, true, false},
      {"another type", {{300, 7}}, false, false},
      {"another item", {{301, 5}}, false, false},
  };
  for (const Case& c : cases) {
    // The process tags itself as item 300, type 5. If `exclude` lets it go on, it stops at
    // `suspend` and is still in the table after the tick.
    uctest::Machine m(R"(
class Main
main:
  push.w 5
  push.w 300
  set info
  exclude
  suspend
  end
)");
    for (const auto& [item, type] : c.others) {
      procs::insert(m.vm, std::nullopt, NativeBody{}, item, type);
    }
    if (c.finished_twin) {
      procs::finish(m.vm, procs::insert(m.vm, std::nullopt, NativeBody{}, 300, 5), 0);
    }
    const std::uint16_t pid = m.start("Main", "main");
    m.tick();
    const Process* p = m.slot(pid);
    // An ended process is also removed within the same tick, so a missing slot means that
    // `exclude` ended it.
    EXPECT_EQ(p == nullptr, c.ends) << c.what;
  }
}

}  // namespace
