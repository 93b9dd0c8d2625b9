#include "tqengine/src/usecode/vm/fused_ops.hpp"

#include "tqdata/src/bytes.hpp"
#include "tqengine/src/usecode/vm/arith_rules.hpp"

namespace exec::fast {

namespace {

using Rule = std::int32_t (*)(std::int32_t, std::int32_t);

// The operation of a second one, as the single steps compute it; words
// arrive sign-extended.
std::int32_t apply(std::uint8_t opcode, std::int32_t l, std::int32_t r) {
  using namespace rules;
  switch (opcode) {
    case 0x14: return add(l, r);
    case 0x15: return add_d(l, r);
    case 0x1C: return sub(l, r);
    case 0x1D: return sub_d(l, r);
    case 0x1E: return mul(l, r);
    case 0x1F: return mul_d(l, r);
    case 0x20: return rules::div(l, r);
    case 0x21: return div_d(l, r);
    case 0x22: return mod(l, r);
    case 0x23: return mod_d(l, r);
    case 0x24:
    case 0x25: return eq(l, r);
    case 0x28:
    case 0x29: return lt(l, r);
    case 0x2A:
    case 0x2B: return le(l, r);
    case 0x2C:
    case 0x2D: return gt(l, r);
    case 0x2E:
    case 0x2F: return ge(l, r);
    case 0x32:
    case 0x33: return logical_and(l, r);
    case 0x34:
    case 0x35: return logical_or(l, r);
    case 0x36:
    case 0x37: return ne(l, r);
    case 0x39: return bit_and(l, r);
    case 0x3A: return bit_or(l, r);
    case 0x3C: return shl(l, r);
    case 0x3D: return shr(l, r);
    default: return 0;
  }
}

std::uint32_t load(const std::uint8_t* p, std::uint32_t width) {
  return width == 4 ? bytes::load_u32(p) : bytes::load_u16(p);
}

void store(std::uint8_t* p, std::uint32_t v, std::uint32_t width) {
  bytes::store_u16(p, static_cast<std::uint16_t>(v));
  if (width == 4) bytes::store_u16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::int32_t as_signed(std::uint32_t v, std::uint32_t width) {
  return width == 4 ? static_cast<std::int32_t>(v) : static_cast<std::int16_t>(v);
}

// Whether n bytes at bp + offset lie whole in the buffer.
bool local_fits(std::uint32_t bp, std::int8_t offset, std::uint32_t n) {
  const std::int64_t at = std::int64_t{bp} + offset;
  return at >= 0 && at + n <= kSize;
}

bool source_fits(std::uint32_t bp, Source from, std::uint32_t operand, std::uint32_t width) {
  if (from == Source::Immediate) return true;
  return local_fits(bp, static_cast<std::int8_t>(operand), from == Source::LocalByte ? 1 : width);
}

// The value a push puts on the stack, read when the push runs.
std::uint32_t fetch(const std::uint8_t* stack, std::uint32_t bp, Source from, std::uint32_t operand,
                    std::uint32_t width) {
  if (from == Source::Immediate) return operand;
  const std::uint8_t* at = stack + (std::int64_t{bp} + static_cast<std::int8_t>(operand));
  if (from == Source::LocalByte) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(*at)));
  }
  return load(at, width);
}

constexpr std::uint32_t sink_bytes(Sink sink) {
  switch (sink) {
    case Sink::PopByte: return 1;
    case Sink::PopWord: return 2;
    case Sink::PopDword: return 4;
    default: return 0;
  }
}

