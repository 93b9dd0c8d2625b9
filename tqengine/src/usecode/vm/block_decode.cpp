// A block is made in two passes over its instructions, with the stack kept
// as a list of where each pushed value comes from. The first finds how far
// the block reaches, which bytes below sp each write leaves at the end, and
// which pushed locals must be read when pushed (a pop writes them before
// their value is used, or their bytes stay on the stack); the second makes
// the steps.
#include <algorithm>
#include <array>
#include <utility>

#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm/block_steps.hpp"
#include "tqengine/src/usecode/vm/fused_ops.hpp"

namespace exec::fast {

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

constexpr uint32_t kDepthLimit = 4 * kBlockLimit + 4;

struct Entry {
  uint32_t width = 0;
  Operand from = Operand::Immediate;
  uint32_t x = 0;       // the immediate, the local's offset, or the value's number
  uint32_t writer = 0;  // the instruction that put it there
};

// What the first pass finds for each instruction.
struct Plan {
  std::array<bool, kBlockLimit> read_first{};
  std::array<bool, kBlockLimit> read_by_step{};  // a pushed local that an operation or pop takes
  std::array<uint8_t, kBlockLimit> kept{};  // bit 0: its low word stays below sp; bit 1: its high
  std::array<uint32_t, kBlockLimit> pos{};  // how far below sp its first byte lies
  std::array<uint32_t, kBlockLimit> width{};
};

struct Sim {
  ByteView code;
  Plan plan;
  bool emit = false;
  Segment out;
  std::array<Entry, kBlockLimit> stack{};
  uint32_t entries = 0;
  uint32_t depth = 0;
  std::array<int32_t, kDepthLimit> owner{};  // the last writer of each byte below sp
  int64_t bp_min = 0;
  int64_t bp_max = 0xFFFF;
  int64_t lowest = 0x7FFF;
  uint32_t values = 0;
  // A jump here with nothing pushed is followed, once, rather than ending
  // the segment: the block's start, for its round from the body back to
  // the test.
  int64_t follow = -1;
};

enum class Took { Yes, No, Last, Follow };

int32_t offset_of(uint8_t operand) { return static_cast<std::int8_t>(operand); }

void touch_local(Sim& s, int32_t offset, uint32_t n) {
  s.bp_min = std::max<int64_t>(s.bp_min, -offset);
  s.bp_max = std::min<int64_t>(s.bp_max, kStack - offset - n);
  s.lowest = std::min<int64_t>(s.lowest, offset);
}

// The stored part of instruction i's write, as the step that makes it
// stores it.
void set_slot(const Sim& s, uint32_t i, Micro& m) {
  const uint8_t kept = s.plan.kept[i];
  const uint32_t pos = s.plan.pos[i];
  if (kept == 0) return;
  const bool wide = s.plan.width[i] == 4;
  m.slot = static_cast<uint8_t>(pos);
  m.slot_bytes = wide && kept == 3 ? 4 : 2;
}

// The stored part of a pushed local that a step reads when it runs.
void set_pushed_slot(const Sim& s, const Entry& e, uint8_t& slot, uint8_t& n) {
  if (e.from != Operand::Local || s.plan.kept[e.writer] == 0) return;
  slot = static_cast<uint8_t>(s.plan.pos[e.writer]);
  n = s.plan.kept[e.writer] == 3 && e.width == 4 ? 4 : 2;
}

void write(Sim& s, uint32_t i, Entry e) {
  s.depth += e.width;
  s.plan.pos[i] = s.depth;
  s.plan.width[i] = e.width;
  for (uint32_t k = 0; k < e.width; ++k) s.owner[s.depth - k] = static_cast<int32_t>(i);
  e.writer = i;
  s.stack[s.entries++] = e;
}

// A value that the step just made comes to the next in a register.
Operand source(const Sim& s, const Entry& e) {
  const bool just_made = !s.out.micros.empty() && s.out.micros.back().value == e.x;
  return e.from == Operand::Value && just_made ? Operand::Previous : e.from;
}

Micro& add_micro(Sim& s, MicroRun run) {
  Micro& m = s.out.micros.emplace_back();
  m.run = run;
  m.value = static_cast<uint8_t>(s.values++);
  return m;
}

void push_immediate(Sim& s, uint32_t i, uint32_t value, uint32_t width) {
  write(s, i, {width, Operand::Immediate, value, 0});
  if (!s.emit) return;
  for (uint32_t k = 0; k < width; ++k) {
    s.out.image[s.out.depth - s.depth + k] = static_cast<uint8_t>(value >> (8 * k));
  }
}

void push_local(Sim& s, uint32_t i, int32_t offset, uint32_t width) {
  touch_local(s, offset, width);
  if (!s.emit || !s.plan.read_first[i]) {
    write(s, i, {width, Operand::Local, static_cast<uint32_t>(offset), 0});
    return;
  }
  Micro& m = add_micro(s, read_micro(width == 4));
  m.a = static_cast<uint32_t>(offset);
  set_slot(s, i, m);
  write(s, i, {width, Operand::Value, m.value, 0});
}

Took operation(Sim& s, uint32_t i, uint8_t opcode) {
  const auto shape = operation_shape(opcode);
  const uint32_t w = shape && shape->wide ? 4 : 2;
  if (!shape || s.entries < 2 || s.stack[s.entries - 1].width != w ||
      s.stack[s.entries - 2].width != w) {
    return Took::No;
  }
  const Entry r = s.stack[--s.entries];
  const Entry l = s.stack[--s.entries];
  s.depth -= 2 * w;
  if (l.from == Operand::Local) s.plan.read_by_step[l.writer] = true;
  if (r.from == Operand::Local) s.plan.read_by_step[r.writer] = true;
  const uint32_t result = shape->word_result ? 2 : 4;
  if (!s.emit) {
    write(s, i, {result, Operand::Value, 0, 0});
    return Took::Yes;
  }
  const int32_t divisor = w == 4 ? static_cast<int32_t>(r.x) : static_cast<std::int16_t>(r.x);
  const Operand left = source(s, l);
  const Operand right = source(s, r);
  MicroRun run = r.from == Operand::Immediate ? power_of_two_micro(opcode, left, divisor) : nullptr;
  Micro& m = add_micro(s, run != nullptr ? run : operation_micro(opcode, left, right));
  m.a = l.x;
  m.b = run != nullptr ? static_cast<uint32_t>(divisor) : r.x;
  set_slot(s, i, m);
  set_pushed_slot(s, l, m.a_slot, m.a_bytes);
  set_pushed_slot(s, r, m.b_slot, m.b_bytes);
  m.opcode = opcode;
  m.by_power = run != nullptr;
  m.left = left;
  m.right = right;
  if (m.run != nullptr) m.run = operation_body(m);
  write(s, i, {result, Operand::Value, m.value, 0});
  return Took::Yes;
}

// A pop writes its local now: a local pushed before it and not yet used
// must be read when pushed.
Took pop(Sim& s, uint8_t opcode, int32_t offset) {
  const uint32_t w = opcode == 0x02 ? 4 : 2;
  const uint32_t n = opcode == 0x00 ? 1 : w;
  if (s.entries == 0 || s.stack[s.entries - 1].width != w) return Took::No;
  const Entry e = s.stack[--s.entries];
  s.depth -= w;
  touch_local(s, offset, n);
  if (e.from == Operand::Local) s.plan.read_by_step[e.writer] = true;
  for (uint32_t k = 0; k < s.entries; ++k) {
    const Entry& below = s.stack[k];
    const int32_t at = static_cast<std::int8_t>(below.x);
    if (below.from == Operand::Local && at < offset + static_cast<int32_t>(n) &&
        offset < at + static_cast<int32_t>(below.width)) {
      s.plan.read_first[below.writer] = true;
    }
  }
  if (!s.emit) return Took::Yes;
  Micro* m = nullptr;
  if (e.from == Operand::Value && !s.out.micros.empty() && s.out.micros.back().value == e.x &&
      s.out.micros.back().pop == 0) {
    m = &s.out.micros.back();
  } else {
    m = &add_micro(s, move_micro(w == 4, source(s, e)));
    m->a = e.x;
    set_pushed_slot(s, e, m->a_slot, m->a_bytes);
  }
  m->pop = static_cast<uint8_t>(n);
  m->local = static_cast<std::int8_t>(offset);
  if (m->opcode != 0) m->run = operation_body(*m);
  return Took::Yes;
}

Took jump_if_zero(Sim& s, uint64_t at) {
  if (s.entries == 0 || s.stack[s.entries - 1].width != 2) return Took::No;
  const Entry e = s.stack[--s.entries];
  s.depth -= 2;
  s.out.end = BlockEnd::JumpIfZero;
  s.out.test_from = e.from;
  s.out.test = e.x;
  s.out.test_last =
      e.from == Operand::Value && !s.out.micros.empty() && s.out.micros.back().value == e.x;
  s.out.jump = jump_target(s.code, at);
  return Took::Last;
}

Took take(Sim& s, uint32_t i, uint64_t at) {
  const uint8_t* o = s.code.data() + at + 1;
  const auto extend = [](uint8_t b) {
    return uint32_t{
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(b)))};
  };
  switch (s.code[at]) {
    case 0x0A: push_immediate(s, i, extend(o[0]), 2); return Took::Yes;
    case 0x0B: push_immediate(s, i, bytes::load_u16(o), 2); return Took::Yes;
    case 0x0C: push_immediate(s, i, bytes::load_u32(o), 4); return Took::Yes;
    case 0x3F: push_local(s, i, offset_of(o[0]), 2); return Took::Yes;
    case 0x40: push_local(s, i, offset_of(o[0]), 4); return Took::Yes;
    case 0x00:
    case 0x01:
    case 0x02: return pop(s, s.code[at], offset_of(o[0]));
    case 0x5B: return Took::Yes;  // a line number
    case 0x51: return jump_if_zero(s, at);
    case 0x52:
      if (jump_target(s.code, at) == s.follow && s.entries == 0) {
        s.follow = -1;
        return Took::Follow;
      }
      s.out.end = BlockEnd::Jump;
      s.out.jump = jump_target(s.code, at);
      return Took::Last;
    default: return operation(s, i, s.code[at]);
  }
}

