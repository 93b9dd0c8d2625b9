/*
 * Runs the tool's uc command against small archives assembled in the tests and compares listings,
 * disassembly and error messages to the letter. UcCommand writes one archive into a fixture game
 * and its tests share it; the archive tests build their own folders so that they can damage or add
 * files. The last group calls the disassembler directly with hand-made bytes, for jump targets,
 * opcode names and the search for function starts. The code offsets in the expected texts begin at
 * 0x8c, after the 140 bytes of a class header, so inserting an instruction into the source shifts
 * every offset behind it.
 */
#include "tqtool/src/uc.hpp"
#include "tests/tqtool/tool_run.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

#include "tests/support/fixture_game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/uc_assembler.hpp"
#include "tqtool/src/cli.hpp"
#include "tqtool/src/disasm.hpp"

namespace {

using support::run_tool;
using support::ToolRun;

namespace fs = std::filesystem;
using support::TempDir;

// Every operand form, two events on one function, a function no event
// names, an opcode without a name, one the machine does not have and a
// truncated instruction at the very end; a class whose name record is all
// zeros, one too short to hold code, an absent one and one without events.
constexpr std::string_view kSource = R"(
  class Forms
  event 0
  event 7
    init 2
    pop.b bp -2
    pop.n bp 4 3
    push.b bp 0
    push list bp -6 2
    param copy -1 255
    push str "say \"hi\"\n\xff"
    calli 4 0x17
    calli 2 0x1
    calli 0 0xFE
    call Forms helper
    jne out
    jmp -3
    spawn 2 1 Forms helper
    loopscr 36
    push.d 0x12345678
    create list 2 4
    foreach list -4 2 out
    op 0x18
    add
  out:
    end
  event 1
  helper:
    ret
    op 0x04
    push.b 9
    end
  tail:
    raw 0x0C 1 2
  class "" 1
  event 1
    ret
  class Short 2
  class Quietness12 4
    ret
)";

// The letter before "usecode.flx" stands for the language, and an archive already written under
// that letter is replaced.
void write_archive(const fs::path& game, char letter, ByteView archive) {
  support::write_file(game / "usecode" / fmt::format("{}usecode.flx", letter), archive);
}

// The fixture game with the archive above; the tests only read it.
class UcCommand : public support::FixtureGameSuite {
 public:
  // The base call has to come first, since it prepares the game folder that receives the archive.
  static void SetUpTestSuite() {
    FixtureGameSuite::SetUpTestSuite();
    write_archive(folder(), 'e', support::assemble(kSource).archive);
  }
};

// Classes without code, such as number 2 and the absent number 3, get no row. Class 1 has code but
// an empty name, so its name column stays blank, and a class without events keeps the space before
// its empty list.
constexpr std::string_view kList =
    "    0 Forms     look use hatch\n"
    "    1           use\n"
    "    4 Quietness \n";

