// The interpreter runs plain instructions in a loop of its own and the rest
// through its instruction table; a traced run takes the table for every
// instruction, and the loop takes common runs of instructions as one step
// unless told not to. All three must leave the same machine: the same
// stack, registers, outcome and error line, whatever the code, and after
// every turn, so that a process yields at the same instruction.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqdata/src/usecode.hpp"

namespace {

using uctest::Machine;

struct Outcome {
  std::vector<std::string> lines;  // the error stream without trace lines
  bool finished = false;
  std::int32_t result = 0;
  std::uint32_t ip = 0;
  std::uint32_t sp = 0;
  std::uint32_t bp = 0;
  std::uint16_t class_number = 0;
  std::array<std::uint8_t, ProcessStack::kSize> stack{};

  bool operator==(const Outcome&) const = default;
};

enum class Path { Fused, Single, Table };

Outcome outcome_of(Machine& m, std::uint16_t pid) {
  Outcome o;
  for (const std::string& line : m.lines) {
    if (!line.starts_with("[")) o.lines.push_back(line);
  }
  const Process* p = m.slot(pid);
  o.finished = p->finished;
  o.result = p->result;
  if (const ProcessStack* s = p->stack()) {
    o.ip = s->ip;
    o.sp = s->sp;
    o.bp = s->bp;
    o.class_number = s->class_number;
    o.stack = s->buffer;
  }
  return o;
}

// Runs the source's Main from `main` for `turns` turns of the scheduler and
// gives the machine after each.
std::vector<Outcome> run(const std::string& source, Path path, int turns) {
  Machine m(source);
  m.vm.trace = path == Path::Table;
  m.vm.fuse = path == Path::Fused;
  const std::uint16_t pid = m.start("Main", "main");
  std::vector<Outcome> outcomes;
  for (int t = 0; t < turns && !m.slot(pid)->finished; ++t) {
    vm::run_process(m.vm, 0, m.host, m.file);
    outcomes.push_back(outcome_of(m, pid));
  }
  return outcomes;
}

void expect_same(const Outcome& fast, const Outcome& table, const std::string& source) {
  EXPECT_EQ(fast.lines, table.lines) << source;
  EXPECT_EQ(fast.finished, table.finished) << source;
  EXPECT_EQ(fast.result, table.result) << source;
  EXPECT_EQ(fast.ip, table.ip) << source;
  EXPECT_EQ(fast.sp, table.sp) << source;
  EXPECT_EQ(fast.bp, table.bp) << source;
  EXPECT_EQ(fast.class_number, table.class_number) << source;
  EXPECT_TRUE(fast.stack == table.stack) << source;
}

// Compares the paths after each of the turns.
void expect_same_paths(const std::string& source, int turns = 1) {
  const std::vector<Outcome> table = run(source, Path::Table, turns);
  for (const Path path : {Path::Single, Path::Fused}) {
    const std::vector<Outcome> fast = run(source, path, turns);
    ASSERT_EQ(fast.size(), table.size()) << source;
    for (std::size_t t = 0; t < fast.size(); ++t) expect_same(fast[t], table[t], source);
  }
}

// Edges where the loop must hand over: stack errors at each kind of
// instruction, locals the buffer clips, frames the script overwrote, the
// start frame's return, calls into other classes and missing ones, code
// that ends inside an instruction, and the turn's instruction budget.
TEST(ExecPaths, EdgeCasesLeaveTheSameMachine) {
  const char* const cases[] = {
      "  add\n  end",
      "  push.w 1\n  add.d\n  end",
      "  push.d 1\n  push.d 2\n  le.d\n  pop.d result\n  end",
      "  push.w 5\n  jne there\n  push.b 1\nthere:\n  end",
      "  jne there\nthere:\n  end",
      "  add sp -8\n  add sp 100\n  add sp -127\n  end",
      "  push.w bp 127\n  push.d bp -128\n  pop.w bp 125\n  pop.b bp 127\n  end",
      "  init 255\n  init 255\n  push.b -1\n  pop.d bp -2\n  end",
      "  push.w 0xFFF0\n  pop.w bp 0\n  ret",
      "  push.w 0x0FFD\n  pop.w bp 0\n  ret",
      "  push.d 0xFFFFFFFF\n  pop.w bp 2\n  pop.w bp 4\n  ret",
      "  call Main leaf\n  push.d 7\n  pop.d result\n  ret\nleaf:\n  push.b 3\n  ret",
      "  call Other far\n  push result\n  end",
      "  call 0x999 0\n  end",
      "again:\n  call Main again",
      "again:\n  push.d 1\n  jmp again",
      "  push.b -3\n  w2d\n  d2w\n  not\n  bitnot\n  not.d\n  end",
      "  push.w 1\n  raw 0x51",
      "  push.d 1\n  raw 0x0C 0x01 0x02",
      "  push.w 0\n  push.w 1\n  shl\n  push.w 20\n  push.w -1\n  shr\n  end",
      "  push.d 0x80000000\n  push.d -1\n  div.d\n  push.d 7\n  push.d 0\n  mod.d\n  end",
      "  init 4\n  push.d 5\n  pop.d bp -4\n  push.b bp -4\n  push.b bp 127\n  end",
  };
  for (const char* body : cases) {
    expect_same_paths(fmt::format("class Main\nmain:\n{}\nclass Other 3\nfar:\n  push.d 9\n"
                                  "  pop.d result\n  ret\n",
                                  body),
                      3);
  }
}

// Random code over the plain opcodes and a few of the table's, with
// random operands: jumps and calls land anywhere, locals anywhere around
// the frame, and the stack runs over and under.
std::string random_program(std::mt19937& rng) {
  static constexpr std::uint8_t kOpcodes[] = {
      0x00, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x11, 0x14, 0x15, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21,
      0x22, 0x23, 0x24, 0x25, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,
      0x33, 0x34, 0x35, 0x36, 0x37, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x50, 0x51,
      0x52, 0x5A, 0x5B, 0x60, 0x61, 0x6E, 0x08, 0x12, 0x5E, 0x6D, 0x59, 0x45, 0x03, 0x79};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kOpcodes) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> small(-24, 24);
  std::string raw = "  raw";
  const int count = std::uniform_int_distribution<int>(1, 40)(rng);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t op = kOpcodes[pick(rng)];
    const std::uint8_t code[] = {op, 0, 0};
    const std::uint32_t n = *usecode::op_size(code, 0);
    raw += fmt::format(" {}", op);
    for (std::uint32_t k = 0; k < n; ++k) {
      // Jump offsets and call targets mostly near; class numbers mostly 0.
      int b = byte(rng);
      if ((op == 0x51 || op == 0x52) && k == 0) b = small(rng) & 0xFF;
      if ((op == 0x51 || op == 0x52) && k == 1) b = byte(rng) < 240 ? (b & 0x80 ? 0xFF : 0) : b;
      if (op == 0x11 && k < 2) b = byte(rng) < 240 ? 0 : b;
      if (op == 0x11 && k == 3) b = 0;
      raw += fmt::format(" {}", b);
    }
  }
  return "class Main\nmain:\n" + raw + "\n";
}

