/*
 * Reads the text form of usecode for the assembler: it splits a line into tokens, matches the
 * leading words with an instruction and checks operand counts and number ranges. The instruction
 * table drives this, as its operand letters decide how many operands are accepted and how many
 * bytes each takes. Whatever does not fit ends in fail_at, which puts the line number in front of
 * the message.
 */
#include "tests/support/uc_syntax.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

namespace support {

namespace {

// Opcode, mnemonic and one letter per operand. 'o', 'b' and 'x' take one byte, 'w', 'y', 'c', 'r'
// and 'j' two, 'd' four, and 's' a length word, the text and a zero byte. 'x' and 'y' may be left
// out, so they stand last; an 'r' comes after the 'c' that names its class. A new letter needs a
// case in operand_size and in the assembler's put_operand. Mnemonics have at most three words, the
// most find_mnemonic tries.
constexpr UcInstruction kTable[] = {
    {0x00, "pop.b bp", "o"},
    {0x01, "pop.w bp", "o"},
    {0x02, "pop.d bp", "o"},
    {0x03, "pop.n bp", "ob"},
    {0x08, "pop.d result", ""},
    {0x09, "assign elem", "obb"},
    {0x0A, "push.b", "b"},
    {0x0B, "push.w", "w"},
    {0x0C, "push.d", "d"},
    {0x0D, "push str", "s"},
    {0x0E, "create list", "bb"},
    {0x0F, "calli", "bw"},
    {0x11, "call", "cr"},
    {0x12, "pop.w temp", ""},
    {0x13, "pop.d temp", ""},
    {0x14, "add", ""},
    {0x15, "add.d", ""},
    {0x16, "str concat", ""},
    {0x17, "list append", ""},
    {0x19, "slist append", "x"},
    {0x1A, "slist remove", "x"},
    {0x1B, "list remove", "x"},
    {0x1C, "sub", ""},
    {0x1D, "sub.d", ""},
    {0x1E, "mul", ""},
    {0x1F, "mul.d", ""},
    {0x20, "div", ""},
    {0x21, "div.d", ""},
    {0x22, "mod", ""},
    {0x23, "mod.d", ""},
    {0x24, "eq", ""},
    {0x25, "eq.d", ""},
    {0x26, "str eq", ""},
    {0x28, "lt", ""},
    {0x29, "lt.d", ""},
    {0x2A, "le", ""},
    {0x2B, "le.d", ""},
    {0x2C, "gt", ""},
    {0x2D, "gt.d", ""},
    {0x2E, "ge", ""},
    {0x2F, "ge.d", ""},
    {0x30, "not", ""},
    {0x31, "not.d", ""},
    {0x32, "and", ""},
    {0x33, "and.d", ""},
    {0x34, "or", ""},
    {0x35, "or.d", ""},
    {0x36, "ne", ""},
    {0x37, "ne.d", ""},
    {0x38, "in list", "bb"},
    {0x39, "bitand", ""},
    {0x3A, "bitor", ""},
    {0x3B, "bitnot", ""},
    {0x3C, "shl", ""},
    {0x3D, "shr", ""},
    {0x3E, "push.b bp", "o"},
    {0x3F, "push.w bp", "o"},
    {0x40, "push.d bp", "o"},
    {0x41, "push str bp", "o"},
    {0x42, "push list bp", "ox"},
    {0x43, "push slist bp", "o"},
    {0x44, "push elem", "bb"},
    {0x45, "push.n bp", "ob"},
    {0x4B, "push addr bp", "o"},
    {0x4C, "push indirect", "b"},
    {0x4D, "pop indirect", "b"},
    {0x4E, "push global", "wb"},
    {0x4F, "pop global", "wb"},
    {0x50, "ret", ""},
    {0x51, "jne", "j"},
    {0x52, "jmp", "j"},
    {0x53, "suspend", ""},
    {0x54, "implies", "y"},
    {0x57, "spawn", "bbcr"},
    {0x58, "spawn inline", "crwy"},
    {0x59, "push pid", ""},
    {0x5A, "init", "b"},
    {0x5B, "line", "y"},
    {0x5D, "push ret.b", ""},
    {0x5E, "push ret.w", ""},
    {0x5F, "push ret.d", ""},
    {0x60, "w2d", ""},
    {0x61, "d2w", ""},
    {0x62, "free str bp", "o"},
    {0x63, "free slist bp", "o"},
    {0x64, "free list bp", "o"},
    {0x65, "free str sp", "b"},
    {0x66, "free list sp", "b"},
    {0x67, "free slist sp", "b"},
    {0x69, "push strptr bp", "o"},
    {0x6B, "str2ptr", ""},
    {0x6C, "param copy", "ob"},
    {0x6D, "push result", ""},
    {0x6E, "add sp", "b"},
    {0x6F, "push addr sp", "b"},
    {0x70, "loop", "obb"},
    {0x73, "loopnext", ""},
    {0x74, "loopscr", "b"},
    {0x75, "foreach list", "obj"},
    {0x76, "foreach slist", "obj"},
    {0x77, "set info", ""},
    {0x78, "exclude", ""},
    {0x79, "end", ""},
    {0x7A, "end2", ""},
};

}  // namespace

std::span<const UcInstruction> uc_instructions() { return kTable; }

namespace uc_syntax {

// Being noreturn, it can end a function that has a result, as in the assembler's class_operand.
[[noreturn]] void fail_at(std::size_t line, const std::string& what) {
  throw std::invalid_argument(fmt::format("usecode line {}: {}", line, what));
}

namespace {

// On entry `i` is at the character after the backslash, on return at the last one used, because
// the loop in quoted() steps on from there. `\x41` gives 'A' and moves `i` by two. Characters
// other than 'n' and 'x' stand for themselves, which covers `\"` and `\\`.
char escaped(std::string_view line, std::size_t& i, std::size_t n) {
  const char c = line[i];
  if (c == 'n') return '\n';
  if (c != 'x') return c;
  if (i + 2 >= line.size()) fail_at(n, "short \\x escape");
  unsigned value = 0;
  std::from_chars(line.data() + i + 1, line.data() + i + 3, value, 16);
  i += 2;
  return static_cast<char>(value);
}

// Starts with `i` at the opening quote and leaves it just past the closing one, where tokenize
// goes on.
Token quoted(std::string_view line, std::size_t& i, std::size_t n) {
  Token t{"", true};
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && ++i < line.size()) {
      t.text += escaped(line, i, n);
    } else {
      t.text += line[i];
    }
  }
  if (i >= line.size()) fail_at(n, "unterminated text");
  ++i;
  return t;
}

}  // namespace

