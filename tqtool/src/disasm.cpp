/*
 * Turns the bytes of a class's usecode into text. The mnemonics are cut out of one string into a
 * table at compile time; disassemble_line then walks the code, asks usecode::op_size how many
 * operand bytes follow each opcode, and hands that slice to operand_text, which picks a layout by
 * opcode. function_starts makes the same walk but notes where functions begin. Nothing is kept
 * between calls, and a start that is not on an instruction boundary would read operands as
 * opcodes.
 */
#include "tqtool/src/disasm.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tqdata/src/text.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqtool/src/quote.hpp"

namespace uc {

namespace {

constexpr std::uint8_t kEnd = 0x79;

// The names of opcodes 0x00 to 0x7A in one block, each ended by "|"
// but the last; an empty name reads as "?".
constexpr std::string_view kNameBlock =
    "pop.b bp|pop.w bp|pop.d bp|pop.n bp|||||"                                                // 00
    "pop.d result|assign elem|push.b|push.w|push.d|push str|create list|calli|"               // 08
    "|call|pop.w temp|pop.d temp|add|add.d|str concat|list append|"                           // 10
    "|slist append|slist remove|list remove|sub|sub.d|mul|mul.d|"                             // 18
    "div|div.d|mod|mod.d|eq|eq.d|str eq||"                                                    // 20
    "lt|lt.d|le|le.d|gt|gt.d|ge|ge.d|"                                                        // 28
    "not|not.d|and|and.d|or|or.d|ne|ne.d|"                                                    // 30
    "in list|bitand|bitor|bitnot|shl|shr|push.b bp|push.w bp|"                                // 38
    "push.d bp|push str bp|push list bp|push slist bp|push elem|push.n bp|||"                 // 40
    "|||push addr bp|push indirect|pop indirect|push global|pop global|"                      // 48
    "ret|jne|jmp|suspend|implies|||spawn|"                                                    // 50
    "spawn inline|push pid|init|line||push ret.b|push ret.w|push ret.d|"                      // 58
    "w2d|d2w|free str bp|free slist bp|free list bp|free str sp|free list sp|free slist sp|"  // 60
    "|push strptr bp||str2ptr|param copy|push result|add sp|push addr sp|"                    // 68
    "loop|||loopnext|loopscr|foreach list|foreach slist|set info|"                            // 70
    "exclude|end|end2";                                                                       // 78

constexpr std::size_t kNamed = 0x7B;

struct NameTable {
  std::array<std::uint16_t, kNamed> offset{};
  std::array<std::uint8_t, kNamed> length{};
};

// Each pass takes the text up to the next bar: opcode 0 gets offset 0 and length 8, and opcode 1
// starts at 9. The last name has no bar, so find returns npos and min cuts that to the block's
// size.
constexpr NameTable make_name_table() {
  NameTable t;
  std::size_t at = 0;
  for (std::size_t op = 0; op < kNamed; ++op) {
    const std::size_t bar = std::min(kNameBlock.find('|', at), kNameBlock.size());
    t.offset[op] = static_cast<std::uint16_t>(at);
    t.length[op] = static_cast<std::uint8_t>(bar - at);
    at = bar + 1;
  }
  return t;
}

constexpr NameTable kNames = make_name_table();
// A bar too many or too few would shift the name of each later opcode, so 123 names must have
// exactly 122 bars between them.
static_assert(std::count(kNameBlock.begin(), kNameBlock.end(), '|') == kNamed - 1,
              "one name per opcode");

// Opcodes whose first operand is a signed frame offset.
bool frame_operand(std::uint8_t op) {
  return op <= 0x03 || (op >= 0x3E && op <= 0x45) || op == 0x4B || (op >= 0x62 && op <= 0x64) ||
         op == 0x69 || op == 0x6C;
}

std::uint16_t u16_of(ByteView o, std::size_t at) { return bytes::load_u16(o.data() + at); }

// The first byte is signed and printed with its sign, so 0xFE reads as -2 and 0x06 as +6. Needs at
// least one byte, which operand_text has checked.
std::string frame_text(ByteView o) {
  std::string text = fmt::format(" {:+}", static_cast<std::int8_t>(o[0]));
  if (o.size() >= 2) text += fmt::format(" {}", o[1]);
  return text;
}

std::string string_text(ByteView o) {
  // The length word, the text, the closing zero.
  return " " + cli::quoted(text::utf8_lossy(o.subspan(2, o.size() - 3)));
}

std::string intrinsic_text(ByteView o) {
  const std::uint16_t number = u16_of(o, 1);
  const auto name = intrinsics::name_of(number);
  return fmt::format(" {:#05x} {} ({} arg bytes)", number, name ? *name : "?", o[0]);
}

std::string operand_text(std::uint8_t op, std::uint64_t at, ByteView o) {
  if (o.empty()) return {};
  if (frame_operand(op)) return frame_text(o);
  switch (op) {
    case 0x0D: return string_text(o);
    case 0x0F: return intrinsic_text(o);
    // The stored word is raised by 12 to print an offset into the class entry: 0x80 reads as
    // @0x8c, byte 140, where function_starts puts the first function. The sum is an int, so it
    // does not wrap at 16 bits.
    case 0x11: return fmt::format(" class {:#x} @{:#x}", u16_of(o, 0), u16_of(o, 2) + 12);
    case 0x51:
    case 0x52: {
      // The signed distance counts from the next instruction, three bytes on. At 0x0100 a word of
      // 0xFFFD is -3 and gives 0100, a jump to itself.
      const auto target =
          static_cast<std::uint16_t>(at + 3 + static_cast<std::int16_t>(u16_of(o, 0)));
      return fmt::format(" -> {:04x}", target);
    }
    case 0x57:
      return fmt::format(" class {:#x} @{:#x} (args {}, this {})", u16_of(o, 2), u16_of(o, 4) + 12,
                         o[0], o[1]);
    case 0x74: {
      std::string text = " '";
      text::push_utf8(text, o[0]);
      return text + "'";
    }
    default: break;
  }
  std::string text;
  for (std::uint8_t b : o) text += fmt::format(" {:02x}", b);
  return text;
}

}  // namespace

std::string_view opcode_name(std::uint8_t opcode) {
  // The range test must come first, as the tables end at 0x7A.
  if (opcode >= kNamed || kNames.length[opcode] == 0) return "?";
  return kNameBlock.substr(kNames.offset[opcode], kNames.length[opcode]);
}

std::string disassemble_line(ByteView code, std::uint64_t start) {
  std::string text;
  for (std::uint64_t at = start; at < code.size();) {
    const std::uint8_t op = code[static_cast<std::size_t>(at)];
    const auto size = usecode::op_size(code, at);
    // The size leaves out the opcode byte, hence >= and not >: with three bytes left, two operand
    // bytes fit and three do not. Subtracting avoids an overflowing sum, and at is below
    // code.size() here.
    if (!size || *size >= code.size() - at) {
      text += fmt::format("{:04x}: ?? {:02x} (bad or truncated)\n", at, op);
      break;
    }
    const ByteView operands = code.subspan(static_cast<std::size_t>(at) + 1, *size);
    text += fmt::format("{:04x}: {}{}\n", at, opcode_name(op), operand_text(op, at, operands));
    if (op == kEnd) break;
    at += 1 + *size;
  }
  return text;
}

std::vector<std::uint64_t> function_starts(ByteView code) {
  std::vector<std::uint64_t> starts;
  if (code.size() <= usecode::kClassHeader) return starts;
  starts.push_back(usecode::kClassHeader);
  for (std::uint64_t at = usecode::kClassHeader; at < code.size();) {
    const std::uint8_t op = code[static_cast<std::size_t>(at)];
    const auto size = usecode::op_size(code, at);
    // Truncated operands can carry the position past the end, which just stops the loop.
    at += 1 + (size ? std::uint64_t{*size} : 0);
    // An "end" on the last byte opens no further function.
    if (op == kEnd && at < code.size()) starts.push_back(at);
  }
  return starts;
}

}  // namespace uc