TEST(ExecPaths, RandomCodeLeavesTheSameMachine) {
  std::mt19937 rng(20261215);
  for (int i = 0; i < 200; ++i) expect_same_paths(random_program(rng), 2);
}

// Runs the loop takes as one step, at the edges of their checks: the turn's
// budget ending inside a run (the prefixes shift where), a push that
// overflows or an operation that underflows part way, a pop into a local
// the buffer clips, a jump into the middle of a run, a push that reads the
// bytes the push before it wrote, and the rules' own edges.
TEST(ExecPaths, FusedRunsLeaveTheSameMachine) {
  const std::string sum_loop =
      "  init 8\n  push.d 1\n  pop.d bp -8\nagain:\n  push.d bp -8\n  push.d 2500\n  le.d\n"
      "  jne done\n  push.d bp -4\n  push.d bp -8\n  push.d 3\n  mul.d\n  add.d\n"
      "  push.d 65536\n  mod.d\n  pop.d bp -4\n  push.d bp -8\n  push.d 1\n  add.d\n"
      "  pop.d bp -8\n  jmp again\ndone:\n  push.d bp -4\n  pop.d result\n  end";
  const std::string word_loop =
      "  init 4\nagain:\n  push.w bp -2\n  push.b 1\n  add\n  pop.w bp -2\n  push.w bp -2\n"
      "  push.w 9000\n  lt\n  jne done\n  push.w bp -4\n  push.w bp -2\n  bitor\n  push.b 3\n"
      "  shl\n  pop.w bp -4\n  jmp again\ndone:\n  push.w bp -4\n  w2d\n  pop.d result\n  end";
  const char* const edges[] = {
      "again:\n  push.d bp -4\n  push.d 1\n  add.d\n  push.w 1\n  jmp again",
      "  push.w 0\nagain:\n  push.d bp -4\n  push.d 1\n  add.d\n  push.w 1\n  jmp again",
      "  push.w 0\n  push.w 0\nagain:\n  push.d 1\n  push.d bp -4\n  sub.d\n  push.w 1\n"
      "  jmp again",
      "  push.d 1\nagain:\n  push.d 2\n  mul.d\n  pop.d bp -4\n  push.d 3\n  jmp again",
      "  push.w 1\nagain:\n  push.w 2\n  mul\n  pop.w bp -2\n  jmp again",
      "  push.d 1\n  push.d 2\n  add.d\n  pop.d bp 127\n  end",
      "  push.d 1\n  push.d 2\n  add.d\n  pop.d bp -128\n  end",
      "  push.w bp 126\n  push.w 2\n  add\n  pop.w bp -2\n  end",
      "  jmp mid\n  push.d 4\nmid:\n  push.d 5\n  add.d\n  pop.d bp -4\n  end",
      "  push.d 5\n  push.d bp -4\n  add.d\n  pop.d bp -6\n  push.d bp -8\n  end",
      "  push.w 5\n  push.w bp -2\n  add\n  pop.w bp -3\n  push.w bp -4\n  end",
      "  push.d 0x80000000\n  push.d -1\n  div.d\n  pop.d bp -4\n  push.d 7\n  push.d 0\n"
      "  mod.d\n  pop.d bp -8\n  end",
      "  push.w 0x8000\n  push.w -1\n  div\n  pop.w bp -2\n  push.w 20\n  push.w -1\n  shr\n"
      "  pop.w bp -4\n  end",
      "  push.d 3\n  push.d 4\n  gt.d\n  pop.w bp -2\n  push.d 3\n  push.d 3\n  eq.d\n"
      "  jne there\n  push.b 9\nthere:\n  push.b 1\n  push.b 0\n  and\n  jne there2\n"
      "  push.b 8\nthere2:\n  end",
      "  push.w 1\n  push.d 2\n  add.d\n  push.d 1\n  push.w 2\n  add\n  end",
      "  push.d 1\n  push.d 2\n  add.d\n  raw 0x02",
      "  push.d 1\n  push.d 2\n  le.d\n  raw 0x51 0x00",
      // A jump back into the middle of a run, and a suspend between runs.
      "  init 8\nagain:\n  push.d bp -8\nmid:\n  push.d 1\n  add.d\n  pop.d bp -8\n"
      "  push.d bp -8\n  push.d 5\n  lt.d\n  jne out\n  push.d bp -4\n  jmp mid\nout:\n  end",
      "  init 4\nagain:\n  push.w bp -2\n  push.b 1\n  add\n  pop.w bp -2\n  suspend\n"
      "  push.w bp -2\n  push.w 3\n  ge\n  jne again\n  end",
      // Whole statements as one step: a jump into the middle of one, a
      // division by zero in one, a local the buffer clips, locals that lie
      // where the statement's pushes write, a pushed local that a pop
      // writes before its value is used, and values left pushed at the end.
      "  init 8\n  push.d 7\n  pop.d bp -4\nagain:\n  push.d bp -4\n  push.d 3\n  mul.d\nmid:\n"
      "  push.d 5\n  add.d\n  pop.d bp -8\n  push.d bp -8\n  push.d 100\n  lt.d\n  jne mid\n"
      "  end",
      "  init 8\n  push.d bp -4\n  push.d 0\n  div.d\n  push.w 7\n  push.w 0\n  mod\n"
      "  pop.w bp -6\n  push.d 9\n  add.d\n  pop.d bp -4\n  push.d bp -4\n  pop.d result\n  end",
      "  init 4\n  push.d 1\n  push.d bp 126\n  add.d\n  pop.d bp -4\n  push.d bp -4\n"
      "  pop.d bp 124\n  end",
      "  push.w bp -8\n  push.w 3\n  add\n  pop.w bp -10\n  push.w bp -10\n  push.w bp -6\n"
      "  mul\n  pop.w bp -2\n  push.w bp -12\n  pop.w bp -14\n  end",
      "  init 8\n  push.d 5\n  pop.d bp -4\n  push.d bp -4\n  push.d 9\n  pop.d bp -4\n"
      "  push.d bp -4\n  add.d\n  pop.d bp -8\n  push.d bp -8\n  pop.d result\n  end",
      "  init 8\n  push.d 0x01020304\n  pop.d bp -4\n  push.d bp -4\n  push.w 0x7F\n"
      "  pop.b bp -3\n  push.w bp -4\n  push.w 1\n  add\n  pop.w bp -8\n  push.d bp -4\n"
      "  push.d bp -4\n  lt.d\n  jne out\n  push.w 1\nout:\n  end",
      // Division and remainder by powers of two, of negative values too,
      // and by divisors that are not.
      "  init 8\n  push.d -7\n  pop.d bp -4\n  push.d bp -4\n  push.d 4\n  mod.d\n  pop.d bp -8\n"
      "  push.d bp -4\n  push.d 65536\n  div.d\n  push.d bp -4\n  push.d 2\n  div.d\n  add.d\n"
      "  push.d 0x80000000\n  push.d 4\n  mod.d\n  add.d\n  push.d -8\n  push.d 4\n  mod.d\n"
      "  add.d\n  push.d 0x80000000\n  push.d 0x40000000\n  div.d\n  add.d\n  pop.d bp -4\n"
      "  push.w -9\n  push.w 0x4000\n  mod\n  push.w -32768\n  push.w 2\n  div\n  add\n"
      "  push.w -9\n  push.w -4\n  mod\n  add\n  push.w -9\n  push.w 1\n  div\n  add\n"
      "  push.w 9\n  push.w 6\n  mod\n  add\n  pop.w bp -2\n  push.d bp -4\n  push.d 3\n  mul.d\n"
      "  push.d 8\n  mod.d\n  push.d -7\n  push.d 3\n  mul.d\n  push.d 4\n  div.d\n  add.d\n"
      "  pop.d bp -8\n  push.w -9\n  push.w 3\n  sub\n  push.w 2\n  div\n  push.w 8\n  mod\n"
      "  pop.w bp -2\n  end",
      "  init 6\n  push.w bp -2\n  push.w 4\n  shl\n  push.w bp -4\n  push.d 2\n  push.d 3\n"
      "  sub.d\n  pop.d bp -6\n  line 1\n  push.w 9\n  jne out\n  push.b 1\nout:\n  end",
      // Steps that hand their values on to the next, one with a division by
      // zero among them, in a loop whose turns end inside its rounds.
      "  init 8\nagain:\n  push.d bp -4\n  push.d bp -8\n  push.d 0\n  div.d\n  push.d 7\n"
      "  mul.d\n  add.d\n  push.d bp -8\n  push.d 3\n  mul.d\n  add.d\n  push.d 65536\n"
      "  mod.d\n  pop.d bp -4\n  push.w bp -6\n  push.w 0\n  mod\n  push.w bp -8\n  add\n"
      "  pop.w bp -2\n  push.d bp -8\n  push.d 1\n  add.d\n  pop.d bp -8\n  push.d bp -8\n"
      "  push.d 900\n  lt.d\n  jne out\n  jmp again\nout:\n  end",
  };
  // Eleven instructions a round in one step, so that turns end inside it.
  const std::string block_loop =
      "  init 8\nagain:\n  push.d bp -4\n  push.d 1\n  add.d\n  pop.d bp -4\n  push.d bp -8\n"
      "  push.d bp -4\n  add.d\n  pop.d bp -8\n  line 1\n  line 1\n  jmp again";
  for (int prefix = 0; prefix < 6; ++prefix) {
    std::string lines;
    for (int i = 0; i < prefix; ++i) lines += "  line 1\n";
    expect_same_paths(fmt::format("class Main\nmain:\n{}{}\n", lines, sum_loop), 3);
    expect_same_paths(fmt::format("class Main\nmain:\n{}{}\n", lines, word_loop), 4);
    expect_same_paths(fmt::format("class Main\nmain:\n{}{}\n", lines, block_loop), 3);
  }
  for (const char* body : edges) expect_same_paths(fmt::format("class Main\nmain:\n{}\n", body), 2);
}