// Takes instructions from `at` while they end in the code, no jump enters
// them (the first too unless `entered`), and the segment takes them; gives
// how many.
uint32_t walk(Sim& s, uint64_t at, const std::vector<bool>& targets, bool entered, uint32_t limit) {
  uint32_t count = 0;
  uint32_t length = 0;
  uint64_t open = entered ? at : ~uint64_t{0};  // where a jump may enter
  while (count < limit && at < s.code.size() && (at == open || !targets[at])) {
    const auto n = usecode::op_size(s.code, at);
    if (!n || at + 1 + *n > s.code.size() || length + 1 + *n > 0xFF) break;
    const uint64_t follow = static_cast<uint64_t>(s.follow);
    const Took took = take(s, count, at);
    if (took == Took::No) break;
    ++count;
    length += 1 + *n;
    at += 1 + *n;
    if (took == Took::Last) break;
    if (took == Took::Follow) {
      at = follow;
      open = follow;
    }
  }
  s.out.count = static_cast<uint8_t>(count);
  s.out.bytes = static_cast<uint8_t>(length);
  return count;
}

// Which halves of each write no later write covers.
void find_kept(Sim& s, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pos = s.plan.pos[i];
    if (s.plan.width[i] == 0) continue;
    uint8_t kept = s.owner[pos] == static_cast<int32_t>(i) ? 1 : 0;
    if (s.plan.width[i] == 4 && s.owner[pos - 2] == static_cast<int32_t>(i)) kept |= 2;
    s.plan.kept[i] = kept;
  }
}

