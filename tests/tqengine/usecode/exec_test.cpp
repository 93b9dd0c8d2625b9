// The interpreter's instructions as tables of assembled snippets and the
// stack bytes or error line they leave.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/tqengine/usecode/machine_fixture.hpp"
#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/vm/exec.hpp"

namespace {

using uctest::Machine;

// Assembles short script snippets, runs them and compares what they leave: stack bytes as hex with
// the top first, an error line or a result. The table tests go through run_code, or through
// stack_after, which appends a suspend so that the frame can be read. run_code calls
// vm::run_process directly, so a finished process can still be looked up; after a tick the slot of
// a failed one is gone. The other tests build their own Machine, set its options before ticking
// and then read its state.
struct Ran {
  std::string stack;  // frame bytes, top first
  std::string line;   // the last error-stream line, if any
  bool finished = false;
  std::int32_t result = 0;
};

// Runs the code once as the only process, from the first instruction.
Ran run_code(std::string_view code) {
  Machine m(fmt::format("class Main\nmain:\n{}\n", code));
  const std::uint16_t pid = m.start("Main", "main");
  vm::run_process(m.vm, 0, m.host, m.file);
  Ran r;
  r.stack = m.frame_bytes(pid);
  r.line = m.lines.empty() ? "" : m.lines.back();
  r.finished = m.slot(pid)->finished;
  r.result = m.slot(pid)->result;
  return r;
}

// The snippet's stack bytes when it suspends after it.
std::string stack_after(std::string_view snippet) {
  return run_code(fmt::format("{}\n  suspend", snippet)).stack;
}

// Low byte first, as the stack holds it; the masks keep the two's-complement bits, so -2 becomes
// "feff".
std::string word_hex(std::int32_t v) {
  return fmt::format("{:02x}{:02x}", v & 0xFF, (v >> 8) & 0xFF);
}

std::string dword_hex(std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return word_hex(static_cast<std::int32_t>(u & 0xFFFF)) +
         word_hex(static_cast<std::int32_t>(u >> 16));
}

// l is pushed first, so r ends on top and the result is l op r; for the shifts l is the count and
// r the value.
struct WordCase {
  const char* op;
  std::int32_t l;
  std::int32_t r;
  std::int32_t want;
};

// Results wrap to signed 16 bits: 300 × 300 = 90000, less 65536, is 24464. Division truncates
// toward zero, and a zero divisor gives 0 for div and mod. A shift count of 20 gives what 15
// would, so 1 becomes -32768; a count of -1 leaves the value alone, and shr copies the sign bit.
TEST(Exec, WordArithmeticIsExactInSixteenBits) {
  const WordCase cases[] = {
      {"add", 3, 4, 7},
      {"add", 32767, 1, -32768},
      {"sub", 3, 5, -2},
      {"mul", 300, 300, 24464},
      {"mul", -2, 3, -6},
      {"div", 7, 2, 3},
      {"div", -7, 2, -3},
      {"div", 7, 0, 0},
      {"div", -32768, -1, -32768},
      {"mod", 7, 3, 1},
      {"mod", -7, 3, -1},
      {"mod", 7, -3, 1},
      {"mod", 5, 0, 0},
      {"mod", -32768, -1, 0},
      {"eq", 5, 5, 1},
      {"eq", 5, -5, 0},
      {"ne", 5, 5, 0},
      {"lt", -1, 1, 1},
      {"lt", 1, -1, 0},
      {"le", 2, 2, 1},
      {"gt", -1, 1, 0},
      {"ge", 1, 1, 1},
      {"and", 2, 0, 0},
      {"and", 2, 3, 1},
      {"or", 0, 0, 0},
      {"or", 0, -5, 1},
      {"bitand", 0x0FF0, 0x3C3C, 0x0C30},
      {"bitor", 0x0FF0, 0x3C3C, 0x3FFC},
      // shl and shr: the count is below, the shifted value on top.
      {"shl", 4, 1, 16},
      {"shl", 20, 1, -32768},
      {"shl", -1, 5, 5},
      {"shl", 15, 3, -32768},
      {"shr", 15, -32768, -1},
      {"shr", 1, -4, -2},
      {"shr", 20, 0x4000, 0},
      {"shr", -3, 12, 12},
  };
  for (const auto& c : cases) {
    const auto code = fmt::format("push.w {}\npush.w {}\n{}", c.l, c.r, c.op);
    EXPECT_EQ(stack_after(code), word_hex(c.want)) << c.op << " " << c.l << " " << c.r;
  }
}

// not.d looks at all 32 bits but leaves a word: 0x10000 has a zero low half and still counts as
// true, giving 0.
TEST(Exec, OneOperandWordOperations) {
  EXPECT_EQ(stack_after("push.w 0\nnot"), "0100");
  EXPECT_EQ(stack_after("push.w 7\nnot"), "0000");
  EXPECT_EQ(stack_after("push.w 0x00FF\nbitnot"), "00ff");
  EXPECT_EQ(stack_after("push.d 0\nnot.d"), "0100");
  EXPECT_EQ(stack_after("push.d 0x10000\nnot.d"), "0000");
}

// The word flag sets the width of the expected bytes: comparisons leave a word, while and.d and
// or.d leave a dword although they too yield 0 or 1.
struct DwordCase {
  const char* op;
  std::int64_t l;
  std::int64_t r;
  std::int64_t want;
  bool word;  // pushes a word, not a dword
};

// 0x10000 × 0x10000 is 2^32, which wraps to 0. Dividing the minimum by -1 gives 0 here, unlike the
// word div, which leaves -32768. The rows with 0x10005 and 0x20000 would fail if only the low
// halves were looked at.
TEST(Exec, DwordArithmeticWrapsAndComparisonsLeaveWords) {
  const std::int64_t min = -2147483648LL;
  const DwordCase cases[] = {
      {"add.d", 0x7FFFFFFF, 1, min, false},
      {"sub.d", 0, 1, -1, false},
      {"mul.d", 0x10000, 0x10000, 0, false},
      {"mul.d", -3, 7, -21, false},
      {"div.d", -7, 2, -3, false},
      {"div.d", 7, 0, 0, false},
      {"div.d", min, -1, 0, false},
      {"mod.d", -7, 2, -1, false},
      {"mod.d", min, -1, 0, false},
      {"mod.d", 5, 0, 0, false},
      {"eq.d", 5, 5, 1, true},
      {"eq.d", 0x10005, 5, 0, true},
      {"ne.d", 5, 6, 1, true},
      {"lt.d", -1, 1, 1, true},
      {"le.d", 2, 2, 1, true},
      {"gt.d", min, 0, 0, true},
      {"ge.d", 0, min, 1, true},
      {"and.d", 1, 0x20000, 1, false},
      {"and.d", 1, 0, 0, false},
      {"or.d", 0, 0, 0, false},
      {"or.d", 0, min, 1, false},
  };
  for (const auto& c : cases) {
    const auto code = fmt::format("push.d {}\npush.d {}\n{}", c.l, c.r, c.op);
    const std::string want =
        c.word ? word_hex(static_cast<std::int32_t>(c.want)) : dword_hex(c.want);
    EXPECT_EQ(stack_after(code), want) << c.op << " " << c.l << " " << c.r;
  }
}

struct ExecStackCase {
  const char* code;
  const char* stack;
};

// push.b widens with the sign, so -1 gives "ffff", while push ret.b widens with zeros, so 0xFF
// gives "ff00". init rounds an odd size up: 5 reserves 6 zero bytes. pop.b stores only the 0x34 of
// 0x1234. push.n adds no padding, so its 3 bytes above 4 bytes of locals make 7. A positive add sp
// makes zeroed room, a negative one drops bytes from the top.
TEST(Exec, LocalsImmediatesAndRegistersLeaveTheseBytes) {
  const ExecStackCase cases[] = {
      {"push.b -1", "ffff"},
      {"push.b 0x7f", "7f00"},
      {"push.w 0x1234", "3412"},
      {"push.d 0x12345678", "78563412"},
      {"init 5", "000000000000"},
      {"init 0", ""},
      {"push.w -2\nw2d", "feffffff"},
      {"push.d 0x12345678\nd2w", "7856"},
      {"init 4\npush.w 0x1234\npop.w bp -2\npush.w bp -2", "341200003412"},
      {"init 2\npush.w 0x1234\npop.b bp -2\npush.w bp -2", "34003400"},
      {"init 2\npush.w 0x80\npop.w bp -2\npush.b bp -2", "80ff8000"},
      {"init 4\npush.d 0x01020304\npop.d bp -4\npush.d bp -4", "0403020104030201"},
      {"init 4\npush.w 1\npush.w 2\npop.n bp -4 4\npush.n bp -4 3", "02000102000100"},
      // A word local at the last byte of the stack: its high byte is outside.
      {"push.w 0xABCD\npop.w bp 5\npush.w bp 5", "cd00"},
      {"push.w bp 127", "0000"},
      {"add sp 4", "00000000"},
      {"push.w 1\npush.w 2\nadd sp -2", "0100"},
      {"loopscr 0x41", "41"},
      {"push.d 0x1FF\npop.d temp\npush ret.b", "ff00"},
      {"push.d 0x1FF\npop.d temp\npush ret.w", "ff01"},
      {"push.d 0x1FF\npop.d temp\npush ret.d", "ff010000"},
      {"push.w 0xFFFF\npop.w temp\npush ret.d", "ffff0000"},
      {"push.d -7\npop.d result\npush result", "f9ffffff"},
      {"push pid", "0100"},
  };
  for (const auto& c : cases) EXPECT_EQ(stack_after(c.code), c.stack) << c.code;
}

// set info takes the item from the top of the stack and the type from the word beneath, so the
// type is pushed first.
TEST(Exec, SetInfoStoresItemAndType) {
  Machine m("class Main\nmain:\n push.w 9\n push.w 300\n set info\n suspend\n");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.slot(pid)->item, 300);
  EXPECT_EQ(m.slot(pid)->type, 9);
}