// The checks of every instruction of the run, in terms of sp and bp before it.
template <std::uint32_t W, std::uint32_t R, std::uint32_t kPushes, Sink kSink>
bool fits(const FusedOp& f, std::uint32_t sp, std::uint32_t bp) {
  if (sp < kPushes * W) return false;
  if (kPushes == 1 && sp > kSize - W) return false;
  if (kPushes == 2 && !source_fits(bp, f.left_from, f.left, W)) return false;
  if (!source_fits(bp, f.right_from, f.right, W)) return false;
  // The second operation pops the first's result and the value below it.
  const std::uint32_t result_at = sp - kPushes * W + 2 * W - R;
  if (f.then_opcode != 0 && result_at + 2 * R > kSize) return false;
  constexpr std::uint32_t n = sink_bytes(kSink);
  return n == 0 || local_fits(bp, f.target, n);
}

// Writes the stack as the single instructions would, in their order: the
// pushes, each result over its operands, then the pop into the local.
template <Rule F, std::uint32_t W, std::uint32_t R, std::uint32_t kPushes, Sink kSink>
RunEnd fused(const FusedOp& f, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
             std::uint32_t bp) {
  if (!fits<W, R, kPushes, kSink>(f, sp, bp)) return {ip, RunEnd::kNotRun};
  std::uint32_t left = 0;
  if constexpr (kPushes == 2) {
    left = fetch(stack, bp, f.left_from, f.left, W);
    sp -= W;
    store(stack + sp, left, W);
  } else {
    left = load(stack + sp, W);
  }
  const std::uint32_t right = fetch(stack, bp, f.right_from, f.right, W);
  sp -= W;
  store(stack + sp, right, W);
  auto result = static_cast<std::uint32_t>(F(as_signed(left, W), as_signed(right, W)));
  sp += 2 * W - R;
  store(stack + sp, result, R);
  std::uint32_t width = R;
  if (f.then_opcode != 0) [[unlikely]] {
    const std::uint32_t below = load(stack + sp + R, R);
    result =
        static_cast<std::uint32_t>(apply(f.then_opcode, as_signed(below, R), as_signed(result, R)));
    width = f.then_word_result ? 2 : 4;
    sp += 2 * R - width;
    store(stack + sp, result, width);
  }
  ip += f.bytes;
  if constexpr (kSink == Sink::Keep) return {ip, sp};
  std::uint8_t* local = stack + (std::int64_t{bp} + f.target);
  if constexpr (kSink == Sink::PopByte) *local = static_cast<std::uint8_t>(result);
  if constexpr (kSink == Sink::PopWord || kSink == Sink::PopDword) store(local, result, width);
  if constexpr (kSink == Sink::Jump) {
    if (static_cast<std::uint16_t>(result) == 0) ip = f.jump;
  } else {
    if (f.then_jump) ip = f.jump;
  }
  return {ip, sp + width};
}

template <Rule F, std::uint32_t W, std::uint32_t R, std::uint32_t kPushes>
FusedRun with_sink(Sink sink) {
  switch (sink) {
    case Sink::Keep: return &fused<F, W, R, kPushes, Sink::Keep>;
    case Sink::PopByte: return &fused<F, W, R, kPushes, Sink::PopByte>;
    case Sink::PopWord: return &fused<F, W, R, kPushes, Sink::PopWord>;
    case Sink::PopDword: return &fused<F, W, R, kPushes, Sink::PopDword>;
    case Sink::Jump: return &fused<F, W, R, kPushes, Sink::Jump>;
  }
  return nullptr;
}

template <Rule F, std::uint32_t W, std::uint32_t R>
FusedRun shaped(std::uint32_t pushes, Sink sink) {
  return pushes == 2 ? with_sink<F, W, R, 2>(sink) : with_sink<F, W, R, 1>(sink);
}

struct Operation {
  OperationShape shape;
  FusedRun (*pick)(std::uint32_t, Sink) = nullptr;
};

template <Rule F>
constexpr Operation word_op() {
  return {{false, true}, &shaped<F, 2, 2>};
}
template <Rule F, bool kWordResult>
constexpr Operation dword_op() {
  return {{true, kWordResult}, &shaped < F, 4, kWordResult ? 2 : 4 > };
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