bool starts_block(uint8_t opcode) {
  return opcode == 0x0A || opcode == 0x0B || opcode == 0x0C || opcode == 0x3F || opcode == 0x40 ||
         opcode == 0x5B;
}

// The segment at `at` of at most `limit` instructions, made in the two
// passes, with the local ranges its instructions need.
struct Found {
  Segment segment;
  int64_t bp_min = 0;
  int64_t bp_max = 0;
  int64_t lowest = 0;
};

std::optional<Found> segment_at(ByteView code, uint64_t at, const std::vector<bool>& targets,
                                bool entered, uint32_t limit, int64_t follow = -1) {
  // Anything else as the first instruction needs values pushed before it.
  if (at >= code.size() || !starts_block(code[at])) return std::nullopt;
  Sim first;
  first.code = code;
  first.owner.fill(-1);
  first.follow = follow;
  const uint32_t count = walk(first, at, targets, entered, limit);
  uint32_t max_depth = 0;
  for (uint32_t i = 0; i < count; ++i) max_depth = std::max(max_depth, first.plan.pos[i]);
  if (count == 0 || max_depth == 0 || first.bp_max < first.bp_min) return std::nullopt;
  find_kept(first, count);
  // Only a dword's low word can stay alone (to write over its low word the
  // stack must first grow back over its high word); refused, should that fail.
  for (uint32_t i = 0; i < count; ++i) {
    if (first.plan.kept[i] == 2) return std::nullopt;
  }
  Sim second;
  second.code = code;
  second.owner.fill(-1);
  second.follow = follow;
  second.plan = first.plan;
  for (uint32_t i = 0; i < count; ++i) {
    // A pushed local whose bytes stay below sp is stored as it was when
    // pushed: by the step that reads it, where no pop wrote it before, or
    // else read and stored when pushed.
    if (first.plan.kept[i] != 0 && !first.plan.read_by_step[i]) second.plan.read_first[i] = true;
  }
  second.emit = true;
  second.out.depth = static_cast<std::uint16_t>(max_depth);
  second.out.image.assign(max_depth, 0);
  if (walk(second, at, targets, entered, count) != count) return std::nullopt;
  second.out.left = static_cast<std::uint16_t>(second.depth);
  for (const Micro& m : second.out.micros) {
    if (m.run == nullptr) return std::nullopt;
  }
  second.out.micros.emplace_back().run = finish_micro();
  return Found{std::move(second.out), first.bp_min, first.bp_max, first.lowest};
}

