#pragma once
// The usecode disassembler: a class's code as text, one instruction a line,
// with mnemonics, operands, jump targets, called routines, quoted strings
// and intrinsic names resolved. Offsets are byte offsets into the class
// entry, printed in hexadecimal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace uc {

// The opcode's mnemonic; "?" for opcodes without one, 0x7B and up included.
std::string_view opcode_name(std::uint8_t opcode);

// The instructions from `start` while inside the code, through the first
// "end" (0x79). An undefined opcode, or operands that run past the end,
// give one "?? xx (bad or truncated)" line and end the text.
std::string disassemble_line(ByteView code, std::uint64_t start);

// Every function of a class: the first after the 140-byte header, then one
// after each "end". Undefined opcodes step over one byte.
std::vector<std::uint64_t> function_starts(ByteView code);

}  // namespace uc
