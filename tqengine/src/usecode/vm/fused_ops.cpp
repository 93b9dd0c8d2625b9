/*
 * Holds the bodies that carry out a whole run of instructions in one call, and picks the body for
 * a decoded run. At decode time fused_run looks up the operand and result widths of the first
 * operation, then shaped, with_right and with_sink turn the entry's run-time fields into template
 * arguments one after another. The result is a pointer to one instance of fused, in which sources,
 * widths and sink are already settled. When the run executes, that instance checks sp and bp once
 * and then works on the stack without further checks.
 */
#include "tqengine/src/usecode/vm/fused_ops.hpp"

#include "tqengine/src/usecode/vm/arith_rules.hpp"
#include "tqengine/src/usecode/vm/words.hpp"

namespace exec::fast {

namespace {

// An operation as the single steps compute it; words arrive sign-extended.
// Inlined into each body whatever the compiler's estimate of its size: a
// call here cost a tenth of the summing loop.
[[gnu::always_inline]] inline std::int32_t apply(std::uint8_t opcode, std::int32_t l,
                                                 std::int32_t r) {
  using namespace rules;
  // Word and dword opcodes share a case where one 32-bit computation serves both, since words
  // arrive sign-extended; the arithmetic ones have a rule for each width. Every opcode that
  // operation_shape accepts needs a case here, or its result would be 0.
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

// The value a push puts on the stack, read when the push runs.
template <Source kFrom, std::uint32_t W>
std::uint32_t fetch(const std::uint8_t* stack, std::uint32_t bp, std::uint32_t operand) {
  // A local's operand is its raw offset byte, so it is made signed here: 0xFE with bp 100 reads at
  // 98.
  if constexpr (kFrom == Source::Immediate) return operand;
  return load<W>(stack + (std::int64_t{bp} + static_cast<std::int8_t>(operand)));
}

// Writes the stack as the single instructions would, in their order: the
// pushes, each result over its operands, then the pop into the local.
template <std::uint32_t W, std::uint32_t R, std::uint32_t kPushes, Source kLeft, Source kRight,
          Sink kSink, bool kThen>
RunEnd fused(const FusedOp& f, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
             std::uint32_t bp) {
  // One unsigned comparison tests both bounds. With sp_min 4, an sp of 2 wraps to 0xFFFFFFFE,
  // above any 16-bit span. This must come before the first store, because the caller takes kNotRun
  // to mean that nothing changed.
  if (sp - f.sp_min > f.sp_span || bp - f.bp_min > f.bp_span) return {ip, RunEnd::kNotRun};
  std::uint32_t left = 0;
  if constexpr (kPushes == 2) {
    // Left is stored before right is fetched, so a right local that overlaps the new slot reads
    // the pushed bytes, as it would in single steps.
    left = fetch<kLeft, W>(stack, bp, f.left);
    sp -= W;
    store<W>(stack + sp, left);
  } else {
    // With one push, the left operand is what already lay on top of the stack.
    left = load<W>(stack + sp);
  }
  const std::uint32_t right = fetch<kRight, W>(stack, bp, f.right);
  sp -= W;
  store<W>(stack + sp, right);
  auto result =
      static_cast<std::uint32_t>(apply(f.opcode, as_signed<W>(left), as_signed<W>(right)));
  // Drops both operands and leaves room for the result: two dwords compared to a word move sp up
  // by 6, two words added by 2.
  sp += 2 * W - R;
  store<R>(stack + sp, result);
  if constexpr (kThen) {
    // The value below is the left operand and the first result the right one: with 10 on the
    // stack, pushing 7 and 3 and subtracting twice gives 7 - 3 = 4, then 10 - 4 = 6.
    const std::uint32_t below = load<R>(stack + sp + R);
    result =
        static_cast<std::uint32_t>(apply(f.then_opcode, as_signed<R>(below), as_signed<R>(result)));
    sp += R;
    store<R>(stack + sp, result);
  }
  ip += f.bytes;
  if constexpr (kSink == Sink::Keep) return {ip, sp};
  std::uint8_t* local = stack + (std::int64_t{bp} + f.target);
  if constexpr (kSink == Sink::PopByte) *local = static_cast<std::uint8_t>(result);
  if constexpr (kSink == Sink::PopWord || kSink == Sink::PopDword) store<R>(local, result);
  if constexpr (kSink == Sink::Jump) {
    // Only the low word counts, as that is all the stack holds of the result.
    if (static_cast<std::uint16_t>(result) == 0) ip = f.jump;
  } else {
    // This jump is unconditional and replaces the ip that was just advanced past the run.
    if (f.then_jump) ip = f.jump;
  }
  // The sink has popped the result, so sp rises by its width; its bytes stay behind below sp.
  return {ip, sp + R};
}

template <std::uint32_t W, std::uint32_t R, std::uint32_t kPushes, Source kLeft, Source kRight>
FusedRun with_sink(Sink sink, bool then) {
  // Turns the run-time `then` into a template argument, so the body has no test for a second
  // operation.
  const auto pick = [then]<Sink kSink>() -> FusedRun {
    if (then) return &fused<W, R, kPushes, kLeft, kRight, kSink, true>;
    return &fused<W, R, kPushes, kLeft, kRight, kSink, false>;
  };
  if constexpr (R == 2) {
    switch (sink) {
      case Sink::Keep: return pick.template operator()<Sink::Keep>();
      case Sink::PopByte: return pick.template operator()<Sink::PopByte>();
      case Sink::PopWord: return pick.template operator()<Sink::PopWord>();
      case Sink::Jump: return pick.template operator()<Sink::Jump>();
      // A word result cannot fill a dword pop. The decoder takes a null body as a sign to keep the
      // single instruction.
      case Sink::PopDword: return nullptr;
    }
  } else {
    if (sink == Sink::Keep) return pick.template operator()<Sink::Keep>();
    if (sink == Sink::PopDword) return pick.template operator()<Sink::PopDword>();
  }
  return nullptr;
}

template <std::uint32_t W, std::uint32_t R, std::uint32_t kPushes, Source kLeft>
FusedRun with_right(Source right, Sink sink, bool then) {
  return right == Source::Local ? with_sink<W, R, kPushes, kLeft, Source::Local>(sink, then)
                                : with_sink<W, R, kPushes, kLeft, Source::Immediate>(sink, then);
}

template <std::uint32_t W, std::uint32_t R>
FusedRun shaped(const FusedOp& f, std::uint32_t pushes) {
  if (pushes == 1) {
    // With one push the body never reads a left source, so Immediate merely fills the parameter.
    return with_right<W, R, 1, Source::Immediate>(f.right_from, f.sink, f.then_opcode != 0);
  }
  return f.left_from == Source::Local
             ? with_right<W, R, 2, Source::Local>(f.right_from, f.sink, f.then_opcode != 0)
             : with_right<W, R, 2, Source::Immediate>(f.right_from, f.sink, f.then_opcode != 0);
}

}  // namespace

std::optional<OperationShape> operation_shape(std::uint8_t opcode) {
  // Three groups: word operands with a word result, dword operands with a dword result, and dword
  // comparisons, which leave a word. The dword logical operations 0x33 and 0x35 belong to the
  // second group.
  switch (opcode) {
    case 0x14:
    case 0x1C:
    case 0x1E:
    case 0x20:
    case 0x22:
    case 0x24:
    case 0x28:
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x32:
    case 0x34:
    case 0x36:
    case 0x39:
    case 0x3A:
    case 0x3C:
    case 0x3D: return OperationShape{false, true};
    case 0x15:
    case 0x1D:
    case 0x1F:
    case 0x21:
    case 0x23:
    case 0x33:
    case 0x35: return OperationShape{true, false};
    case 0x25:
    case 0x29:
    case 0x2B:
    case 0x2D:
    case 0x2F:
    case 0x37: return OperationShape{true, true};
    default: return std::nullopt;
  }
}

FusedRun fused_run(const FusedOp& f, std::uint32_t pushes) {
  const auto shape = operation_shape(f.opcode);
  if (!shape) return nullptr;
  if (!shape->wide) return shaped<2, 2>(f, pushes);
  // The first argument is the operand width in bytes, the second that of the result.
  return shape->word_result ? shaped<4, 2>(f, pushes) : shaped<4, 4>(f, pushes);
}

}  // namespace exec::fast
