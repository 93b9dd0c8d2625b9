#include "tqengine/src/usecode/vm/fused_ops.hpp"

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/arith_rules.hpp"

namespace exec::fast {

namespace {

using Rule = std::int32_t (*)(std::int32_t, std::int32_t);

std::uint32_t bytes_of(Source from, std::uint32_t width) {
  return from == Source::LocalByte ? 1 : width;
}

// Whether a push's local lies whole in the buffer; immediates always do.
bool fits(const Regs& r, Source from, std::uint32_t operand, std::uint32_t width) {
  if (from == Source::Immediate) return true;
  const std::int64_t at = std::int64_t{r.bp} + static_cast<std::int8_t>(operand);
  return at >= 0 && at + bytes_of(from, width) <= kSize;
}

template <std::uint32_t W>
std::uint32_t load(const std::uint8_t* p) {
  if constexpr (W == 4) return bytes::load_u32(p);
  return bytes::load_u16(p);
}

template <std::uint32_t W>
void store(std::uint8_t* p, std::uint32_t v) {
  if constexpr (W == 4) {
    bytes::store_u16(p, static_cast<std::uint16_t>(v));
    bytes::store_u16(p + 2, static_cast<std::uint16_t>(v >> 16));
  } else {
    bytes::store_u16(p, static_cast<std::uint16_t>(v));
  }
}

// The value a push puts on the stack, read when the push runs.
template <std::uint32_t W>
std::uint32_t fetch(const Regs& r, Source from, std::uint32_t operand) {
  if (from == Source::Immediate) return operand;
  const std::uint8_t* at = r.stack + (std::int64_t{r.bp} + static_cast<std::int8_t>(operand));
  if (from == Source::LocalByte) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(*at)));
  }
  return load<W>(at);
}

template <std::uint32_t W>
std::int32_t as_signed(std::uint32_t v) {
  if constexpr (W == 4) return static_cast<std::int32_t>(v);
  return static_cast<std::int16_t>(v);
}

// Each check of the run's instructions is made before anything changes;
// when one fails, the first instruction runs alone, as the single path
// would run it, and the rest follow one by one.
Hot first_alone(Regs& r) { return step(r) == Hot::Miss ? Hot::Miss : Hot::First; }

template <Sink kSink>
bool sink_fits(const Regs& r, std::int8_t target) {
  if constexpr (kSink == Sink::Keep || kSink == Sink::Jump) return true;
  const std::uint32_t n = kSink == Sink::PopDword ? 4 : kSink == Sink::PopWord ? 2 : 1;
  const std::int64_t at = std::int64_t{r.bp} + target;
  return at >= 0 && at + n <= kSize;
}

// Writes the stack as the single instructions would, in their order: the
// pushes, the result over them, then the pop into the local.
template <Rule F, bool kWide, bool kWordResult, std::uint32_t kPushes, Sink kSink>
Hot fused(Regs& r, const FusedOp& f) {
  constexpr std::uint32_t W = kWide ? 4 : 2;
  constexpr std::uint32_t R = kWordResult ? 2 : 4;
  if (r.sp < kPushes * W) return first_alone(r);
  if (kPushes == 1 && r.sp > kSize - W) return first_alone(r);
  if (kPushes == 2 && !fits(r, f.left_from, f.left, W)) return first_alone(r);
  if (!fits(r, f.right_from, f.right, W) || !sink_fits<kSink>(r, f.target)) return first_alone(r);
  std::uint32_t sp = r.sp;
  std::uint32_t left = 0;
  if constexpr (kPushes == 2) {
    left = fetch<W>(r, f.left_from, f.left);
    sp -= W;
    store<W>(r.stack + sp, left);
  } else {
    left = load<W>(r.stack + sp);
  }
  const std::uint32_t right = fetch<W>(r, f.right_from, f.right);
  sp -= W;
  store<W>(r.stack + sp, right);
  const auto result = static_cast<std::uint32_t>(F(as_signed<W>(left), as_signed<W>(right)));
  sp += 2 * W - R;
  store<R>(r.stack + sp, result);
  r.ip += f.bytes;
  if constexpr (kSink == Sink::Keep) {
    r.sp = sp;
    return Hot::Next;
  }
  r.sp = sp + R;
  std::uint8_t* local = r.stack + (std::int64_t{r.bp} + f.target);
  if constexpr (kSink == Sink::PopByte) *local = static_cast<std::uint8_t>(result);
  if constexpr (kSink == Sink::PopWord || kSink == Sink::PopDword) store<R>(local, result);
  if constexpr (kSink == Sink::Jump) {
    if (static_cast<std::uint16_t>(result) == 0) r.ip = f.jump;
  }
  return Hot::Next;
}

