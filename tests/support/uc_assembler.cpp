#include "tests/support/uc_assembler.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "tests/support/usecode_writer.hpp"

namespace support {

namespace {

constexpr std::uint32_t kCodeStart = 140;
constexpr std::int64_t kEntryBias = 12;  // event slots and routine offsets count from here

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

struct Token {
  std::string text;
  bool quoted = false;
};

struct Item {
  enum class Kind { Instruction, Raw, Event, Slot };
  Kind kind = Kind::Instruction;
  std::size_t line = 0;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
  const UcInstruction* instruction = nullptr;  // none for `op`
  std::uint8_t opcode = 0;
  std::vector<Token> args;
  Bytes raw;  // the bytes of `raw`, the operands of `op`
  std::uint32_t event = 0;
  std::uint32_t value = 0;
};

struct Draft {
  UcClass info;
  std::uint16_t first_word = 0;
  std::uint16_t second_word = 0;
  std::vector<Item> items;
  std::uint32_t position = kCodeStart;
};

[[noreturn]] void fail_at(std::size_t line, const std::string& what) {
  throw std::invalid_argument(fmt::format("usecode line {}: {}", line, what));
}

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

std::vector<Token> tokenize(std::string_view line, std::size_t n) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
  while (i < line.size()) {
    if (separator(line[i])) {
      ++i;
    } else if (line[i] == ';') {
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
  if (t.empty() || error != std::errc{} || end != t.data() + t.size() || v > (1ULL << 40)) {
    return std::nullopt;
  }
  return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

std::int64_t number_in(const Token& t, std::int64_t lo, std::int64_t hi, std::size_t line) {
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
    case 's': return 3 + static_cast<std::uint32_t>(arg != nullptr ? arg->text.size() : 0);
    default: return 2;
  }
}

const UcInstruction* find_mnemonic(const std::vector<Token>& tokens, std::size_t& used) {
  static const auto table = [] {
    std::map<std::string, const UcInstruction*, std::less<>> m;
    for (const auto& i : kTable) m.emplace(std::string(i.mnemonic), &i);
    return m;
  }();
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
  const std::size_t n = tokens.size() - 1;
  if (n < least || n > most) {
    fail_at(line,
            fmt::format("'{}' takes {} to {} operands, not {}", tokens[0].text, least, most, n));
  }
}

Bytes byte_list(const std::vector<Token>& tokens, std::size_t from, std::size_t line) {
  Bytes out;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(number_in(tokens[i], -128, 255, line)));
  }
  return out;
}

class Assembler {
 public:
  void line(std::string_view text, std::size_t n);
  UcAssembly finish() const;

 private:
  Draft& current(std::size_t n);
  void start_class(const std::vector<Token>& tokens, std::size_t n);
  void directive(Draft& d, const std::vector<Token>& tokens, std::size_t n);
  void instruction(Draft& d, std::vector<Token> tokens, std::size_t n);
  static void add(Draft& d, Item item);
  void emit(ClassWriter& out, const Draft& d, const Item& item) const;
  Bytes operands(const Draft& d, const Item& item) const;
  void put_operand(bytes::Writer& w, char kind, const Token* arg, std::int64_t& cls, const Draft& d,
                   const Item& item) const;
  std::int64_t class_operand(const Token& arg, std::size_t n) const;
  std::int64_t routine_operand(const Token& arg, std::int64_t cls, std::size_t n) const;
  static std::int64_t jump_operand(const Draft& d, const Item& item, const Token& arg);

