/*
 * Checks the assembler against the engine's usecode reader: source text is assembled, the archive
 * is parsed back, and offsets, operand bytes and labels are compared with what the text asked for.
 * One generated program holding the whole instruction table serves both the walk over instruction
 * lengths and the check of jump and call targets. Small sources then pin exact encodings, the
 * reported labels and the wording of errors.
 */
#include "tests/support/uc_assembler.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using support::assemble;
using support::uc_instructions;

// A sample operand for each operand letter; jumps alternate between a
// label behind and one ahead.
std::string sample(char kind, std::size_t n) {
  switch (kind) {
    case 'o': return "-3";
    case 'b': return "2";
    case 'w': return "0x1234";
    case 'd': return "0x12345678";
    // Covers the escapes: the text ends up holding two quote characters and a final byte of value
    // 1.
    case 's': return "\"a \\\"quoted\\\" text\\x01\"";
    case 'j': return n % 2 == 0 ? "behind" : "ahead";
    case 'c': return "Other";
    case 'r': return "routine";
    // 'x' and 'y' get no operand, so the generated source also covers operands that are left out
    // and filled with zero.
    default: return "";
  }
}

// Every instruction of the table with every operand form, plus the two
// opcodes that have a length but are not executed.
std::string every_instruction() {
  std::string source = "class Main\nevent 0\nbehind:\n";
  std::size_t n = 0;
  for (const auto& in : uc_instructions()) {
    source += "  " + std::string(in.mnemonic);
    for (const char kind : in.operands) source += " " + sample(kind, n);
    source += "\n";
    // Placed after 50 instructions, so event 5 starts at the one with index 50.
    if (++n == 50) source += "event 5\n";
  }
  // The two `op` lines and `end` add three instructions to the table's, and `ahead` names the
  // `end`.
  source += "  op 0x18\n  op 0x27\nahead:\n  end\n";
  // Number 3 leaves classes 1 and 2 absent. `routine` follows a one-byte `ret`, so it differs from
  // the start of the code.
  source += "class Other 3\nevent 1\n  ret\nroutine:\n  ret\n";
  return source;
}

TEST(UcAssembler, EveryInstructionRoundTripsThroughTheEnginesReader) {
  const auto uc = assemble(every_instruction());
  const UsecodeFile file = uc.file();
  const auto& main = uc.klass("Main");
  EXPECT_EQ(main.instructions.size(), uc_instructions().size() + 3);
  EXPECT_EQ(usecode::event_offset(file, 0, 0), main.instructions.front());
  EXPECT_EQ(usecode::event_offset(file, 0, 5), main.instructions[50]);
  EXPECT_EQ(usecode::event_offset(file, 3, 1), 140u);
  // Main has no event 1, so its slot must read as empty.
  EXPECT_FALSE(usecode::event_offset(file, 0, 1));

  const auto code = usecode::class_bytes(file, 0);
  ASSERT_TRUE(code);
  std::vector<std::uint32_t> walked;
  // Walks the code by the reader's own lengths. op_size leaves the opcode byte out, hence the
  // extra 1 in each step. One wrong length would shift the later offsets away from the assembler's
  // list.
  std::uint64_t at = *usecode::event_offset(file, 0, 0);
  while (at < code->size()) {
    walked.push_back(static_cast<std::uint32_t>(at));
    const auto size = usecode::op_size(*code, at);
    ASSERT_TRUE(size) << "no length at " << at;
    at += 1 + *size;
  }
  // The last instruction has to finish exactly at the end of the class, with nothing left over.
  EXPECT_EQ(at, code->size());
  EXPECT_EQ(walked, main.instructions);
  EXPECT_FALSE(usecode::class_bytes(file, 1)) << "classes 1 and 2 are absent";
  EXPECT_EQ(file.class_names.size(), 2u);
}

TEST(UcAssembler, JumpsAndRoutinesLandOnTheirLabels) {
  const auto uc = assemble(every_instruction());
  const UsecodeFile file = uc.file();
  const ByteView code = *usecode::class_bytes(file, 0);
  const std::set<std::uint32_t> jump_targets{uc.label("Main", "behind"), uc.label("Main", "ahead")};
  const std::uint32_t routine = uc.label("Other", "routine");
  int jumps = 0;
  int routines = 0;
  for (const std::uint32_t at : uc.klass("Main").instructions) {
    const std::uint8_t op = code[at];
    const std::uint32_t next = at + 1 + *usecode::op_size(code, at);
    if (op == 0x51 || op == 0x52 || op == 0x75 || op == 0x76) {
      // The target is the last operand in these four instructions, so its word is the two bytes
      // before the next instruction, whatever comes ahead of it.
      const auto offset = static_cast<std::int16_t>(bytes::load_u16(&code[next - 2]));
      EXPECT_EQ(jump_targets.count(static_cast<std::uint32_t>(next + offset)), 1u) << at;
      ++jumps;
    }
    if (op == 0x11 || op == 0x57 || op == 0x58) {
      // Offset of the class word. Opcode 0x57 has two byte operands before it (1 + 2 = 3); in the
      // other two it comes right after the opcode.
      const std::size_t field = op == 0x11 ? 1 : op == 0x57 ? 3 : 1;
      EXPECT_EQ(bytes::load_u16(&code[at + field]), 3u) << "class Other, by name";
      // The routine word follows the class word and is stored 12 below the label's position.
      EXPECT_EQ(bytes::load_u16(&code[at + field + 2]) + 12u, routine) << at;
      ++routines;
    }
  }
  // The exact counts keep the test from passing when the loop meets no jumps or calls. Table
  // entries with these kinds are counted here, so a new one changes the number.
  EXPECT_EQ(jumps, 4);
  EXPECT_EQ(routines, 3);
}