// A loop whose first segment is its test runs its rounds from the body
// through the jump back to the test's conditional jump as one segment, so
// that a round pays for one segment rather than two.
void rotate(ByteView code, uint64_t at, const std::vector<bool>& targets, Block& b) {
  const Segment& test = b.segments[0];
  auto found =
      segment_at(code, at + test.bytes, targets, false, kBlockLimit, static_cast<int64_t>(at));
  if (!found) return;
  const Segment& round = found->segment;
  if (round.count != b.count || round.end != BlockEnd::JumpIfZero || round.jump != test.jump ||
      round.left != 0 || round.depth > b.depth) {
    return;
  }
  b.round = std::move(found->segment);
  b.rotated = true;
}

}  // namespace

std::optional<Block> block_at(ByteView code, std::uint64_t at, const std::vector<bool>& targets) {
  Block b;
  int64_t bp_min = 0;
  int64_t bp_max = 0xFFFF;
  int64_t lowest = 0x7FFF;
  uint64_t next = at;
  uint32_t bytes = 0;
  while (b.count < kBlockLimit) {
    auto found = segment_at(code, next, targets, next == at, kBlockLimit - b.count);
    if (!found || bytes + found->segment.bytes > 0xFF) break;
    Segment& s = found->segment;
    bp_min = std::max(bp_min, found->bp_min);
    bp_max = std::min(bp_max, found->bp_max);
    lowest = std::min(lowest, found->lowest);
    b.count = static_cast<uint8_t>(b.count + s.count);
    bytes += s.bytes;
    next += s.bytes;
    s.count = b.count;
    b.depth = std::max(b.depth, s.depth);
    b.segments.push_back(std::move(s));
    const Segment& added = b.segments.back();
    if (added.end != BlockEnd::JumpIfZero || added.left != 0) break;
  }
  if (b.count < 3 || bp_max < bp_min) return std::nullopt;  // two single steps cost no more
  b.bytes = static_cast<uint8_t>(bytes);
  b.bp_min = static_cast<std::uint16_t>(bp_min);
  b.bp_span = static_cast<std::uint16_t>(bp_max - bp_min);
  b.lowest_local = static_cast<std::int16_t>(lowest);
  const Segment& last = b.segments.back();
  b.loops = last.end == BlockEnd::Jump && last.jump == at && last.left == 0;
  if (b.loops && b.segments.size() == 2) rotate(code, at, targets, b);
  return b;
}

}  // namespace exec::fast
