// A class's code decoded for the fast path: which runs of instructions
// become one step, that none reaches over a place a jump enters, and that a
// machine decodes a class again when its bytes are not those it decoded.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/uc_assembler.hpp"
#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm/block_steps.hpp"
#include "tqengine/src/usecode/vm/predecode.hpp"

namespace {

using exec::fast::decode;
using exec::fast::DecodedCode;

struct Decoded {
  support::UcAssembly uc;
  UsecodeFile file;
  ByteView bytes;
  DecodedCode code;

  explicit Decoded(const std::string& body)
      : uc(support::assemble("class Main\nmain:\n" + body)), file(uc.file()) {
    bytes = *usecode::class_bytes(file, uc.klass("Main").number);
    code = decode(bytes);
  }
  const exec::fast::FusedOp& at(std::string_view label) const {
    return code.at[uc.label("Main", label)];
  }
};

// The instructions each step stands for, from the label on along the steps
// until the code's end.
std::vector<int> steps_from(const Decoded& d, std::string_view label) {
  std::vector<int> counts;
  for (std::size_t at = d.uc.label("Main", label); at < d.code.at.size();) {
    const auto& op = d.code.at[at];
    counts.push_back(op.count);
    at += op.count > 1 ? op.bytes : 1 + *usecode::op_size(d.bytes, at);
  }
  return counts;
}

TEST(Predecode, TakesTheSummingLoopInOneStep) {
  const Decoded d(
      "  init 8\nagain:\n  push.d bp -8\n  push.d 1000\n  le.d\n  jne done\n  push.d bp -4\n"
      "  push.d bp -8\n  push.d 3\n  mul.d\n  add.d\n  push.d 65536\n  mod.d\n  pop.d bp -4\n"
      "  push.d bp -8\n  push.d 1\n  add.d\n  pop.d bp -8\n  jmp again\ndone:\n  end\n");
  EXPECT_EQ(steps_from(d, "again"), (std::vector<int>{17, 1}));
  // The test leaves the block for `done`; the jump back runs it again.
  const auto& entry = d.at("again");
  ASSERT_NE(entry.block, 0);
  const exec::fast::Block& block = d.code.blocks[entry.block - 1];
  ASSERT_EQ(block.segments.size(), 2u);
  EXPECT_EQ(block.segments[0].count, 4);
  EXPECT_EQ(block.segments[0].jump, d.uc.label("Main", "done"));
  EXPECT_EQ(block.segments[1].jump, d.uc.label("Main", "again"));
  EXPECT_TRUE(block.loops);
  // Its rounds run from the body through the test as one segment.
  EXPECT_TRUE(block.rotated);
  EXPECT_EQ(block.round.count, 17);
  EXPECT_EQ(block.round.jump, d.uc.label("Main", "done"));
  // Five steps, each going on to the next, and the step that ends them;
  // the statements' last operations have bodies made for their pops.
  using exec::fast::Operand;
  const auto& steps = block.round.micros;
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.back().run, exec::fast::finish_micro());
  EXPECT_EQ(steps[2].pop, 4);
  EXPECT_NE(steps[2].run, exec::fast::power_of_two_micro(0x23, Operand::Previous, 65536));
  EXPECT_EQ(steps[2].run, exec::fast::operation_body(steps[2]));
  EXPECT_EQ(steps[3].pop, 4);
  EXPECT_NE(steps[3].run, exec::fast::operation_micro(0x15, Operand::Local, Operand::Immediate));
}

// A run keeps each instruction's length and where its jump goes.
TEST(Predecode, RunKeepsLengthsAndJump) {
  const Decoded d(
      "again:\n  push.d bp -8\n  push.d 1000\n  le.d\n  jne done\n  suspend\n  jmp again\n"
      "done:\n  end\n");
  const auto& head = d.at("again");
  ASSERT_NE(head.run, nullptr);
  EXPECT_EQ(head.lengths, (std::array<std::uint8_t, 6>{2, 5, 1, 3, 0, 0}));
  EXPECT_EQ(head.bytes, 11);
  EXPECT_EQ(head.jump, d.uc.label("Main", "done"));
}

