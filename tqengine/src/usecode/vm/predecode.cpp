#include "tqengine/src/usecode/vm/predecode.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm/fused_ops.hpp"

namespace exec::fast {

namespace {

using std::int16_t;
using std::int64_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

// A routine at code offset `off`, and an event's code at slot value v,
// start 12 bytes on, past the class header's first field.
using usecode::kCodeBase;

// The length of the instruction at `at` with its opcode, when it ends in
// the code.
std::optional<uint32_t> length_at(ByteView code, uint64_t at) {
  const auto n = usecode::op_size(code, at);
  if (!n || at + 1 + *n > code.size()) return std::nullopt;
  return 1 + *n;
}

// Marks where jumps, calls and events may enter the code, as read along
// the instructions from the end of the class header; a run takes none of
// them past its first instruction.
void mark(std::vector<bool>& targets, int64_t at) {
  if (at >= 0 && at < static_cast<int64_t>(targets.size())) targets[at] = true;
}

std::vector<bool> entry_points(ByteView code) {
  std::vector<bool> targets(code.size(), false);
  for (uint32_t e = 0; e < usecode::kEventSlots; ++e) {
    const uint64_t slot = usecode::kFirstSlot + 4 * uint64_t{e};
    if (slot + 4 <= code.size())
      mark(targets, int64_t{bytes::load_u32(code.data() + slot)} + kCodeBase);
  }
  uint64_t at = code.size() > usecode::kClassHeader ? usecode::kClassHeader : 0;
  while (at < code.size()) {
    const auto n = length_at(code, at);
    if (!n) {
      ++at;
      continue;
    }
    const uint8_t* o = code.data() + at + 1;
    const int64_t next = static_cast<int64_t>(at + *n);
    switch (code[at]) {
      case 0x51:
      case 0x52: mark(targets, (next + static_cast<int16_t>(bytes::load_u16(o))) & 0xFFFF); break;
      case 0x75:
      case 0x76: mark(targets, next + static_cast<int16_t>(bytes::load_u16(o + 2))); break;
      case 0x11: mark(targets, int64_t{bytes::load_u16(o + 2)} + kCodeBase); break;
      default: break;
    }
    at += *n;
  }
  return targets;
}

// A push that a run may start with: where its value comes from, the value
// or local offset, and whether it pushes a dword.
struct Push {
  Source from = Source::Immediate;
  uint32_t operand = 0;
  bool wide = false;
};

std::optional<Push> push_at(ByteView code, uint64_t at) {
  const uint8_t* o = code.data() + at + 1;
  const auto extend = [](uint8_t b) {
    return uint32_t{static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b)))};
  };
  switch (code[at]) {
    case 0x0A: return Push{Source::Immediate, extend(o[0]), false};
    case 0x0B: return Push{Source::Immediate, bytes::load_u16(o), false};
    case 0x0C: return Push{Source::Immediate, bytes::load_u32(o), true};
    case 0x3F: return Push{Source::Local, o[0], false};
    case 0x40: return Push{Source::Local, o[0], true};
    default: return std::nullopt;
  }
}

Sink sink_of(uint8_t opcode, bool word_result) {
  switch (opcode) {
    case 0x00: return word_result ? Sink::PopByte : Sink::Keep;
    case 0x01: return word_result ? Sink::PopWord : Sink::Keep;
    case 0x02: return word_result ? Sink::Keep : Sink::PopDword;
    case 0x51: return word_result ? Sink::Jump : Sink::Keep;
    default: return Sink::Keep;
  }
}

constexpr uint32_t kWindow = 6;

// The instructions from `at` on, up to six, that end in the code and whose
// later ones no jump enters.
struct Window {
  std::array<uint64_t, kWindow> at{};
  std::array<uint32_t, kWindow> length{};
  uint32_t count = 0;
};

Window window_at(ByteView code, uint64_t at, const std::vector<bool>& targets) {
  Window w;
  while (w.count < kWindow && at < code.size() && (w.count == 0 || !targets[at])) {
    const auto n = length_at(code, at);
    if (!n) break;
    w.at[w.count] = at;
    w.length[w.count] = *n;
    ++w.count;
    at += *n;
  }
  return w;
}

