#pragma once
// Usecode from text, for tests: one instruction a line in the mnemonics the
// disassembler prints, labels for jumps and routines, event tables and
// several classes. The archive is written by UsecodeWriter and reads back
// through the engine's own reader.
//
//   const auto uc = support::assemble(R"(
//     class Lever              ; class 0
//     event 1                  ; "use" starts at the next instruction
//       push.w 3
//       pop.w bp -2
//     again:
//       push.w bp -2
//       push.b 1
//       sub
//       pop.w bp -2
//       push.w bp -2
//       jne done               ; forward: resolved when the class is done
//       jmp again              ; backward
//     done:
//       call Bell ring         ; a routine of another class, by label
//       push str "pulled"
//       end
//     class Bell 5             ; class 5; classes 1 to 4 are absent
//     ring:
//       ret
//   )");
//   UsecodeFile file = uc.file();
//   std::uint32_t at = uc.label("Lever", "again");  // offset in the class entry
//
// Lines (`;` starts a comment):
//   class NAME [NUMBER]    starts a class; numbers rise, gaps are absent
//   words FIRST SECOND     the class's two words in the class-name table
//   event N                the next instruction starts event N
//   slot N VALUE           a raw event slot (code at VALUE + 12)
//   LABEL:                 names the next position; may lead an instruction
//   MNEMONIC OPERANDS      an instruction (see `uc_instructions`)
//   op OPCODE BYTE...      any opcode with raw operand bytes
//   raw BYTE...            bytes that are no instruction
// Operands: numbers (decimal, 0x hex, negative), "text" (escapes \" \\ \n
// \xNN), labels. Jumps (jne, jmp, the foreach exits) take a label of the
// class, or a raw offset, and count from the next instruction. Routines
// (call, spawn, spawn inline) take a class (name or number) and a label of
// that class, or a raw offset; a label gives its position - 12, as the
// machine enters at offset + 12. Unused operand bytes may be left out.
// Mistakes throw std::invalid_argument naming the line.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/uc_syntax.hpp"
#include "tqdata/src/bytes.hpp"
#include "tqdata/src/usecode.hpp"

namespace support {

struct UcClass {
  std::string name;
  std::uint32_t number = 0;
  std::vector<std::uint32_t> instructions;  // entry offset of each, in order
  std::map<std::string, std::uint32_t, std::less<>> labels;
};

struct UcAssembly {
  Bytes archive;
  std::vector<UcClass> classes;

  // Throw std::out_of_range for names that were not assembled.
  const UcClass& klass(std::string_view name) const;
  std::uint32_t label(std::string_view class_name, std::string_view label) const;
  // The archive read back by usecode::parse.
  UsecodeFile file() const;
};

UcAssembly assemble(std::string_view source);

}  // namespace support
