/*
 * Turns usecode text into an archive in two steps. Reading a line fixes the size and position of
 * its item and records its label; the operands are encoded in finish, when the labels and class
 * numbers are all known, so a jump or call may name something further down. This works because the
 * size counted while reading equals the number of bytes written later; if the two differed, labels
 * after that instruction would point to the wrong place. Mistakes leave through fail_at with the
 * line kept in the item.
 */
#include "tests/support/uc_assembler.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "tests/support/usecode_writer.hpp"

namespace support {

namespace {

using uc_syntax::byte_list;
using uc_syntax::expect_args;
using uc_syntax::fail_at;
using uc_syntax::find_mnemonic;
using uc_syntax::number;
using uc_syntax::number_in;
using uc_syntax::operand_size;
using uc_syntax::Token;
using uc_syntax::tokenize;

// Entry offset of a class's first code byte. Labels and instruction offsets count from the start
// of the class entry, so the first instruction is at 140.
constexpr std::uint32_t kCodeStart = 140;
constexpr std::int64_t kEntryBias = 12;  // event slots and routine offsets count from here

// One piece of a class in source order. Events and slots keep size 0: they take no room in the
// code, and an event shares its position with whatever comes next.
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

// A class being read. `position` is the offset the next item gets, and so also the value a label
// defined at this point records.
struct Draft {
  UcClass info;
  std::uint16_t first_word = 0;
  std::uint16_t second_word = 0;
  std::vector<Item> items;
  std::uint32_t position = kCodeStart;
};

// Keeps the drafts in source order. Lines go to the last draft, and finish reads them without
// changing them, so it belongs after the last line.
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
  // The label comes off first and the rest is read as a line of its own: `again: push.b 1` names
  // the position of push.b. A label alone leaves no tokens and ends below.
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

// The reference points into drafts_, so it holds until start_class adds the next class.
Draft& Assembler::current(std::size_t n) {
  if (drafts_.empty()) fail_at(n, "code before the first class line");
  return drafts_.back();
}

void Assembler::start_class(const std::vector<Token>& tokens, std::size_t n) {
  expect_args(tokens, 1, 2, n);
  // Numbers rise strictly: after class 5 the lowest allowed number is 6, which is also the
  // default. finish counts upwards through the gaps and depends on this order.
  const std::int64_t next = drafts_.empty() ? 0 : drafts_.back().info.number + 1;
  const std::int64_t number = tokens.size() > 2 ? number_in(tokens[2], next, 0xFFFF, n) : next;
  // Operands and UcAssembly::klass look classes up by name and take the first match, so a second
  // class of the same name could not be reached.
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
    // `instruction` stays null here, which tells operands() to pass the raw bytes through
    // unencoded. The kind is still Instruction, so the offset is listed with the others.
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
  // Drops the mnemonic's words but the last, whose place takes the full mnemonic below. For `push
  // str "hi"` two words were used, so one token goes, and the operands start at index 1, where
  // expect_args counts them.
  tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(used - 1));
  const std::string_view kinds = in->operands;
  // Operands of kind 'x' and 'y' may be left out: `spawn inline` has kinds "crwy" and accepts
  // three or four operands.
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
    // An operand left out still counts, as put_operand writes zero for it: `implies` alone is 1 +
    // 2 = 3 bytes.
    item.size += operand_size(kinds[i], i < item.args.size() ? &item.args[i] : nullptr);
  }
  add(d, std::move(item));
}

void Assembler::add(Draft& d, Item item) {
  item.position = d.position;
  d.position += item.size;
  // Raw bytes, events and slots are not listed, so tests can compare this list with a walk over
  // the instructions.
  if (item.kind == Item::Kind::Instruction) d.info.instructions.push_back(item.position);
  d.items.push_back(std::move(item));
}

UcAssembly Assembler::finish() const {
  UcAssembly out;
  UsecodeWriter archive;
  std::uint32_t next = 0;
  for (const Draft& d : drafts_) {
    // Fills the numbers between two classes with absent entries: after class 0, a class 5 first
    // gets four of them, for 1 to 4.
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
  // Routine labels are looked up in this class, which starts as the item's own and changes when a
  // 'c' operand names another.
  std::int64_t cls = d.info.number;
  const std::string_view kinds = item.instruction->operands;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    put_operand(w, kinds[i], i < item.args.size() ? &item.args[i] : nullptr, cls, d, item);
  }
  return w.take();
}