// The instructions after the first operation that the run takes: a second
// operation on the result and the value below it, a sink that takes the
// result, and after a pop a jump.
void take_tail(ByteView code, const Window& w, OperationShape first, FusedOp& op, uint32_t& count) {
  const bool word_result = first.word_result;
  if (count < w.count) {
    const uint8_t opcode = code[w.at[count]];
    const auto then = operation_shape(opcode);
    // Of the same width throughout, so that the result keeps its width.
    if (then && then->wide == !first.word_result && then->word_result == first.word_result) {
      op.then_opcode = opcode;
      ++count;
    }
  }
  if (count < w.count) {
    op.sink = sink_of(code[w.at[count]], word_result);
    if (op.sink == Sink::Jump) op.jump = jump_target(code, w.at[count]);
    if (op.sink != Sink::Keep && op.sink != Sink::Jump) {
      op.target = static_cast<int8_t>(code[w.at[count] + 1]);
    }
    if (op.sink != Sink::Keep) ++count;
  }
  const bool popped = op.sink != Sink::Keep && op.sink != Sink::Jump;
  if (popped && count < w.count && code[w.at[count]] == 0x52) {
    op.then_jump = true;
    op.jump = jump_target(code, w.at[count]);
    ++count;
  }
}

// The sp and bp for which every check of the run's instructions passes:
// room for the pushes, the values the operations pop, and the locals whole
// in the buffer. False when there are none.
bool set_ranges(FusedOp& op, OperationShape shape, uint32_t pushes) {
  const int64_t w = shape.wide ? 4 : 2;
  const int64_t r = shape.word_result ? 2 : 4;
  const int64_t sp_min = pushes * w;
  int64_t sp_max = kStack;
  if (pushes == 1) sp_max = kStack - w;  // the operation's left value
  if (op.then_opcode != 0) sp_max = std::min(sp_max, kStack - r - (2 - int64_t{pushes}) * w);
  int64_t bp_min = 0;
  int64_t bp_max = 0xFFFF;
  const auto local = [&](int8_t offset, int64_t n) {
    bp_min = std::max<int64_t>(bp_min, -offset);
    bp_max = std::min<int64_t>(bp_max, kStack - offset - n);
  };
  if (pushes == 2 && op.left_from == Source::Local) local(static_cast<int8_t>(op.left), w);
  if (op.right_from == Source::Local) local(static_cast<int8_t>(op.right), w);
  if (op.sink == Sink::PopByte) local(op.target, 1);
  if (op.sink == Sink::PopWord || op.sink == Sink::PopDword) local(op.target, r);
  if (sp_max < sp_min || bp_max < bp_min) return false;
  op.sp_min = static_cast<uint16_t>(sp_min);
  op.sp_span = static_cast<uint16_t>(sp_max - sp_min);
  op.bp_min = static_cast<uint16_t>(bp_min);
  op.bp_span = static_cast<uint16_t>(bp_max - bp_min);
  return true;
}

// The longest run at the window's start: one or two pushes of the
// operation's width, the operation, and what `take_tail` adds.
FusedOp run_at(ByteView code, const Window& w) {
  FusedOp single;
  single.count = w.count > 0 ? 1 : 0;
  if (w.count < 2) return single;
  const auto first = push_at(code, w.at[0]);
  if (!first) return single;
  const auto second = push_at(code, w.at[1]);
  const uint32_t pushes = second ? 2 : 1;
  if (w.count <= pushes) return single;
  const auto shape = operation_shape(code[w.at[pushes]]);
  if (!shape || first->wide != shape->wide || (second && second->wide != shape->wide)) {
    return single;
  }
  FusedOp op;
  if (second) {
    op.left_from = first->from;
    op.left = first->operand;
  }
  const Push& right = second ? *second : *first;
  op.right_from = right.from;
  op.right = right.operand;
  uint32_t count = pushes + 1;
  take_tail(code, w, *shape, op, count);
  op.opcode = code[w.at[pushes]];
  if (!set_ranges(op, *shape, pushes)) return single;
  op.run = fused_run(op, pushes);
  if (op.run == nullptr) return single;
  op.count = static_cast<uint8_t>(count);
  for (uint32_t i = 0; i < count; ++i) {
    op.lengths[i] = static_cast<uint8_t>(w.length[i]);
    op.bytes = static_cast<uint8_t>(op.bytes + w.length[i]);
  }
  return op;
}

}  // namespace

DecodedCode decode(ByteView code) {
  DecodedCode out;
  out.source = code.data();
  out.at.resize(code.size());
  const std::vector<bool> targets = entry_points(code);
  for (uint64_t at = 0; at < code.size(); ++at) {
    const Window w = window_at(code, at, targets);
    out.at[at] = run_at(code, w);
    if (out.blocks.size() >= 0xFFFF) continue;
    auto block = block_at(code, at, targets);
    if (!block || block->count <= out.at[at].count) continue;
    FusedOp& entry = out.at[at];
    entry = FusedOp{};
    entry.count = block->count;
    entry.bytes = block->bytes;
    out.blocks.push_back(std::move(*block));
    entry.block = static_cast<std::uint16_t>(out.blocks.size());
  }
  return out;
}

}  // namespace exec::fast