TEST(UcAssembler, TheHeadersExampleAssembles) {
  const auto uc = assemble(R"(
    class Lever              ; class 0
    event 1                  ; "use" starts at the next instruction
      push.w 3
      pop.w bp -2
    again:
      push.w bp -2
      push.b 1
      sub
      pop.w bp -2
      push.w bp -2
      jne done               ; forward: resolved when the class is done
      jmp again              ; backward
    done:
      call Bell ring         ; a routine of another class, by label
      push str "pulled"
      end
    class Bell 5             ; class 5; classes 1 to 4 are absent
    ring:
      ret
  )");
  const UsecodeFile file = uc.file();
  EXPECT_EQ(usecode::event_offset(file, 0, 1), 140u);
  // `push.w 3` takes 3 bytes and `pop.w bp -2` takes 2, so the label is at 140 + 5 = 145.
  EXPECT_EQ(uc.label("Lever", "again"), 145u);
  EXPECT_TRUE(usecode::class_bytes(file, 5));
  EXPECT_FALSE(usecode::class_bytes(file, 4));
}

TEST(UcAssembler, TheTableHoldsEveryOpcodeTheReaderGivesALengthExceptTheTwoUnhandled) {
  std::set<int> named;
  // insert reports false for an opcode that is already there, so a duplicate in the table fails
  // here.
  for (const auto& in : uc_instructions()) EXPECT_TRUE(named.insert(in.opcode).second);
  EXPECT_EQ(named.size(), 104u);
  std::set<int> sized;
  for (int op = 0; op < 256; ++op) {
    // The zero bytes after the opcode serve as operands; for `push str` they give a text of length
    // 0.
    const Bytes code{static_cast<std::uint8_t>(op), 0, 0, 0};
    if (usecode::op_size(code, 0)) sized.insert(op);
  }
  // These two have a length in the reader but no mnemonic, so they are added before the sets are
  // compared.
  named.insert(0x18);
  named.insert(0x27);
  EXPECT_EQ(named, sized);
}

// `expected` holds the bytes from the start of the class's code.
struct EncodingCase {
  const char* source;  // one class; the instruction under test comes first
  Bytes expected;
};

