/*
 * Runs search loops in two stages. Starting a loop gathers the candidates, filters them with the
 * condition program, saves the survivors and the condition under a heap list's id and lays a
 * record on the process stack. It then takes the first step through the same routine that serves
 * the later ones. Each step finds its place from that record alone and evaluates the condition
 * afresh, so the program is run both when the list is built and when an item is handed out. Work
 * is charged to the machine by candidate, including those that are skipped.
 */
#include "tqengine/src/usecode/loops.hpp"

#include <algorithm>
#include <set>

#include "tqengine/src/usecode/heap.hpp"
#include "tqengine/src/usecode/host.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace exec {

namespace {

using std::int32_t;
using std::int64_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

// Holder walks stop this deep, so containers that hold each other end.
constexpr std::size_t kMaxDepth = 64;
constexpr uint16_t kNone = 0xFFFF;

// The area is centred on the outermost container, since an item inside something is searched for
// from where its holder stands; an item in no container is its own centre. Without a record there
// is no centre and nothing is found.
std::vector<uint16_t> area(UsecodeHost& host, uint16_t from, uint16_t range, bool with_contents) {
  const auto record = host.item_record(host.outermost_container(from).value_or(from));
  if (!record) return {};
  return host.actor_search(record->x, record->y, range, with_contents);
}

// Depth first, each item before its own contents; an item met twice (a
// containment cycle) is not walked again.
std::vector<uint16_t> all_contents(UsecodeHost& host, uint16_t container) {
  // One open container and how far the walk has come in it; a vector of these takes the place of
  // recursion.
  struct Level {
    std::vector<uint16_t> items;
    std::size_t next = 0;
  };
  std::vector<uint16_t> out;
  // The starting container counts as seen, so a cycle back to it does not list it among its own
  // contents.
  std::set<uint16_t> seen{container};
  std::vector<Level> levels;
  levels.push_back({host.contents(container)});
  while (!levels.empty()) {
    Level& top = levels.back();
    if (top.next >= top.items.size()) {
      levels.pop_back();
      continue;
    }
    // The item is copied out because the push below may move the levels and leave `top` dangling.
    const uint16_t c = top.items[top.next++];
    if (!seen.insert(c).second) continue;
    out.push_back(c);
    // At the depth limit an item is still listed, but its contents are not looked up.
    if (levels.size() < kMaxDepth) levels.push_back({host.contents(c)});
  }
  return out;
}

// The condition program's value stack; a missing operand counts as 0.
struct Values {
  std::vector<int32_t> v;

  int32_t pop() {
    if (v.empty()) return 0;
    const int32_t top = v.back();
    v.pop_back();
    return top;
  }
  void push(bool b) { v.push_back(b ? 1 : 0); }
};

// Low byte first; bytes past the end of the script read as 0, so a cut-off operand does not read
// outside it.
uint16_t word_in(ByteView script, std::size_t at) {
  const uint8_t lo = at < script.size() ? script[at] : 0;
  const uint8_t hi = at + 1 < script.size() ? script[at + 1] : 0;
  return static_cast<uint16_t>(lo | (hi << 8));
}

// What looking at one candidate costs, in plain instructions' time: finding
// it and its record (measured at about four), and its condition, a few bytes
// of which cost one.
std::uint64_t candidate_units(ByteView script) { return 4 + script.size() / 8; }

// The right operand was pushed last and comes off first: with 5 then 3 on the stack, '>' tests 5 >
// 3. '&' and '+' are logical and and or, not arithmetic.
bool binary(Values& values, uint8_t op) {
  const int32_t t = values.pop();
  const int32_t s = values.pop();
  switch (op) {
    case '&': values.push(s != 0 && t != 0); return true;
    case '+': values.push(s != 0 || t != 0); return true;
    case '<': values.push(s < t); return true;
    case '>': values.push(s > t); return true;
    case '=': values.push(s == t); return true;
    case '[': values.push(s <= t); return true;
    case ']': values.push(s >= t); return true;
    default: return false;
  }
}

bool is_binary(uint8_t op) {
  return op == '&' || op == '+' || op == '<' || op == '>' || op == '=' || op == '[' || op == ']';
}

// A letter tests the field against the n words after it (a = 1 ... z = 26).
std::size_t one_of(Values& values, ByteView script, std::size_t at, uint32_t field, std::size_t n) {
  bool found = false;
  for (std::size_t j = 0; j < n; ++j) {
    if (field == word_in(script, at + 1 + 2 * j)) found = true;
  }
  values.push(found);
  // The caller skips this many bytes: a 'c' at i compares the words at i+1, i+3 and i+5 and
  // returns 6, and the caller's own increment then lands on i+7.
  return 2 * n;
}

std::optional<int32_t> field_of(uint8_t op, const StoredItem& item, UsecodeHost& host) {
  switch (op) {
    case 0x00: return 0;
    case 0x01: return 1;
    case '@': return static_cast<int32_t>(item.shape);
    case '`': return static_cast<int32_t>(item.frame);
    case '?': return item.flags;
    case '*': return item.quality;
    case '#': return item.npc;
    case ':': return type_family(host.type_flags(item.shape));
    default: return std::nullopt;
  }
}

}  // namespace

uint32_t loop_record_size(uint8_t kind) {
  switch (kind) {
    case kLoopContents: return 40;
    case kLoopAllContents: return 42;
    case kLoopTouching: return 61;
    default: return 52;
  }
}