  std::vector<Draft> drafts_;
};

void Assembler::line(std::string_view text, std::size_t n) {
  auto tokens = tokenize(text, n);
  if (!tokens.empty() && !tokens[0].quoted && tokens[0].text.ends_with(':')) {
    Draft& d = current(n);
    const std::string name = tokens[0].text.substr(0, tokens[0].text.size() - 1);
    if (!d.info.labels.emplace(name, d.position).second) {
      fail_at(n, fmt::format("label {} defined twice", name));
    }
    tokens.erase(tokens.begin());
  }
  if (tokens.empty()) return;
  if (tokens[0].text == "class" && !tokens[0].quoted) return start_class(tokens, n);
  directive(current(n), std::move(tokens), n);
}

Draft& Assembler::current(std::size_t n) {
  if (drafts_.empty()) fail_at(n, "code before the first class line");
  return drafts_.back();
}

void Assembler::start_class(const std::vector<Token>& tokens, std::size_t n) {
  expect_args(tokens, 1, 2, n);
  const std::int64_t next = drafts_.empty() ? 0 : drafts_.back().info.number + 1;
  const std::int64_t number = tokens.size() > 2 ? number_in(tokens[2], next, 0xFFFF, n) : next;
  for (const auto& d : drafts_) {
    if (d.info.name == tokens[1].text) fail_at(n, fmt::format("class {} twice", tokens[1].text));
  }
  Draft d;
  d.info.name = tokens[1].text;
  d.info.number = static_cast<std::uint32_t>(number);
  drafts_.push_back(std::move(d));
}

void Assembler::directive(Draft& d, const std::vector<Token>& tokens, std::size_t n) {
  const std::string& head = tokens[0].text;
  Item item;
  item.line = n;
  if (head == "words") {
    expect_args(tokens, 2, 2, n);
    d.first_word = static_cast<std::uint16_t>(number_in(tokens[1], 0, 0xFFFF, n));
    d.second_word = static_cast<std::uint16_t>(number_in(tokens[2], 0, 0xFFFF, n));
    return;
  }
  if (head == "event" || head == "slot") {
    expect_args(tokens, head == "event" ? 1 : 2, head == "event" ? 1 : 2, n);
    item.kind = head == "event" ? Item::Kind::Event : Item::Kind::Slot;
    item.event = static_cast<std::uint32_t>(number_in(tokens[1], 0, 31, n));
    if (tokens.size() > 2)
      item.value = static_cast<std::uint32_t>(number_in(tokens[2], 0, 0xFFFFFFFF, n));
  } else if (head == "raw") {
    item.kind = Item::Kind::Raw;
    item.raw = byte_list(tokens, 1, n);
    item.size = static_cast<std::uint32_t>(item.raw.size());
  } else if (head == "op") {
    expect_args(tokens, 1, 255, n);
    item.opcode = static_cast<std::uint8_t>(number_in(tokens[1], 0, 255, n));
    item.raw = byte_list(tokens, 2, n);
    item.size = 1 + static_cast<std::uint32_t>(item.raw.size());
  } else {
    return instruction(d, tokens, n);
  }
  add(d, std::move(item));
}

void Assembler::instruction(Draft& d, std::vector<Token> tokens, std::size_t n) {
  std::size_t used = 0;
  const UcInstruction* in = find_mnemonic(tokens, used);
  if (in == nullptr) fail_at(n, fmt::format("unknown instruction '{}'", tokens[0].text));
  tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(used - 1));
  const std::string_view kinds = in->operands;
  const std::size_t optional = static_cast<std::size_t>(
      std::count_if(kinds.begin(), kinds.end(), [](char c) { return c == 'x' || c == 'y'; }));
  tokens[0].text = std::string(in->mnemonic);
  expect_args(tokens, kinds.size() - optional, kinds.size(), n);
  Item item;
  item.line = n;
  item.instruction = in;
  item.opcode = in->opcode;
  item.args.assign(tokens.begin() + 1, tokens.end());
  item.size = 1;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    item.size += operand_size(kinds[i], i < item.args.size() ? &item.args[i] : nullptr);
  }
  add(d, std::move(item));
}

void Assembler::add(Draft& d, Item item) {
  item.position = d.position;
  d.position += item.size;
  if (item.kind == Item::Kind::Instruction) d.info.instructions.push_back(item.position);
  d.items.push_back(std::move(item));
}

UcAssembly Assembler::finish() const {
  UcAssembly out;
  UsecodeWriter archive;
  std::uint32_t next = 0;
  for (const Draft& d : drafts_) {
    for (; next < d.info.number; ++next) archive.add_raw_class(std::nullopt);
    ClassWriter code;
    for (const Item& item : d.items) emit(code, d, item);
    archive.add_class(d.info.name, code, d.first_word, d.second_word);
    out.classes.push_back(d.info);
    ++next;
  }
  out.archive = archive.build();
  return out;
}

void Assembler::emit(ClassWriter& out, const Draft& d, const Item& item) const {
  switch (item.kind) {
    case Item::Kind::Event: out.event(item.event); break;
    case Item::Kind::Slot: out.slot(item.event, item.value); break;
    case Item::Kind::Raw: out.raw(item.raw); break;
    case Item::Kind::Instruction: out.op(item.opcode, operands(d, item)); break;
  }
}