std::vector<Token> tokenize(std::string_view line, std::size_t n) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  // A comma counts as a blank, so `bp -4, 6` and `bp -4 6` read alike. '\r' is included for
  // sources with CRLF line ends.
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
  while (i < line.size()) {
    if (separator(line[i])) {
      ++i;
    } else if (line[i] == ';') {
      // Quoted text is consumed whole below, so a `;` inside it does not start a comment.
      break;
    } else if (line[i] == '"') {
      tokens.push_back(quoted(line, i, n));
    } else {
      const std::size_t start = i;
      while (i < line.size() && !separator(line[i]) && line[i] != ';') ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return tokens;
}

// Gives nothing unless the whole text is a number. The assembler relies on this to tell a raw
// offset from a label: `12ab` is a name, not 12.
std::optional<std::int64_t> number(std::string_view t) {
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  int base = 10;
  if (t.starts_with("0x") || t.starts_with("0X")) {
    base = 16;
    t.remove_prefix(2);
  }
  std::uint64_t v = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  // The limit of 2^40 lies far above the 32-bit operands, so number_in can still name the value in
  // its range message, and the conversion to a signed number cannot overflow.
  if (t.empty() || error != std::errc{} || end != t.data() + t.size() || v > (1ULL << 40)) {
    return std::nullopt;
  }
  return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

std::int64_t number_in(const Token& t, std::int64_t lo, std::int64_t hi, std::size_t line) {
  // Quoted digits are text and are refused where a number is needed.
  const auto v = t.quoted ? std::nullopt : number(t.text);
  if (!v) fail_at(line, fmt::format("'{}' is not a number", t.text));
  if (*v < lo || *v > hi) fail_at(line, fmt::format("{} is out of range {} to {}", *v, lo, hi));
  return *v;
}

std::uint32_t operand_size(char kind, const Token* arg) {
  switch (kind) {
    case 'o':
    case 'b':
    case 'x': return 1;
    case 'd': return 4;
    // Two bytes of length and the closing zero make the 3: a text of 3 bytes takes 6, or 7 with
    // the opcode.
    case 's': return 3 + static_cast<std::uint32_t>(arg != nullptr ? arg->text.size() : 0);
    // The remaining kinds, 'w', 'y', 'c', 'r' and 'j', are 16-bit words.
    default: return 2;
  }
}

const UcInstruction* find_mnemonic(const std::vector<Token>& tokens, std::size_t& used) {
  // Built on the first call; the pointers stay good because kTable is static.
  static const auto table = [] {
    std::map<std::string, const UcInstruction*, std::less<>> m;
    for (const auto& i : kTable) m.emplace(std::string(i.mnemonic), &i);
    return m;
  }();
  // Tries the longest name first, or `push str bp -2` would match `push str` and take `bp` for its
  // operand. Quoted words never count as part of a name, so `push str "bp"` pushes the text.
  // `used` is set just when a name is found.
  for (std::size_t k = std::min<std::size_t>(3, tokens.size()); k > 0; --k) {
    bool words = !tokens[0].quoted;
    std::string name = tokens[0].text;
    for (std::size_t j = 1; j < k; ++j) {
      words = words && !tokens[j].quoted;
      name += " " + tokens[j].text;
    }
    if (!words) continue;
    if (const auto it = table.find(name); it != table.end()) {
      used = k;
      return it->second;
    }
  }
  return nullptr;
}

void expect_args(const std::vector<Token>& tokens, std::size_t least, std::size_t most,
                 std::size_t line) {
  // tokens[0] is the instruction or directive itself, so the list must not be empty.
  const std::size_t n = tokens.size() - 1;
  if (n < least || n > most) {
    fail_at(line,
            fmt::format("'{}' takes {} to {} operands, not {}", tokens[0].text, least, most, n));
  }
}

Bytes byte_list(const std::vector<Token>& tokens, std::size_t from, std::size_t line) {
  Bytes out;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    // Accepts signed and unsigned bytes alike: -1 and 255 both give 0xFF.
    out.push_back(static_cast<std::uint8_t>(number_in(tokens[i], -128, 255, line)));
  }
  return out;
}

}  // namespace uc_syntax

}  // namespace support