std::vector<uint16_t> loop_search_start(UsecodeHost& host, uint8_t kind, uint16_t a, uint16_t b) {
  switch (kind) {
    case kLoopArea:
    case kLoopAreaWithContents: return area(host, a, b, kind == kLoopAreaWithContents);
    case kLoopContents: return host.contents(b);
    case kLoopAllContents: return all_contents(host, b);
    // 0xFFFF stands for a word not given. The item is `b` when given, otherwise `a`, and the two
    // flags tell the host which of them were.
    case kLoopTouching: return host.items_touching(b != kNone ? b : a, a != kNone, b != kNone);
    default: return {};
  }
}

// Works in postfix order: fields and literals are pushed, operators replace their operands, and
// the last value decides. For example '@', '%', 0x20, 0x01, '=' pushes the shape, then 0x0120 =
// 288, and is true for shape 288 only. '$' ends the program early, and bytes with no meaning are
// passed over.
bool eval_loop_script(ByteView script, const StoredItem& item, UsecodeHost& host) {
  Values values;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const uint8_t op = script[i];
    if (op == '$') break;
    if (const auto field = field_of(op, item, host)) {
      values.v.push_back(*field);
    } else if (op == '%') {
      values.v.push_back(static_cast<std::int16_t>(word_in(script, i + 1)));
      i += 2;
    } else if (op == '!') {
      values.push(values.pop() == 0);
    } else if (is_binary(op)) {
      binary(values, op);
    } else if (op >= 'a' && op <= 'z') {
      i += one_of(values, script, i, item.frame, op - 'a' + 1u);
    } else if (op >= 'A' && op <= 'Z') {
      i += one_of(values, script, i, item.shape, op - 'A' + 1u);
    }
  }
  return values.v.empty() || values.v.back() != 0;
}

std::optional<StackError> loop_start(UsecodeVm& machine, ProcessStack& s, UsecodeHost& host,
                                     std::int8_t variable, uint8_t script_length, uint8_t kind) {
  const auto a = stack::pop_word(s);
  if (!a) return a.error();
  const auto b = stack::pop_word(s);
  if (!b) return b.error();
  // Copied before the record is reserved, because the record is laid over the same stack bytes and
  // zeroed.
  const Bytes script = stack::read_at(s, s.sp, script_length);
  HeapList kept{{}, 2};
  const std::vector<uint16_t> candidates = loop_search_start(host, kind, *a, *b);
  // Every candidate found is paid for, not just those kept: 10 candidates with a 16-byte script
  // cost 10 * (4 + 2) = 60 units.
  vm::charge(machine, candidates.size() * candidate_units(script));
  for (const uint16_t c : candidates) {
    const auto record = host.item_record(c);
    if (!record || !eval_loop_script(script, *record, host)) continue;
    kept.bytes.push_back(static_cast<uint8_t>(c));
    kept.bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  const uint16_t id = heap::new_list(machine.heap, std::move(kept));
  // An id of 0 means no list was made, so no script is filed under it.
  if (id != 0) machine.loop_scripts[id] = script;
  if (s.sp + script_length > ProcessStack::kSize) return StackError::PointerOutOfRange;
  s.sp += script_length;
  const uint32_t size = loop_record_size(kind);
  // Checked before the subtraction, as sp is unsigned and would wrap.
  if (s.sp < size) return StackError::Overflow;
  s.sp -= size;
  std::fill_n(s.buffer.begin() + s.sp, size, uint8_t{0});
  // The offset is sign-extended to a word: -2 is stored as 0xFFFE, and the step reads it back as
  // -2 to reach bp - 2.
  stack::set_word_at(s, s.sp, static_cast<uint16_t>(std::int16_t{variable}));
  stack::set_word_at(s, int64_t{s.sp} + 4, id);
  return loop_next(machine, s, host);
}

// The record is read and written through the checked accessors: a script
// may step a loop it never started, with sp anywhere.
std::optional<StackError> loop_next(UsecodeVm& machine, ProcessStack& s, UsecodeHost& host) {
  // sp must stand at the record, so the word pushed by the previous step has to be off the stack
  // again. The value is kept because the push at the end moves sp.
  const int64_t sp = s.sp;
  const auto variable = static_cast<std::int16_t>(stack::word_at(s, sp));
  const uint16_t first = stack::word_at(s, sp + 2);
  const uint16_t id = stack::word_at(s, sp + 4);
  const int64_t local = int64_t{s.bp} + variable;
  const HeapList* list = machine.heap.lists.find(id);
  const std::size_t count = list != nullptr ? heap::element_count(*list) : 0;
  const auto script = machine.loop_scripts.find(id);
  const std::uint64_t units =
      candidate_units(script != machine.loop_scripts.end() ? ByteView(script->second) : ByteView{});
  for (std::size_t k = first; k < count; ++k) {
    vm::charge(machine, units);
    const uint16_t item = heap::element_id(*heap::list_element(machine.heap, id, k));
    const auto record = host.item_record(item);
    if (!record) continue;
    if (script != machine.loop_scripts.end() && !eval_loop_script(script->second, *record, host)) {
      continue;
    }
    stack::set_word_at(s, local, item);
    // The index saved is the one after this item, so skipped candidates are not tried again. If
    // items 0 and 1 fail and 2 passes, 3 is stored.
    stack::set_word_at(s, sp + 2, static_cast<uint16_t>(k + 1));
    return stack::push_word(s, 1) ? std::nullopt : std::optional(StackError::Overflow);
  }
  stack::set_word_at(s, local, 0);
  heap::free_list(machine.heap, id, false);
  if (script != machine.loop_scripts.end()) machine.loop_scripts.erase(script);
  // The list is gone, so the record must not keep its id for a further step to look up.
  stack::set_word_at(s, sp + 4, 0);
  return stack::push_word(s, 0) ? std::nullopt : std::optional(StackError::Overflow);
}

}  // namespace exec