// Runs and near misses: widths that do not match, sinks that do not take
// the result, and places where a jump enters a run; and blocks, where they
// take more than the run at the same place.
TEST(Predecode, RunsEndBeforeJumpTargetsAndAtMismatches) {
  struct Case {
    const char* body;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"start:\n  push.w bp -2\n  push.b 1\n  add\n  pop.w bp -2\n  end\n", {4, 1}},
      {"start:\n  push.w bp -2\n  push.b 1\n  add\n  pop.b bp -2\n  end\n", {4, 1}},
      {"start:\n  push.w bp -2\n  push.b 1\n  add\n  pop.d bp -2\n  end\n", {3, 1, 1}},
      {"start:\n  push.d 1\n  push.d 2\n  add.d\n  pop.w bp -2\n  end\n", {3, 1, 1}},
      {"start:\n  push.d 1\n  push.d 2\n  add.d\n  jne start\n  end\n", {3, 1, 1}},
      {"start:\n  push.d 1\n  push.d 2\n  lt.d\n  pop.w bp -2\n  end\n", {4, 1}},
      {"start:\n  push.w 1\n  push.d 2\n  add.d\n  end\n", {1, 2, 1}},
      {"start:\n  push.d 1\n  push.w 2\n  add.d\n  end\n", {1, 1, 1, 1}},
      {"start:\n  push.d 1\n  w2d\n  add.d\n  end\n", {1, 1, 1, 1}},
      {"start:\n  push.d 4\nmid:\n  push.d 5\n  add.d\n  pop.d bp -4\n  jmp mid\n", {1, 4}},
      {"start:\n  push.d 4\n  push.d 5\nmid:\n  add.d\n  pop.d bp -4\n  jmp mid\n",
       {1, 1, 1, 1, 1}},
      {"start:\n  push.d 4\n  push.d 5\n  add.d\nmid:\n  pop.d bp -4\n  jmp mid\n", {3, 1, 1}},
      {"start:\n  push.d 4\n  push.d 5\n  add.d\n  pop.d bp -4\nmid:\n  jmp mid\n", {4, 1}},
      {"start:\n  push.d bp -8\n  push.d 3\n  mul.d\n  add.d\n  pop.d bp -4\n  end\n", {5, 1}},
      {"start:\n  push.d 1\n  push.d 2\n  lt.d\n  and\n  jne start\n  end\n", {5, 1}},
      {"start:\n  push.d 1\n  push.d 2\n  lt.d\n  add.d\n  end\n", {3, 1, 1}},
      {"start:\n  push.w 1\n  jne start\n  jmp start\n", {1, 1, 1}},
      {"start:\n  push.w 1\n  push.w 2\n  add\n  jmp start\n", {4}},
      {"start:\n  jne mid\n  push.d 4\n  push.d 5\nmid:\n  add.d\n  end\n", {1, 1, 1, 1, 1}},
      // Blocks of whole statements: to a jump target, to an instruction
      // they do not take, and to a conditional jump.
      {"start:\n  push.w bp -2\n  push.w 1\n  add\n  pop.w bp -2\n  push.w bp -4\n  push.w 2\n"
       "mid:\n  add\n  pop.w bp -4\n  jmp mid\n",
       {6, 1, 1, 1}},
      {"start:\n  push.w 1\n  pop.w bp -2\n  push.w 2\n  pop.w bp -4\n  not\n  end\n", {4, 1, 1}},
      {"start:\n  push.w bp -2\n  jne start\nmid:\n  push.w 1\n  pop.w bp -2\n  jmp mid\n",
       {1, 1, 3}},
      {"start:\n  push.w bp -2\n  jne start\n  push.w 1\n  pop.w bp -2\n  jmp start\n", {5}},
      {"start:\n  push.w bp -2\n  push.w 1\n  add\n  pop.w bp -2\n  push.w bp -2\n  jne start\n"
       "  end\n",
       {6, 1}},
  };
  for (const Case& c : cases) {
    const Decoded d(c.body);
    EXPECT_EQ(steps_from(d, "start"), c.counts) << c.body;
  }
}

// A jump that lands inside a run, where no jump instruction names it, runs
// the entry at that offset, which stands for the instructions from there.
TEST(Predecode, EveryOffsetHasTheRunThatStartsThere) {
  const Decoded d("start:\n  push.d bp -4\n  push.d bp -8\n  push.d 3\n  mul.d\n  pop.d bp -4\n");
  EXPECT_EQ(d.at("start").count, 5);  // a block: three pushes, the product and the pop
  const std::size_t second = d.uc.label("Main", "start") + 2;
  EXPECT_EQ(d.code.at[second].count, 4);
  EXPECT_EQ(d.code.at[second + 2].count, 3);
}

TEST(Predecode, NoEntryWhereTheInstructionRunsPastTheCode) {
  const Decoded d("start:\n  push.d 1\n  raw 0x0C 0x01 0x02\n");
  const std::size_t cut = d.uc.label("Main", "start") + 5;
  EXPECT_EQ(d.code.at[cut].count, 0);
  EXPECT_EQ(d.code.at[cut + 1].count, 1);  // 0x01 0x02: a pop.w bp 2
  EXPECT_EQ(d.code.at[cut + 2].count, 0);  // 0x02 without its operand
}

// One machine over two archives whose class has the same number and size
// and differs in one immediate: the second run must see the second value.
TEST(Predecode, MachineDecodesAgainForAnotherArchive) {
  const char* const kSource =
      "class Main\nmain:\n  push.d {}\n  push.d 2\n  add.d\n  pop.d result\n  end\n";
  uctest::Machine m(fmt::format(fmt::runtime(kSource), 5));
  m.start("Main", "main");
  vm::run_process(m.vm, 0, m.host, m.file);
  ASSERT_TRUE(m.vm.processes[0].finished);
  EXPECT_EQ(m.vm.processes[0].result, 7);

  const auto other = support::assemble(fmt::format(fmt::runtime(kSource), 40));
  const UsecodeFile file = other.file();
  m.vm.processes.clear();
  procs::start(m.vm, other.klass("Main").number, other.label("Main", "main"), {}, {});
  vm::run_process(m.vm, 0, m.host, file);
  ASSERT_TRUE(m.vm.processes[0].finished);
  EXPECT_EQ(m.vm.processes[0].result, 42);
}

}  // namespace
