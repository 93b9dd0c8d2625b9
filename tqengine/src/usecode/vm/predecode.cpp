#include "tqengine/src/usecode/vm/predecode.hpp"

#include <optional>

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
constexpr uint32_t kCodeBase = 12;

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
    case 0x3E: return Push{Source::LocalByte, o[0], false};
    case 0x3F: return Push{Source::Local, o[0], false};
    case 0x40: return Push{Source::Local, o[0], true};
    default: return std::nullopt;
  }
}

Sink sink_of(uint8_t opcode) {
  switch (opcode) {
    case 0x00: return Sink::PopByte;
    case 0x01: return Sink::PopWord;
    case 0x02: return Sink::PopDword;
    case 0x51: return Sink::Jump;
    default: return Sink::Keep;
  }
}

// The instructions from `at` on, up to four, that end in the code and
// whose later ones no jump enters.
struct Window {
  std::array<uint64_t, 4> at{};
  std::array<uint32_t, 4> length{};
  uint32_t count = 0;
};

Window window_at(ByteView code, uint64_t at, const std::vector<bool>& targets) {
  Window w;
  while (w.count < 4 && at < code.size() && (w.count == 0 || !targets[at])) {
    const auto n = length_at(code, at);
    if (!n) break;
    w.at[w.count] = at;
    w.length[w.count] = *n;
    ++w.count;
    at += *n;
  }
  return w;
}

// The longest run at the window's start: one or two pushes of the
// operation's width, the operation, and perhaps a sink that takes its
// result.
FusedOp run_at(ByteView code, const Window& w) {
  FusedOp op;
  op.count = w.count > 0 ? 1 : 0;
  if (w.count < 2) return op;
  const auto first = push_at(code, w.at[0]);
  if (!first) return op;
  const auto second = push_at(code, w.at[1]);
  const uint32_t pushes = second ? 2 : 1;
  if (w.count <= pushes) return op;
  const uint8_t opcode = code[w.at[pushes]];
  const auto shape = operation_shape(opcode);
  if (!shape || first->wide != shape->wide || (second && second->wide != shape->wide)) return op;
  uint32_t count = pushes + 1;
  Sink sink = Sink::Keep;
  if (w.count > count) {
    sink = sink_of(code[w.at[count]]);
    if (sink != Sink::Keep && fused_run(opcode, pushes, sink) != nullptr)
      ++count;
    else
      sink = Sink::Keep;
  }
  const Push& right = second ? *second : *first;
  op.run = fused_run(opcode, pushes, sink);
  if (second) {
    op.left_from = first->from;
    op.left = first->operand;
  }
  op.right_from = right.from;
  op.right = right.operand;
  op.count = static_cast<uint8_t>(count);
  uint64_t end = w.at[0];
  for (uint32_t i = 0; i < count; ++i) {
    op.lengths[i] = static_cast<uint8_t>(w.length[i]);
    end += w.length[i];
  }
  op.bytes = static_cast<uint8_t>(end - w.at[0]);
  if (sink == Sink::PopByte || sink == Sink::PopWord || sink == Sink::PopDword) {
    op.target = static_cast<int8_t>(code[w.at[count - 1] + 1]);
  }
  if (sink == Sink::Jump) {
    op.jump =
        static_cast<uint16_t>(end + static_cast<uint16_t>(bytes::load_u16(code.data() + end - 2)));
  }
  return op;
}

}  // namespace

DecodedCode decode(ByteView code) {
  DecodedCode out;
  out.code.assign(code.begin(), code.end());
  out.at.resize(code.size());
  const std::vector<bool> targets = entry_points(code);
  for (uint64_t at = 0; at < code.size(); ++at) {
    const Window w = window_at(code, at, targets);
    out.at[at] = run_at(code, w);
  }
  return out;
}

}  // namespace exec::fast