// Random code of the runs the loop fuses, their parts of either width
// mixed, second operations and jumps after the pops among them: every near
// miss of a run's pattern.
std::string random_runs(std::mt19937& rng) {
  static constexpr std::uint8_t kPushes[] = {0x0A, 0x0B, 0x0C, 0x3F, 0x40, 0x3E};
  static constexpr std::uint8_t kOps[] = {0x14, 0x15, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21,
                                          0x22, 0x23, 0x24, 0x25, 0x28, 0x29, 0x2A, 0x2B,
                                          0x2C, 0x2D, 0x2E, 0x2F, 0x32, 0x33, 0x34, 0x35,
                                          0x36, 0x37, 0x39, 0x3A, 0x3C, 0x3D, 0x30, 0x60};
  static constexpr std::uint8_t kSinks[] = {0x00, 0x01, 0x02, 0x51, 0x52, 0x5B,
                                            0x14, 0x15, 0x1F, 0x23, 0x32, 0x37};
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> local(-20, 8);
  std::uniform_int_distribution<int> coin(0, 3);
  const auto any = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  std::string raw = "  raw";
  const auto emit = [&](std::uint8_t op) {
    raw += fmt::format(" {}", op);
    const std::uint8_t code[] = {op, 0, 0};
    const std::uint32_t n = *usecode::op_size(code, 0);
    const bool is_local = op == 0x3E || op == 0x3F || op == 0x40 || op <= 0x02;
    const bool is_jump = op == 0x51 || op == 0x52;
    for (std::uint32_t k = 0; k < n; ++k) {
      int b = byte(rng);
      if (is_local) b = local(rng) & 0xFF;
      if (is_jump) b = k == 0 ? std::uniform_int_distribution<int>(-40, 8)(rng) & 0xFF : 0xFF;
      if (is_jump && k == 1 && (raw.size() & 1)) b = 0;
      raw += fmt::format(" {}", b);
    }
  };
  const int count = std::uniform_int_distribution<int>(1, 12)(rng);
  for (int i = 0; i < count; ++i) {
    emit(any(kPushes));
    if (coin(rng) != 0) emit(any(kPushes));
    emit(any(kOps));
    if (coin(rng) != 0) emit(any(kSinks));
    if (coin(rng) == 0) emit(any(kSinks));
  }
  return "class Main\nmain:\n" + raw + "\n";
}

TEST(ExecPaths, RandomRunsLeaveTheSameMachine) {
  std::mt19937 rng(20261216);
  for (int i = 0; i < 300; ++i) expect_same_paths(random_runs(rng), 2);
}

// The same with a frame of locals below bp, so that most locals lie above
// sp and whole statements run as one step.
TEST(ExecPaths, RandomStatementsLeaveTheSameMachine) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 300; ++i) {
    std::string source = random_runs(rng);
    source.insert(source.find("  raw"), "  init 24\n");
    expect_same_paths(source, 2);
  }
}

}  // namespace