struct ExecErrorCase {
  const char* code;
  const char* line;
};

// The frame starts with 6 bytes, so add sp -6 empties it and the next add underflows, while -7 is
// already out of range. Bad opcodes and truncated instructions are reported at their own start; an
// unhandled opcode is reported one byte on, as 0x8d for op 0x27 at 0x8c. A call to an absent class
// names that class, not the caller's.
TEST(Exec, ErrorsEndTheProcessWithTheirLine) {
  const ExecErrorCase cases[] = {
      {"add sp -6\nadd", "usecode: pid 1 class 0x0 ip 0x8f: stack underflow"},
      {"add sp -7", "usecode: pid 1 class 0x0 ip 0x8e: stack pointer out of range"},
      {"loop:\npush.d 0\njmp loop", "usecode: pid 1 class 0x0 ip 0x91: stack overflow"},
      {"line 0\nop 0x18", "usecode: pid 1 class 0x0 ip 0x90: unhandled opcode 0x18"},
      {"op 0x27", "usecode: pid 1 class 0x0 ip 0x8d: unhandled opcode 0x27"},
      {"line 0\nop 0x04", "usecode: pid 1 class 0x0 ip 0x8f: bad opcode 0x04"},
      {"raw 0x0D 0x01", "usecode: pid 1 class 0x0 ip 0x8c: bad opcode 0x0d"},
      {"raw 0x0D 0x05 0x00", "usecode: pid 1 class 0x0 ip 0x8c: bad opcode 0x0d"},
      {"raw 0x0D 0x05 0x00 0x41", "usecode: pid 1 class 0x0 ip 0x8c: truncated instruction"},
      {"raw 0x0B 0x01", "usecode: pid 1 class 0x0 ip 0x8c: truncated instruction"},
      {"call 7 0", "usecode: pid 1 class 0x7 ip 0xc: no class 0x7"},
      // The jump wraps at 16 bits: 0x8f - 200 lands at 0xffc7.
      {"jmp -200", "usecode: pid 1 class 0x0 ip 0xffc7: ip out of range"},
      {"line 0", "usecode: pid 1 class 0x0 ip 0x8f: ip out of range"},
  };
  for (const auto& c : cases) {
    const Ran r = run_code(c.code);
    EXPECT_EQ(r.line, c.line) << c.code;
    EXPECT_TRUE(r.finished) << c.code;
    EXPECT_EQ(r.result, 0) << c.code;
  }
}