TEST(UcAssembler, OperandsAreEncodedLittleEndianAndJumpsCountFromTheNextInstruction) {
  // Jump words can be checked by hand: `foreach slist` at 140 is 5 bytes long, so going back to
  // `top` at 140 is -5, stored as FB FF. `jne next` skips the 2 bytes of `push.b 1` and stores 02
  // 00.
  const EncodingCase cases[] = {
      {"back:\n jmp back", {0x52, 0xFD, 0xFF}},
      {"jne next\n push.b 1\nnext:", {0x51, 0x02, 0x00}},
      {"jmp 0xFFFB", {0x52, 0xFB, 0xFF}},
      {"push.b -1", {0x0A, 0xFF}},
      {"push.b 0xFF", {0x0A, 0xFF}},
      {"push.d -2", {0x0C, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"push str \"hi\\n\"", {0x0D, 0x03, 0x00, 'h', 'i', '\n', 0x00}},
      {"pop.n bp -4, 6", {0x03, 0xFC, 0x06}},
      {"calli 4 0x0D0", {0x0F, 0x04, 0xD0, 0x00}},
      {"push global 0x123 8", {0x4E, 0x23, 0x01, 0x08}},
      {"call Main here\nhere:", {0x11, 0x00, 0x00, 0x85, 0x00}},  // 145 - 12
      {"call 0x48b 7", {0x11, 0x8B, 0x04, 0x07, 0x00}},
      {"spawn 2 4 Main 0", {0x57, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00}},
      {"spawn inline Main 8 3", {0x58, 0, 0, 8, 0, 3, 0, 0, 0}},
      {"top:\n foreach slist -2 2 top", {0x76, 0xFE, 0x02, 0xFB, 0xFF}},
      {"slist append", {0x19, 0x00}},
      {"implies", {0x54, 0x00, 0x00}},
      {"line 7", {0x5B, 0x07, 0x00}},
      {"op 0x04 1 2", {0x04, 0x01, 0x02}},
      {"raw 0x10 0xFF", {0x10, 0xFF}},
  };
  for (const auto& c : cases) {
    const auto uc = assemble(fmt::format("class Main\n{}\n", c.source));
    const UsecodeFile file = uc.file();
    const auto code = usecode::class_bytes(file, 0);
    ASSERT_TRUE(code) << c.source;
    // Code starts at 140 in the class entry. Just the expected bytes are compared, so a source may
    // go on with code that gives a label its place.
    const auto first = code->begin() + 140;
    EXPECT_EQ(Bytes(first, first + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected)
        << c.source;
  }
}

TEST(UcAssembler, LabelsAndClassesAreReportedForTestsToCheckAgainst) {
  const auto uc = assemble(R"(
    class Lever 2            ; starts at 2: classes 0 and 1 are absent
    words 100 20
    event 1
      push.w 3
    again: push.b 1
      jne again
    class Bell
    event 31
      end
  )");
  // 140 plus the 3 bytes of `push.w 3`. `push.b 1` takes 2 more, which puts `jne` at 145.
  EXPECT_EQ(uc.label("Lever", "again"), 143u);
  // Without a number a class gets the one after its predecessor, here 2 + 1.
  EXPECT_EQ(uc.klass("Bell").number, 3u);
  EXPECT_EQ(uc.klass("Lever").instructions, (std::vector<std::uint32_t>{140, 143, 145}));
  const auto file = uc.file();
  // A class without a `words` line stores zero for both words.
  EXPECT_EQ(file.class_names, (std::vector<ClassName>{{"Lever", 100, 20}, {"Bell", 0, 0}}));
  EXPECT_EQ(usecode::event_offset(file, 3, 31), 140u);
  EXPECT_FALSE(usecode::class_bytes(file, 0));
  EXPECT_THROW((void)uc.klass("Chest"), std::out_of_range);
}

TEST(UcAssembler, RawSlotsAndBytesWriteTablesThatLie) {
  const auto uc = assemble("class Broken\nslot 2 0xFFFF\nevent 3\nraw 0x04\n");
  const auto file = uc.file();
  EXPECT_FALSE(usecode::event_offset(file, 0, 2)) << "slot points past the class";
  const auto code = usecode::class_bytes(file, 0);
  ASSERT_TRUE(code);
  // The reader gives 0x04 no length. `raw` and `op` are the ways to write such an opcode, as the
  // table has no mnemonic for it.
  EXPECT_FALSE(usecode::op_size(*code, *usecode::event_offset(file, 0, 3)));
  // Bytes written by `raw` do not count as instructions.
  EXPECT_TRUE(uc.klass("Broken").instructions.empty());
}

// `message` is the complete exception text, so a change of wording in the assembler needs the same
// change here.
struct MistakeCase {
  const char* source;
  const char* message;
};

TEST(UcAssembler, MistakesNameTheLine) {
  const MistakeCase cases[] = {
      {"push.w 1", "usecode line 1: code before the first class line"},
      {"class A\n  frobnicate", "usecode line 2: unknown instruction 'frobnicate'"},
      {"class A\n  push.w", "usecode line 2: 'push.w' takes 1 to 1 operands, not 0"},
      {"class A\n  add 1", "usecode line 2: 'add' takes 0 to 0 operands, not 1"},
      {"class A\n  push.b 256", "usecode line 2: 256 is out of range -128 to 255"},
      {"class A\n  push.w x", "usecode line 2: 'x' is not a number"},
      {"class A\n  jmp nowhere", "usecode line 2: no label nowhere"},
      {"class A\n  call B x", "usecode line 2: no class B"},
      {"class A\n  call A x", "usecode line 2: no label x in class 0x0"},
      {"class A\nx:\nx:", "usecode line 3: label x defined twice"},
      {"class A\nclass A", "usecode line 2: class A twice"},
      {"class A 5\nclass B 4", "usecode line 2: 4 is out of range 6 to 65535"},
      {"class A\n  push str abc", "usecode line 2: 'abc' is not a \"text\""},
      {"class A\n  push str \"abc", "usecode line 2: unterminated text"},
      {"class A\n  event 32", "usecode line 2: 32 is out of range 0 to 31"},
  };
  for (const auto& c : cases) {
    try {
      (void)assemble(c.source);
      // Reached when assemble accepts the source; without it a mistake that goes unnoticed would
      // pass.
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.source;
    }
  }
}

TEST(UcAssembler, JumpsPastTheSignedRangeAreRefused) {
  std::string source = "class A\n  jmp far\n";
  // 11000 times 5 bytes is 55000, well past the largest forward jump of 32767.
  for (int i = 0; i < 11000; ++i) source += "  push.d 0\n";  // 5 bytes each
  source += "far:\n  end\n";
  EXPECT_THROW((void)assemble(source), std::invalid_argument);
}

}  // namespace