Bytes Assembler::operands(const Draft& d, const Item& item) const {
  if (item.instruction == nullptr) return item.raw;
  bytes::Writer w;
  std::int64_t cls = d.info.number;
  const std::string_view kinds = item.instruction->operands;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    put_operand(w, kinds[i], i < item.args.size() ? &item.args[i] : nullptr, cls, d, item);
  }
  return w.take();
}

void Assembler::put_operand(bytes::Writer& w, char kind, const Token* arg, std::int64_t& cls,
                            const Draft& d, const Item& item) const {
  const std::size_t n = item.line;
  const auto as_u16 = [&w](std::int64_t v) { w.u16(static_cast<std::uint16_t>(v)); };
  switch (kind) {
    case 'o':
    case 'b': w.u8(static_cast<std::uint8_t>(number_in(*arg, -128, 255, n))); break;
    case 'x': w.u8(arg ? static_cast<std::uint8_t>(number_in(*arg, -128, 255, n)) : 0); break;
    case 'w': as_u16(number_in(*arg, -32768, 0xFFFF, n)); break;
    case 'y': as_u16(arg ? number_in(*arg, -32768, 0xFFFF, n) : 0); break;
    case 'd':
      w.u32(static_cast<std::uint32_t>(number_in(*arg, -(1LL << 31), 0xFFFFFFFF, n)));
      break;
    case 'c': as_u16(cls = class_operand(*arg, n)); break;
    case 'r': as_u16(routine_operand(*arg, cls, n)); break;
    case 'j': as_u16(jump_operand(d, item, *arg)); break;
    case 's':
      if (!arg->quoted) fail_at(n, fmt::format("'{}' is not a \"text\"", arg->text));
      if (arg->text.size() > 0xFFFF) fail_at(n, "text longer than 65535 bytes");
      w.u16(static_cast<std::uint16_t>(arg->text.size())).text(arg->text).u8(0);
      break;
    default: fail_at(n, "bad operand kind");
  }
}

std::int64_t Assembler::class_operand(const Token& arg, std::size_t n) const {
  if (!arg.quoted && number(arg.text)) return number_in(arg, 0, 0xFFFF, n);
  for (const auto& d : drafts_) {
    if (d.info.name == arg.text) return d.info.number;
  }
  fail_at(n, fmt::format("no class {}", arg.text));
}

std::int64_t Assembler::routine_operand(const Token& arg, std::int64_t cls, std::size_t n) const {
  if (!arg.quoted && number(arg.text)) return number_in(arg, -32768, 0xFFFF, n);
  for (const auto& d : drafts_) {
    if (d.info.number != cls) continue;
    const auto it = d.info.labels.find(arg.text);
    if (it != d.info.labels.end()) return std::int64_t{it->second} - kEntryBias;
  }
  fail_at(n, fmt::format("no label {} in class {:#x}", arg.text, cls));
}

std::int64_t Assembler::jump_operand(const Draft& d, const Item& item, const Token& arg) {
  if (!arg.quoted && number(arg.text)) return number_in(arg, -32768, 0xFFFF, item.line);
  const auto it = d.info.labels.find(arg.text);
  if (it == d.info.labels.end()) fail_at(item.line, fmt::format("no label {}", arg.text));
  const std::int64_t offset = std::int64_t{it->second} - (item.position + item.size);
  if (offset < -32768 || offset > 32767) {
    fail_at(item.line, fmt::format("jump to {} is too far", arg.text));
  }
  return offset;
}

}  // namespace

std::span<const UcInstruction> uc_instructions() { return kTable; }

const UcClass& UcAssembly::klass(std::string_view name) const {
  for (const auto& c : classes) {
    if (c.name == name) return c;
  }
  throw std::out_of_range(fmt::format("no class {}", name));
}

std::uint32_t UcAssembly::label(std::string_view class_name, std::string_view label) const {
  const auto& labels = klass(class_name).labels;
  const auto it = labels.find(label);
  if (it == labels.end()) throw std::out_of_range(fmt::format("no label {}", label));
  return it->second;
}

UsecodeFile UcAssembly::file() const {
  auto parsed = usecode::parse(archive);
  if (!parsed) throw std::runtime_error(parsed.error().to_string());
  return std::move(*parsed);
}

UcAssembly assemble(std::string_view source) {
  Assembler a;
  std::size_t n = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    a.line(source.substr(0, end), ++n);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  }
  return a.finish();
}

}  // namespace support