// bad is started first and fails, yet good still gets its turn within the same tick.
TEST(Exec, FailingProcessIsCountedAndOthersGoOn) {
  Machine m("class Main\nbad:\n add sp -6\n add\ngood:\n push.w 1\n suspend\n");
  m.start("Main", "bad");
  const std::uint16_t good = m.start("Main", "good");
  m.tick();
  EXPECT_EQ(m.vm.error_count, 1u);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.frame_bytes(good), "0100");
}

TEST(Exec, ReturnsAndEndsGiveTheResult) {
  for (const char* ending : {"ret", "end", "end2"}) {
    const Ran r = run_code(fmt::format("push.d 42\npop.d result\n{}", ending));
    EXPECT_TRUE(r.finished) << ending;
    EXPECT_EQ(r.result, 42) << ending;
  }
}

// The answer comes back in temp: 5 + 5 = 10 is read by push ret.w as "0a00". ret does not remove
// the argument, so its "0500" is still below.
TEST(Exec, CallRunsTheRoutineInItsOwnFrameAndReturns) {
  const char* code = R"(
  push.w 5
  call Main double
  push ret.w
  suspend
double:             ; the caller's word is the argument at bp + 6
  push.w bp 6
  push.w bp 6
  add
  pop.w temp
  ret)";
  EXPECT_EQ(stack_after(code), "0a000500");
}

