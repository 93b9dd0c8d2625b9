// The data instructions: heap strings and lists, script pointers, the
// bit-addressed globals and the loop over a heap list, as assembled
// snippets and what they leave on the stack, in the heap and in the globals.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/tqengine/usecode/machine_fixture.hpp"

namespace {

using uctest::Machine;

// A machine that has run the code once as its only process, from the first
// instruction; the code should end at a `suspend` to keep its stack.
struct DataRun {
  explicit DataRun(std::string_view code) : m(fmt::format("class Main\nmain:\n{}\n", code)) {
    pid = m.start("Main", "main");
    m.tick();
  }
  std::string stack() { return m.frame_bytes(pid); }
  std::string line() const { return m.lines.empty() ? "" : m.lines.back(); }
  std::string string(std::uint16_t id) const {
    const auto s = heap::string(m.vm.heap, id);
    return s ? std::string(s->begin(), s->end()) : "(none)";
  }
  Bytes list(std::uint16_t id) const {
    const HeapList* l = m.vm.heap.lists.find(id);
    return l != nullptr ? l->bytes : Bytes{0xEE};
  }

  Machine m;
  std::uint16_t pid = 0;
};

struct StackCase {
  const char* code;
  const char* stack;  // frame bytes after the code, top first
};

TEST(ExecData, ListInstructionsLeaveTheseBytes) {
  // The first list made has id 1.
  const StackCase cases[] = {
      {"push.w 10\npush.w 20\npush.w 30\ncreate list 2 3", "0100"},
      {"push.w 10\npush.w 20\ncreate list 2 2\npush.w 1\npush elem 2 0", "0a00"},
      {"push.w 10\npush.w 20\ncreate list 2 2\npush.w 2\npush elem 2 0", "1400"},
      // Index 0 names element -1, which never exists.
      {"push.w 10\npush.w 20\ncreate list 2 2\npush.w 0\npush elem 2 0", "0000"},
      {"push.w 10\npush.w 20\ncreate list 2 2\npush.w 3\npush elem 3 0", "000000"},
      // Bytes 02 01: element 0 is the deeper 01. A found element pushes its
      // own bytes whatever size the instruction names.
      {"push.w 0x0102\ncreate list 1 2\npush.w 2\npush elem 2 0", "02"},
      {"push.w 10\npush.w 20\ncreate list 2 2\npush.w 2\npush elem 4 0", "1400"},
      {"push.w 20\npush.w 10\npush.w 20\ncreate list 2 2\nin list 2 0", "0100"},
      {"push.w 30\npush.w 10\npush.w 20\ncreate list 2 2\nin list 2 0", "0000"},
      {"init 2\npush.w 10\npush.w 20\ncreate list 2 2\npop.w bp -2\n"
       "push.w 99\npush.w 2\nassign elem -2 2 0\npush.w bp -2\npush.w 2\npush elem 2 0",
       "63000100"},
      {"init 2\npush.w 10\npush.w 20\ncreate list 2 2\npop.w bp -2\n"
       "push.w 99\npush.w 0\nassign elem -2 2 0\npush.w bp -2\npush.w 2\npush elem 2 0",
       "14000100"},
      {"push.d 0x00140000\ncreate list 2 2\npush.d 0x00140000\ncreate list 2 2\nlist append",
       "0100"},
  };
  for (const auto& c : cases) {
    DataRun r(fmt::format("{}\nsuspend", c.code));
    EXPECT_EQ(r.stack(), c.stack) << c.code;
    EXPECT_EQ(r.line(), "") << c.code;
  }
}

TEST(ExecData, CreateListTakesTheValuePushedFirstAsElementZero) {
  DataRun r("push.w 10\npush.w 20\npush.w 30\ncreate list 2 3\nsuspend");
  EXPECT_EQ(r.list(1), (Bytes{10, 0, 20, 0, 30, 0}));
}

TEST(ExecData, AppendAndRemoveConsumeTheirSecondList) {
  DataRun r(R"(
  push.w 1
  push.w 2
  create list 2 2
  push.w 2
  push.w 3
  create list 2 2
  list append
  push.w 2
  create list 2 1
  list remove 0
  suspend
)");
  EXPECT_EQ(r.stack(), "0100");
  EXPECT_EQ(r.list(1), (Bytes{1, 0, 3, 0}));
  EXPECT_EQ(r.m.vm.heap.lists.size(), 1u);
}

TEST(ExecData, StringInstructionsWorkOnHeapStrings) {
  DataRun concat("push str \"ab\"\npush str \"cd\"\nstr concat\nsuspend");
  EXPECT_EQ(concat.stack(), "0100");
  EXPECT_EQ(concat.string(1), "abcd");
  EXPECT_EQ(concat.string(2), "(none)");

  DataRun equal("push str \"ab\"\npush str \"ab\"\nstr eq\nsuspend");
  EXPECT_EQ(equal.stack(), "0100");
  EXPECT_TRUE(equal.m.vm.heap.strings.empty());

  DataRun copies(R"(
  init 2
  push str "hi"
  pop.w bp -2
  push str bp -2
  push strptr bp -2
  free str bp -2
  suspend
)");
  // The copy's id, then the heap pointer to the original, then the local.
  EXPECT_EQ(copies.stack(),
            "01000280"
            "0200"
            "0100");
  EXPECT_EQ(copies.string(1), "(none)");
  EXPECT_EQ(copies.string(2), "hi");
}

TEST(ExecData, ElementsOfStringListsAreCopiedStrings) {
  DataRun r(R"(
  init 2
  push str "x"
  push str "y"
  create list 2 2
  pop.w bp -2
  push.w bp -2
  push.w 2
  push elem 2 1
  suspend
)");
  // String 3 is a new copy of "y" (string 2).
  EXPECT_EQ(r.stack(),
            "0300"
            "0100");
  EXPECT_EQ(r.string(3), "y");
}

TEST(ExecData, ParameterCopiesGiveTheLocalANewObject) {
  DataRun r(R"(
  init 4
  push str "p"
  pop.w bp -2
  push.w 7
  create list 2 1
  pop.w bp -4
  param copy -2 1
  param copy -4 0
  suspend
)");
  EXPECT_EQ(r.stack(),
            "0200"
            "0200");
  EXPECT_EQ(r.string(2), "p");
  EXPECT_EQ(r.list(2), (Bytes{7, 0}));
}

TEST(ExecData, FreeingAboveSpReadsTheIdWithoutPopping) {
  DataRun freed("push str \"x\"\nfree str sp 0\nsuspend");
  EXPECT_EQ(freed.stack(), "0100");
  EXPECT_EQ(freed.string(1), "(none)");

  DataRun lists("push.w 1\ncreate list 2 1\npush.w 0\nfree list sp 2\nsuspend");
  EXPECT_TRUE(lists.m.vm.heap.lists.empty());
}

// The offset is a byte of the script: past the stack the id reads 0.
TEST(ExecData, FreeingAboveSpOutsideTheStackFreesNothing) {
  for (const char* op : {"free str sp", "free list sp", "free slist sp"}) {
    DataRun r(fmt::format(
        "push str \"x\"\npush.w 5\ncreate list 2 1\nadd sp -4\nadd sp -2\n{} 255\nsuspend", op));
    EXPECT_EQ(r.line(), "") << op;
    EXPECT_EQ(r.string(1), "x") << op;
    EXPECT_EQ(r.list(1), (Bytes{5, 0})) << op;
  }
}

TEST(ExecData, PointersReadAndWriteTheStack) {
  const StackCase cases[] = {
      {"init 2\npush.w 0x1234\npop.w bp -2\npush addr bp -2\npush indirect 2",
       "3412"
       "3412"},
      {"init 2\npush.w 0x5678\npush addr bp -2\npop indirect 2\npush.w bp -2",
       "7856"
       "7856"},
      {"push.w 0x4321\npush addr sp 0\npush indirect 2",
       "2143"
       "2143"},
      // A heap pointer reads the object's id, never its content.
      {"push str \"ab\"\nstr2ptr\npush indirect 4", "01000000"},
  };
  for (const auto& c : cases) {
    DataRun r(fmt::format("{}\nsuspend", c.code));
    EXPECT_EQ(r.stack(), c.stack) << c.code;
  }
}

TEST(ExecData, PointerToTheFrameCarriesThePidAndAddress) {
  DataRun r("push addr bp -2\nsuspend");
  const ProcessStack* s = r.m.slot(r.pid)->stack();
  const std::uint32_t want = (std::uint32_t{r.pid} << 16) | (s->bp - 2);
  EXPECT_EQ(r.stack(), fmt::format("{:02x}{:02x}{:02x}{:02x}", want & 0xFF, (want >> 8) & 0xFF,
                                   (want >> 16) & 0xFF, want >> 24));
}

TEST(ExecData, GlobalsAreAddressedByBit) {
  DataRun r("push.w 0x1FF\npop global 3 10\npush global 3 10\npush global 0 32\nsuspend");
  EXPECT_EQ(r.m.vm.global_bytes[0], 0xF8);
  EXPECT_EQ(r.m.vm.global_bytes[1], 0x0F);
  // The 32 bits from bit 0 keep their low 16 in the word.
  EXPECT_EQ(r.stack(),
            "f80f"
            "ff01");

  // Bits 16 and up of a pop become 0; more than 32 count as 32.
  DataRun wide("push.w -1\npop global 0 40\nsuspend");
  EXPECT_EQ(wide.m.vm.global_bytes[1], 0xFF);
  EXPECT_EQ(wide.m.vm.global_bytes[2], 0x00);

  // The globals hold 8,192 bits; those past the end read 0 and take nothing.
  DataRun edge("push.w 15\npop global 8190 4\npush global 8190 4\nsuspend");
  EXPECT_EQ(edge.m.vm.global_bytes.size(), 1024u);
  EXPECT_EQ(edge.m.vm.global_bytes[1023], 0xC0);
  EXPECT_EQ(edge.stack(), "0300");
}

constexpr const char* kSumList = R"(
  init 4
  push.w 10
  push.w 20
  push.w 30
  create list 2 3
  push.w 0xFFFF
next:
  foreach list -2 2 done
  push.w bp -4
  push.w bp -2
  add
  pop.w bp -4
  jmp next
done:
  push.w 0x77
  suspend
)";