TEST_F(UcCommand, ListsEveryNamedClassWithItsEventsAlsoWithoutASubCommand) {
  for (const auto& words : {std::vector<std::string>{"uc"}, {"uc", "list"}}) {
    const ToolRun r = run(words);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kList) << words.size();
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(UcCommand, DisassemblesEveryFunctionOfAClass) {
  const ToolRun r = run({"uc", "dis", "0", "all"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Targets count from the end of the instruction: jmp -3 at 00bd ends at 00c0 and so points at
  // itself. The byte 0xff is not valid UTF-8 and comes out as the replacement character EF BF BD.
  // Opcode 0x18 prints as "?" and the listing goes on, whereas 0x04 ends its function, so the
  // push.b and end behind it are not shown. The search for functions still steps over them and
  // finds the next one at 0xde: 0xd9 for ret, 0xda for 04, two bytes for push.b, one for end.
  EXPECT_EQ(r.out,
            "class 0 Forms\n"
            "\n"
            "; function @0x8c look, hatch\n"
            "008c: init 02\n"
            "008e: pop.b bp -2\n"
            "0090: pop.n bp +4 3\n"
            "0093: push.b bp +0\n"
            "0095: push list bp -6 2\n"
            "0098: param copy -1 255\n"
            "009b: push str \"say \\\"hi\\\"\\n\xEF\xBF\xBD\"\n"
            "00a9: calli 0x017 Item::getGlobNum (4 arg bytes)\n"
            "00ad: calli 0x001 ? (2 arg bytes)\n"
            "00b1: calli 0x0fe true (0 arg bytes)\n"
            "00b5: call class 0x0 @0xd9\n"
            "00ba: jne -> 00d8\n"
            "00bd: jmp -> 00bd\n"
            "00c0: spawn class 0x0 @0xd9 (args 2, this 1)\n"
            "00c7: loopscr '$'\n"
            "00c9: push.d 78 56 34 12\n"
            "00ce: create list 02 04\n"
            "00d1: foreach list fc 02 02 00\n"
            "00d6: ?\n"
            "00d7: add\n"
            "00d8: end\n"
            "\n"
            "; function @0xd9 use\n"
            "00d9: ret\n"
            "00da: ?? 04 (bad or truncated)\n"
            "\n"
            "; function @0xde \n"
            "00de: ?? 0c (bad or truncated)\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(UcCommand, EventNamesAndNumbersSelectTheSameFunction) {
  const std::string use =
      "class 0 Forms\n"
      "\n"
      "; function @0xd9 use\n"
      "00d9: ret\n"
      "00da: ?? 04 (bad or truncated)\n";
  // After "@" the digits are hexadecimal in either case, with an optional plus but no 0x, which is
  // refused further down.
  for (const char* selector : {"use", "1", "+1", "@d9", "@+D9"}) {
    const ToolRun r = run({"uc", "dis", "0", selector});
    EXPECT_EQ(r.status, 0) << selector << r.err;
    EXPECT_EQ(r.out, use) << selector;
  }
  const ToolRun look = run({"uc", "dis", "0", "hatch"});
  // The 43 characters reach exactly to the end of the function's heading, which lists both events
  // because they share one function.
  EXPECT_EQ(look.out.substr(0, 43), "class 0 Forms\n\n; function @0x8c look, hatch");
}

TEST_F(UcCommand, DisassemblesTheFirstClassWhenNoneIsGiven) {
  const ToolRun none = run({"uc", "dis"});
  const ToolRun zero = run({"uc", "dis", "0", "all"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, zero.out);
}

TEST_F(UcCommand, AClassWithAnEmptyNameShowsNothingAfterItsNumber) {
  const ToolRun r = run({"uc", "dis", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "class 1 \n\n; function @0x8c use\n008c: ret\n");
}

// An offset is not checked against the length of the class. Past its end there is simply nothing
// to print, and the command still succeeds.
TEST_F(UcCommand, AnOffsetPastTheClassPrintsOnlyTheHeaders) {
  const ToolRun r = run({"uc", "dis", "0", "@ffff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "class 0 Forms\n\n; function @0xffff \n");
}

TEST_F(UcCommand, RefusesBadClassesSelectorsAndWordsBeforePrintingAnything) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  // An event is echoed as it was typed, even when it is too large for 64 bits or empty, as in "no
  // such event " with its trailing space. An "@" offset reports why its digits failed instead:
  // 10000000000000000 has 17 hex digits, one more than 64 bits hold.
  const Case cases[] = {
      {{"uc", "dis", "9"}, "class 9 has no code"},
      {{"uc", "dis", "3"}, "class 3 has no code"},
      {{"uc", "dis", "2"}, "class 2 has no code"},  // 140 bytes: a header alone
      {{"uc", "dis", "x"}, "class must be a number, got x"},
      {{"uc", "dis", "-1"}, "class must be a number, got -1"},
      {{"uc", "dis", "0", "Use"}, "no such event Use"},
      {{"uc", "dis", "0", "unequip"}, "no such event unequip"},
      {{"uc", "dis", "0", "11"}, "no such event 11"},
      {{"uc", "dis", "0", "32"}, "no such event 32"},
      {{"uc", "dis", "0", "99999999999999999999"}, "no such event 99999999999999999999"},
      {{"uc", "dis", "0", ""}, "no such event "},
      {{"uc", "dis", "0", "@"}, "cannot parse integer from empty string"},
      {{"uc", "dis", "0", "@+"}, "invalid digit found in string"},
      {{"uc", "dis", "0", "@0x8c"}, "invalid digit found in string"},
      {{"uc", "dis", "0", "@-8c"}, "invalid digit found in string"},
      {{"uc", "dis", "0", "@10000000000000000"}, "number too large to fit in target type"},
      {{"uc", "List"}, "unknown uc command \"List\""},
      {{"uc", ""}, "unknown uc command \"\""},
      {{"uc", "live", "0", "walk=2"}, "ticks must be a number, got walk=2"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run(c.words);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, fmt::format("Error: {}\n", c.message));
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST(UcArchive, ADamagedOrMissingArchiveEndsEveryUcCommand) {
  TempDir dir;
  support::write_fixture_game(dir.path());
  struct Case {
    std::string bytes;
    const char* message;
  };
  // At 128 bytes the file is long enough to pass the length check that "short" fails, so the
  // second message is reached.
  std::string overrun(128, '\0');
  overrun[0x54] = 9;  // nine entries, no room for their table
  const Case cases[] = {
      {"short", "bad data: flex too short"},
      {overrun, "bad data: flex index overruns file"},
  };
  for (const auto& c : cases) {
    // The view does not own its bytes; it points into c.bytes, which outlives the call.
    write_archive(dir.path(), 'e',
                  ByteView(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    for (const char* word : {"list", "dis", "run"}) {
      const ToolRun r = run_tool(dir.path(), {"uc", word});
      EXPECT_EQ(r.status, 1) << word;
      EXPECT_EQ(r.err, fmt::format("Error: {}\n", c.message)) << word;
      EXPECT_EQ(r.out, "");
    }
  }
}

// Only the archive written here under g holds Glocke, so a listing of that class alone shows which
// file was read.
TEST(UcArchive, ReadsTheArchiveOfTheAutomaticLanguageChoice) {
  TempDir dir;
  support::write_fixture_game(dir.path());
  write_archive(dir.path(), 'g', support::assemble("class Glocke 7\nevent 1\n  end\n").archive);
  const ToolRun r = run_tool(dir.path(), {"uc", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "    7 Glocke    use\n");
}

// The offset is added to the address after the three-byte jump and cut to 16 bits. From 0x10 that
// is 0x13 + 0xFFF0 = 0x10003, hence 0003, and from 0x13 it is 0x16 + 0x7FFF = 0x8015. In the
// second block 0xFFF3 + 0x20 = 0x10013 becomes 0013.
TEST(Disassembly, JumpTargetsWrapAtSixteenBits) {
  Bytes code(0x10, 0x14);
  code.insert(code.end(), {0x51, 0xF0, 0xFF, 0x52, 0xFF, 0x7F, 0x79});
  EXPECT_EQ(uc::disassemble_line(code, 0x10),
            "0010: jne -> 0003\n"
            "0013: jmp -> 8015\n"
            "0016: end\n");
  Bytes high(0xFFF0, 0x14);
  high.insert(high.end(), {0x52, 0x20, 0x00});
  EXPECT_EQ(uc::disassemble_line(high, 0xFFF0), "fff0: jmp -> 0013\n");
}

TEST(Disassembly, MnemonicsAreTheAssemblersAndTheRestReadAsQuestionMarks) {
  std::set<int> named;
  for (const auto& in : support::uc_instructions()) {
    EXPECT_EQ(uc::opcode_name(in.opcode), in.mnemonic) << int{in.opcode};
    named.insert(in.opcode);
  }
  // The set drops duplicates, so two table entries with the same opcode would lower the count.
  EXPECT_EQ(named.size(), 104u);
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int op = 0; op < 256; ++op) {
    if (!named.contains(op)) {
      EXPECT_EQ(uc::opcode_name(static_cast<std::uint8_t>(op)), "?") << op;
    }
  }
}

// A function starts at 140 and after each end, provided that place is still inside the code. The
// end at 140 gives 141; the unknown byte there is stepped over, and the end at 142 points to 143,
// which is the size. Adding one byte makes 143 a valid start, even though the instruction there is
// cut short.
TEST(Disassembly, AWalkStepsOverUnknownBytesAndEndsAtTheCodesEnd) {
  Bytes code(140, 0);
  // end, an unknown byte, end (its next start would lie outside), nothing more
  code.insert(code.end(), {0x79, 0x04, 0x79});
  EXPECT_EQ(uc::function_starts(code), (std::vector<std::uint64_t>{140, 141}));
  code.push_back(0x0F);  // a call of an intrinsic without its operands
  EXPECT_EQ(uc::function_starts(code), (std::vector<std::uint64_t>{140, 141, 143}));
}

}  // namespace