// jne jumps when the popped word is zero: 0 skips the first push, while 5 falls through and leaves
// 2 above 1.
TEST(Exec, ConditionalJumpTakesTheBranchOnZero) {
  const auto code = [](int v) {
    return fmt::format("push.w {}\njne skip\npush.w 1\nskip:\npush.w 2", v);
  };
  EXPECT_EQ(stack_after(code(0)), "0200");
  EXPECT_EQ(stack_after(code(5)), "02000100");
}

TEST(Exec, SuspendYieldsAndTheProcessGoesOnNextTick) {
  Machine m("class Main\nmain:\n push.w 1\n suspend\n push.w 2\n suspend\n");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.frame_bytes(pid), "0100");
  m.tick();
  EXPECT_EQ(m.frame_bytes(pid), "02000100");
}

TEST(Exec, TheTwentyThousandAndFirstInstructionWaitsForTheNextTurn) {
  // One instruction, then five a round; the 20,000th is the fourth of round 4,000.
  Machine m(R"(
class Main
main:
  init 2
again:
  push.w bp -2
  push.b 1
  add
  pop.w bp -2
back:
  jmp again
)");
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  const ProcessStack& s = *m.slot(pid)->stack();
  EXPECT_EQ(stack::local_word(s, -2), 4000);
  EXPECT_EQ(s.ip, m.uc.label("Main", "back"));
  EXPECT_FALSE(m.slot(pid)->finished);
  // The second turn opens with the waiting jmp and again takes five instructions a round, so
  // 20,000 more add exactly 4,000.
  m.tick();
  EXPECT_EQ(stack::local_word(*m.slot(pid)->stack(), -2), 8000);
}

// The sp shown is the one before the instruction takes effect. The stack grows downward: a push
// lowers sp by 2, and add, two words in and one out, raises it from 0ff6 to 0ff8.
TEST(Exec, TraceLinesShowEachInstructionBeforeItRuns) {
  Machine m("class Main\nmain:\n push.w 0x1234\n push.b -1\n add\n suspend\n");
  m.vm.trace = true;
  m.start("Main", "main");
  m.tick();
  const std::vector<std::string> want = {
      "[1] 0x0:008c op 0b [34, 12] sp 0ffa",
      "[1] 0x0:008f op 0a [ff] sp 0ff8",
      "[1] 0x0:0091 op 14 [] sp 0ff6",
      "[1] 0x0:0092 op 53 [] sp 0ff8",
  };
  EXPECT_EQ(m.lines, want);
}

// temp holds 0x55 before the call, so the four zero bytes show that the call itself wrote the
// answer.
TEST(Exec, IntrinsicCallsWithoutABodyAreCountedAndAnswerZero) {
  Machine m(R"(
class Main
main:
  push.d 0x55
  pop.d temp
  push.w 0x0A0B
  calli 2 0x17
  push ret.d
  suspend
)");
  m.vm.trace_calls = true;
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.vm.missing_intrinsics.at(0x17), 1u);
  // The arguments stay on the stack for the script to remove.
  EXPECT_EQ(m.frame_bytes(pid), "000000000b0a");
  EXPECT_EQ(m.lines, std::vector<std::string>{"[1] calli 0x017 Item::getGlobNum [0b, 0a] -> 0"});
}