TEST(ExecData, ForeachWalksTheListThenFreesItAndJumps) {
  DataRun r(kSumList);
  // The marker pushed at the exit, the sum 60, the last element 30.
  EXPECT_EQ(r.stack(),
            "7700"
            "3c00"
            "1e00");
  EXPECT_TRUE(r.m.vm.heap.lists.empty());
}

TEST(ExecData, ForeachOverAStringListFreesItsStrings) {
  DataRun r(R"(
  init 2
  push str "a"
  push str "b"
  create list 2 2
  push.w 0xFFFF
next:
  foreach slist -2 2 done
  jmp next
done:
  suspend
)");
  EXPECT_EQ(r.stack(), "0200");
  EXPECT_TRUE(r.m.vm.heap.lists.empty());
  EXPECT_TRUE(r.m.vm.heap.strings.empty());
}

TEST(ExecData, ForeachOverAnEmptyListJumpsAtOnce) {
  DataRun r(
      "create list 2 0\npush.w 0xFFFF\nforeach list -2 2 done\npush.w 1\ndone:\n"
      "suspend");
  EXPECT_EQ(r.stack(), "");
  EXPECT_TRUE(r.m.vm.heap.lists.empty());
}

struct ErrorCase {
  const char* code;
  const char* ends_with;
};