// Writes one operand with the width operand_size gives its kind. `arg` is null when the operand
// was left out; expect_args has made sure that this happens just for 'x' and 'y' at the end of the
// list.
void Assembler::put_operand(bytes::Writer& w, char kind, const Token* arg, std::int64_t& cls,
                            const Draft& d, const Item& item) const {
  const std::size_t n = item.line;
  const auto as_u16 = [&w](std::int64_t v) { w.u16(static_cast<std::uint16_t>(v)); };
  switch (kind) {
    case 'o':
    // The range covers both the signed and the unsigned reading of a byte, so -1 and 255 both
    // write 0xFF. The 16-bit and 32-bit kinds do the same.
    case 'b': w.u8(static_cast<std::uint8_t>(number_in(*arg, -128, 255, n))); break;
    case 'x': w.u8(arg ? static_cast<std::uint8_t>(number_in(*arg, -128, 255, n)) : 0); break;
    case 'w': as_u16(number_in(*arg, -32768, 0xFFFF, n)); break;
    case 'y': as_u16(arg ? number_in(*arg, -32768, 0xFFFF, n) : 0); break;
    case 'd':
      w.u32(static_cast<std::uint32_t>(number_in(*arg, -(1LL << 31), 0xFFFFFFFF, n)));
      break;
    // Stores the class in `cls` as well, for the 'r' operand that follows it in the table's
    // operand lists.
    case 'c': as_u16(cls = class_operand(*arg, n)); break;
    case 'r': as_u16(routine_operand(*arg, cls, n)); break;
    case 'j': as_u16(jump_operand(d, item, *arg)); break;
    case 's':
      if (!arg->quoted) fail_at(n, fmt::format("'{}' is not a \"text\"", arg->text));
      // The length goes into a 16-bit word in front of the text; the zero byte after the text is
      // not counted in it.
      if (arg->text.size() > 0xFFFF) fail_at(n, "text longer than 65535 bytes");
      w.u16(static_cast<std::uint16_t>(arg->text.size())).text(arg->text).u8(0);
      break;
    default: fail_at(n, "bad operand kind");
  }
}

std::int64_t Assembler::class_operand(const Token& arg, std::size_t n) const {
  // A number need not belong to a class in the source, so tests can call classes that do not
  // exist. A quoted number is taken as a name.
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
    // A routine label at position 145 becomes 145 - 12 = 133, or 0x85.
    if (it != d.info.labels.end()) return std::int64_t{it->second} - kEntryBias;
  }
  fail_at(n, fmt::format("no label {} in class {:#x}", arg.text, cls));
}

std::int64_t Assembler::jump_operand(const Draft& d, const Item& item, const Token& arg) {
  if (!arg.quoted && number(arg.text)) return number_in(arg, -32768, 0xFFFF, item.line);
  const auto it = d.info.labels.find(arg.text);
  if (it == d.info.labels.end()) fail_at(item.line, fmt::format("no label {}", arg.text));
  // Counts from the end of the jump itself. A `jmp` at 140 is 3 bytes long, so a label at 140
  // gives 140 - 143 = -3. Widening to 64 bits first keeps a backward distance negative instead of
  // letting it wrap.
  const std::int64_t offset = std::int64_t{it->second} - (item.position + item.size);
  // A label's distance has to fit a signed 16-bit word. Raw offsets returned above and may go up
  // to 0xFFFF, as tests write negative offsets in that form too.
  if (offset < -32768 || offset > 32767) {
    fail_at(item.line, fmt::format("jump to {} is too far", arg.text));
  }
  return offset;
}

}  // namespace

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
  // Parses anew on each call; a parse failure becomes an exception, so a test stops with the
  // reader's own message.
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
    // The last line may lack a newline: find then gives npos, substr takes the rest, and the whole
    // remainder is removed to end the loop.
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  }
  return a.finish();
}

}  // namespace support