// Class 0x48C runs the same code as 0x48B and serves as the counter-check: its call leaves the
// global byte at 0.
TEST(Exec, SetAvatarInStasisFromItsClassAlsoSetsGlobalBitZero) {
  for (const std::uint32_t klass : {0x48Bu, 0x48Cu}) {
    Machine m(fmt::format("class Main {}\nmain:\n calli 0 0xD0\n suspend\n", klass));
    m.start("Main", "main");
    m.tick();
    EXPECT_EQ(m.vm.global_bytes[0], klass == 0x48B ? 1 : 0) << klass;
  }
}

TEST(Exec, AHeapRefusalFailsTheProcessThatAskedForIt) {
  Machine m(R"(
class Main
main:
  push str "abc"
  push str "defgh"
  suspend
)");
  // "abc" fits into 6 bytes, but 3 + 5 = 8 do not, so the second push is refused and the first
  // string stays.
  m.vm.heap.budget = 6;
  const std::uint16_t pid = m.start("Main", "main");
  m.tick();
  EXPECT_EQ(m.lines, std::vector<std::string>{
                         "usecode: pid 1 class 0x0 ip 0x9c: script heap over its byte budget"});
  EXPECT_EQ(m.slot(pid), nullptr);
  EXPECT_EQ(m.vm.error_count, 1u);
  EXPECT_EQ(m.vm.heap.strings.size(), 1u);
  // The failure has to be cleared once reported, or it would still stand when another process
  // runs.
  EXPECT_FALSE(m.vm.heap.failure);
}

TEST(Exec, AJoinPastTheHeapsObjectCapFailsTheProcessWithTheHeapsMessage) {
  // Heap object 1 is already as long as an object may be; the script joins
  // a second one to it, then would leave a mark on its stack.
  struct Case {
    const char* join;
    bool string;  // object 1 is a string, else a list of words
    const char* message;
  };
  const Case cases[] = {
      {"push str \"y\"\n  str concat", true, "string longer than 65536 bytes"},
      {"push.w 5\n  create list 2 1\n  list append", false, "list longer than 65536 bytes"},
      {"push str \"y\"\n  create list 2 1\n  slist append", false, "list longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join);
    // The leading push.w 1 is a heap id, so the full object made below must be the heap's first;
    // the check on id guards this.
    Machine m(
        fmt::format("class Main\nmain:\n  push.w 1\n  {}\n  push.w 0x7777\n  suspend\n", c.join));
    const Bytes full(heap::kMaxObjectBytes, 1);
    const std::uint16_t id =
        c.string ? heap::new_string(m.vm.heap, full) : heap::new_list(m.vm.heap, HeapList{full, 2});
    ASSERT_EQ(id, 1);
    const std::uint16_t pid = m.start("Main", "main");
    m.tick();
    ASSERT_EQ(m.lines.size(), 1u);
    // Only the two ends of the line are compared, since the ip between them depends on the length
    // of the snippet.
    EXPECT_TRUE(m.lines[0].starts_with("usecode: pid 1 class 0x0 ip ")) << m.lines[0];
    EXPECT_TRUE(m.lines[0].ends_with(std::string(": ") + c.message)) << m.lines[0];
    EXPECT_EQ(m.slot(pid), nullptr);
    EXPECT_EQ(m.vm.error_count, 1u);
    const std::size_t size =
        c.string ? heap::string(m.vm.heap, 1)->size() : m.vm.heap.lists.at(1).bytes.size();
    EXPECT_EQ(size, heap::kMaxObjectBytes) << "the refused join changed nothing";
  }
}

// No script is started: a native process is finished by hand with "yes", whose 3 bytes exceed the
// budget of 2. It must end up with 0 as its result and leave no failure behind on the heap.
TEST(Exec, AnAnswerTheHeapRefusesIsCountedAndAnswersZero) {
  Machine m("class Main\nmain:\n suspend\n");
  m.vm.heap.budget = 2;
  const auto ask = procs::insert(m.vm, std::nullopt, NativeBody{}, 0, 0x100);
  const std::vector<Bytes> texts = {{'y', 'e', 's'}};
  EXPECT_EQ(procs::finish_with_string(m.vm, ask, texts, 0), 0);
  EXPECT_EQ(m.slot(ask)->result, 0);
  EXPECT_EQ(m.vm.error_count, 1u);
  EXPECT_FALSE(m.vm.heap.failure);
}

}  // namespace
