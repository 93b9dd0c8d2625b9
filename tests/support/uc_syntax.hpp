#pragma once
// The assembler's instruction table and the pieces of its line syntax:
// tokens, numbers and mnemonics.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"

namespace support {

// One instruction of the assembler's table. Operand letters: o local
// offset (signed byte), b byte, w word, d dword, s text, j jump, c class,
// r routine offset, x unused byte, y unused word.
struct UcInstruction {
  std::uint8_t opcode = 0;
  std::string_view mnemonic;
  std::string_view operands;
};

// Every executed opcode with its mnemonic and operands, in opcode order.
std::span<const UcInstruction> uc_instructions();

namespace uc_syntax {

struct Token {
  std::string text;
  bool quoted = false;  // a "text" operand
};

// Throws std::invalid_argument naming the line.
[[noreturn]] void fail_at(std::size_t line, const std::string& what);

// Splits at blanks and commas, up to a `;` outside quotes.
std::vector<Token> tokenize(std::string_view line, std::size_t n);
// Decimal or 0x hex, optionally negative.
std::optional<std::int64_t> number(std::string_view t);
std::int64_t number_in(const Token& t, std::int64_t lo, std::int64_t hi, std::size_t line);
// The bytes one operand letter takes.
std::uint32_t operand_size(char kind, const Token* arg);
// The longest mnemonic of up to three leading tokens; `used` says how many.
const UcInstruction* find_mnemonic(const std::vector<Token>& tokens, std::size_t& used);
void expect_args(const std::vector<Token>& tokens, std::size_t least, std::size_t most,
                 std::size_t line);
// Tokens from `from` on as bytes (-128 to 255 each).
Bytes byte_list(const std::vector<Token>& tokens, std::size_t from, std::size_t line);

}  // namespace uc_syntax

}  // namespace support