// The counter and list id are read through the checked accessors, and the
// exit jump is signed and does not wrap.
TEST(ExecData, ForeachAtTheTopOfTheStackOrBeforeTheCodeFails) {
  const ErrorCase cases[] = {
      {"add sp -4\nforeach list 0 2 0", "stack pointer out of range"},
      {"add sp -3\nforeach list 0 2 0", "stack pointer out of range"},
      {"add sp -6\nforeach slist 0 2 0", "stack pointer out of range"},
      {"push.w 0\npush.w 0\nforeach list 0 2 -300", "ip out of range"},
  };
  for (const auto& c : cases) {
    DataRun r(c.code);
    EXPECT_TRUE(r.line().ends_with(c.ends_with)) << c.code << ": " << r.line();
    EXPECT_EQ(r.m.slot(r.pid), nullptr) << c.code;
  }
  // Four bytes below the top the step ends the loop normally.
  DataRun ok("add sp -2\nforeach list 0 2 0\nsuspend");
  EXPECT_EQ(ok.line(), "");
  EXPECT_EQ(ok.m.slot(ok.pid)->stack()->sp, ProcessStack::kSize);
}

// Every opcode with an operand length executes, except the two the machine
// knows but does not run.
TEST(ExecData, EveryOpcodeWithALengthExecutes) {
  for (std::uint32_t op = 0; op <= 0x7A; ++op) {
    const std::uint8_t code[] = {static_cast<std::uint8_t>(op), 0, 0, 0};
    if (!usecode::op_size(code, 0)) continue;
    Machine m(fmt::format("class Main\nmain:\nraw {} 0 0 0 0 0 0 0 0 0 0\nend\n", op));
    m.start("Main", "main");
    m.tick();
    const bool unhandled =
        !m.lines.empty() && m.lines.front().find("unhandled") != std::string::npos;
    EXPECT_EQ(unhandled, op == 0x18 || op == 0x27) << fmt::format("{:#04x}", op);
  }
}

}  // namespace
