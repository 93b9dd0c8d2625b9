// The interpreter runs plain instructions in a loop of its own and the rest
// through its instruction table; a traced run takes the table for every
// instruction. Both must leave the same machine: the same stack, registers,
// outcome and error line, whatever the code.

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

// Runs the source's Main from `main` for `turns` turns of the scheduler.
Outcome run(const std::string& source, bool traced, int turns) {
  Machine m(source);
  m.vm.trace = traced;
  const std::uint16_t pid = m.start("Main", "main");
  for (int t = 0; t < turns && !m.slot(pid)->finished; ++t)
    vm::run_process(m.vm, 0, m.host, m.file);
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

void expect_same_paths(const std::string& source, int turns = 1) {
  const Outcome fast = run(source, false, turns);
  const Outcome table = run(source, true, turns);
  EXPECT_EQ(fast.lines, table.lines) << source;
  EXPECT_EQ(fast.finished, table.finished) << source;
  EXPECT_EQ(fast.result, table.result) << source;
  EXPECT_EQ(fast.ip, table.ip) << source;
  EXPECT_EQ(fast.sp, table.sp) << source;
  EXPECT_EQ(fast.bp, table.bp) << source;
  EXPECT_EQ(fast.class_number, table.class_number) << source;
  EXPECT_TRUE(fast.stack == table.stack) << source;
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

}  // namespace