template <Rule F, bool kWide, bool kWordResult, std::uint32_t kPushes>
FusedRun with_sink(Sink sink) {
  if constexpr (kWordResult) {
    switch (sink) {
      case Sink::Keep: return &fused<F, kWide, true, kPushes, Sink::Keep>;
      case Sink::PopByte: return &fused<F, kWide, true, kPushes, Sink::PopByte>;
      case Sink::PopWord: return &fused<F, kWide, true, kPushes, Sink::PopWord>;
      case Sink::Jump: return &fused<F, kWide, true, kPushes, Sink::Jump>;
      case Sink::PopDword: return nullptr;
    }
  } else {
    if (sink == Sink::Keep) return &fused<F, kWide, false, kPushes, Sink::Keep>;
    if (sink == Sink::PopDword) return &fused<F, kWide, false, kPushes, Sink::PopDword>;
  }
  return nullptr;
}

template <Rule F, bool kWide, bool kWordResult>
FusedRun shaped(std::uint32_t pushes, Sink sink) {
  return pushes == 2 ? with_sink<F, kWide, kWordResult, 2>(sink)
                     : with_sink<F, kWide, kWordResult, 1>(sink);
}

struct Operation {
  OperationShape shape;
  FusedRun (*pick)(std::uint32_t, Sink) = nullptr;
};

template <Rule F>
constexpr Operation word_op() {
  return {{false, true}, &shaped<F, false, true>};
}
template <Rule F, bool kWordResult>
constexpr Operation dword_op() {
  return {{true, kWordResult}, &shaped<F, true, kWordResult>};
}

// The operations of the fast path, as its single steps compute them.
std::optional<Operation> operation(std::uint8_t opcode) {
  using namespace rules;
  switch (opcode) {
    case 0x14: return word_op<add>();
    case 0x15: return dword_op<add_d, false>();
    case 0x1C: return word_op<sub>();
    case 0x1D: return dword_op<sub_d, false>();
    case 0x1E: return word_op<mul>();
    case 0x1F: return dword_op<mul_d, false>();
    case 0x20: return word_op<rules::div>();
    case 0x21: return dword_op<div_d, false>();
    case 0x22: return word_op<mod>();
    case 0x23: return dword_op<mod_d, false>();
    case 0x24: return word_op<eq>();
    case 0x25: return dword_op<eq, true>();
    case 0x28: return word_op<lt>();
    case 0x29: return dword_op<lt, true>();
    case 0x2A: return word_op<le>();
    case 0x2B: return dword_op<le, true>();
    case 0x2C: return word_op<gt>();
    case 0x2D: return dword_op<gt, true>();
    case 0x2E: return word_op<ge>();
    case 0x2F: return dword_op<ge, true>();
    case 0x32: return word_op<logical_and>();
    case 0x33: return dword_op<logical_and, false>();
    case 0x34: return word_op<logical_or>();
    case 0x35: return dword_op<logical_or, false>();
    case 0x36: return word_op<ne>();
    case 0x37: return dword_op<ne, true>();
    case 0x39: return word_op<bit_and>();
    case 0x3A: return word_op<bit_or>();
    case 0x3C: return word_op<shl>();
    case 0x3D: return word_op<shr>();
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<OperationShape> operation_shape(std::uint8_t opcode) {
  const auto op = operation(opcode);
  if (!op) return std::nullopt;
  return op->shape;
}

FusedRun fused_run(std::uint8_t opcode, std::uint32_t pushes, Sink sink) {
  const auto op = operation(opcode);
  return op ? op->pick(pushes, sink) : nullptr;
}

}  // namespace exec::fast
