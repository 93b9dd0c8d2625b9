// The bodies of a block's steps, one for each operation, sources of its
// operands and commonest uses of its value, so that a step runs without a
// branch on any of them; and the block's own run around them.
#include <bit>
#include <cstring>
#include <type_traits>

#include "tqengine/src/usecode/vm/arith_rules.hpp"
#include "tqengine/src/usecode/vm/block_steps.hpp"
#include "tqengine/src/usecode/vm/words.hpp"

// Each step goes on to the next itself, so that a segment's steps run as
// jumps from one to the next with the frame left in its registers; the
// segment ends in a step that gives the value back.
#if defined(__clang__)
#define TQ_NEXT_STEP(m, v) \
  [[clang::musttail]] return (&(m) + 1)->run(*(&(m) + 1), stack, bp, top, values, (v))
#else
#define TQ_NEXT_STEP(m, v) return (&(m) + 1)->run(*(&(m) + 1), stack, bp, top, values, (v))
#endif

namespace exec::fast {

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint8_t;

uint8_t* local_at(const BlockFrame& f, uint32_t offset) {
  return f.stack + (std::int64_t{f.bp} + static_cast<int32_t>(offset));
}

template <Operand kFrom, uint32_t W>
uint32_t fetch(const BlockFrame& f, uint32_t x) {
  if constexpr (kFrom == Operand::Immediate) return x;
  if constexpr (kFrom == Operand::Local) return load<W>(local_at(f, x));
  if constexpr (kFrom == Operand::Previous) return f.previous;
  return f.values[x];
}

// What a step does with its value besides keeping it: anything the step
// says, nothing, or a pop of a word or a dword alone; picked when the step
// is whole, so that the commonest statements test nothing for it.
enum class Keep : uint8_t { Any, None, Pop2, Pop4 };

// Keeps the value, pops it into a local when the instruction after it is
// that pop, and stores what of it the stack keeps below sp.
template <Keep K = Keep::Any>
uint32_t keep(const Micro& m, const BlockFrame& f, uint32_t v) {
  f.values[m.value] = v;
  if constexpr (K == Keep::Pop4) store<4>(local_at(f, static_cast<uint32_t>(m.local)), v);
  if constexpr (K == Keep::Pop2) store<2>(local_at(f, static_cast<uint32_t>(m.local)), v);
  if constexpr (K != Keep::Any) return v;
  if (m.pop != 0) {
    uint8_t* local = local_at(f, static_cast<uint32_t>(m.local));
    if (m.pop == 4) {
      store<4>(local, v);
    } else if (m.pop == 2) {
      store<2>(local, v);
    } else {
      *local = static_cast<uint8_t>(v);
    }
  }
  if (m.slot_bytes != 0) {
    if (m.slot_bytes == 4) {
      store<4>(f.top - m.slot, v);
    } else {
      store<2>(f.top - m.slot, v);
    }
  }
  return v;
}

// Stores the bytes of a pushed local that stay below sp.
template <Operand kFrom>
void store_pushed(const BlockFrame& f, uint8_t slot, uint8_t n, uint32_t v) {
  if constexpr (kFrom == Operand::Local) {
    if (n != 0) [[unlikely]] {
      if (n == 4) {
        store<4>(f.top - slot, v);
      } else {
        store<2>(f.top - slot, v);
      }
    }
  }
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W, Operand kLeft, Operand kRight, Keep K>
uint32_t operation(const Micro& step, uint8_t* stack, uint32_t bp, uint8_t* top, uint32_t* values,
                   uint32_t previous) {
  const Micro& m = step;
  const BlockFrame f{stack, bp, top, values, previous};
  const uint32_t l = fetch<kLeft, W>(f, m.a);
  const uint32_t r = fetch<kRight, W>(f, m.b);
  store_pushed<kLeft>(f, m.a_slot, m.a_bytes, l);
  store_pushed<kRight>(f, m.b_slot, m.b_bytes, r);
  const uint32_t v = keep<K>(m, f, static_cast<uint32_t>(F(as_signed<W>(l), as_signed<W>(r))));
  TQ_NEXT_STEP(m, v);
}

// Division and remainder by an immediate power of two, as shifts and masks
// that give what the truncating division gives: a division is most of
// what a statement with one costs.
template <bool kRemainder, uint32_t W, Operand kLeft, Keep K>
uint32_t by_power_of_two(const Micro& step, uint8_t* stack, uint32_t bp, uint8_t* top,
                         uint32_t* values, uint32_t previous) {
  const Micro& m = step;
  const BlockFrame f{stack, bp, top, values, previous};
  const auto d = static_cast<int32_t>(m.b);
  const uint32_t raw = fetch<kLeft, W>(f, m.a);
  store_pushed<kLeft>(f, m.a_slot, m.a_bytes, raw);
  const int32_t l = as_signed<W>(raw);
  const int32_t below = (l >> 31) & (d - 1);  // rounds a negative quotient towards 0
  uint32_t v = 0;
  if constexpr (kRemainder) {
    v = keep<K>(m, f, static_cast<uint32_t>(((l + below) & (d - 1)) - below));
  } else {
    v = keep<K>(m, f,
                static_cast<uint32_t>((l + below) >> std::countr_zero(static_cast<uint32_t>(d))));
  }
  TQ_NEXT_STEP(m, v);
}

template <uint32_t W>
uint32_t read_local(const Micro& step, uint8_t* stack, uint32_t bp, uint8_t* top, uint32_t* values,
                    uint32_t previous) {
  const Micro& m = step;
  const BlockFrame f{stack, bp, top, values, previous};
  const uint32_t v = keep(m, f, load<W>(local_at(f, m.a)));
  TQ_NEXT_STEP(m, v);
}

template <uint32_t W, Operand kFrom>
uint32_t move(const Micro& step, uint8_t* stack, uint32_t bp, uint8_t* top, uint32_t* values,
              uint32_t previous) {
  const Micro& m = step;
  const BlockFrame f{stack, bp, top, values, previous};
  const uint32_t v = fetch<kFrom, W>(f, m.a);
  store_pushed<kFrom>(f, m.a_slot, m.a_bytes, v);
  const uint32_t kept = keep(m, f, v);
  TQ_NEXT_STEP(m, kept);
}

uint32_t finish(const Micro&, uint8_t*, uint32_t, uint8_t*, uint32_t*, uint32_t previous) {
  return previous;
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W, Keep K, Operand kLeft>
MicroRun with_right(Operand right) {
  switch (right) {
    case Operand::Immediate: return &operation<F, W, kLeft, Operand::Immediate, K>;
    case Operand::Local: return &operation<F, W, kLeft, Operand::Local, K>;
    case Operand::Value: return &operation<F, W, kLeft, Operand::Value, K>;
    case Operand::Previous: return &operation<F, W, kLeft, Operand::Previous, K>;
  }
  return nullptr;
}

template <int32_t (*F)(int32_t, int32_t), uint32_t W, Keep K>
MicroRun sourced(Operand left, Operand right) {
  switch (left) {
    case Operand::Immediate: return with_right<F, W, K, Operand::Immediate>(right);
    case Operand::Local: return with_right<F, W, K, Operand::Local>(right);
    case Operand::Value: return with_right<F, W, K, Operand::Value>(right);
    case Operand::Previous: return with_right<F, W, K, Operand::Previous>(right);
  }
  return nullptr;
}

uint32_t test_value(const Segment& s, const BlockFrame& f) {
  switch (s.test_from) {
    case Operand::Immediate: return s.test;
    case Operand::Local: return load<2>(local_at(f, s.test));
    case Operand::Value:
    case Operand::Previous: return f.values[s.test];
  }
  return 0;
}

// The image's bytes below sp, copied in fixed-size pieces that may overlap
// within it: a call to memcpy cost more than the copy.
void copy_image(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n == 8) {
    std::memcpy(to, from, 8);
  } else if (n > 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    std::memcpy(to, from, n);
  }
}

// Runs the segment; true when its conditional jump leaves the block.
bool run_segment(const Segment& s, const BlockFrame& f) {
  copy_image(f.top - s.depth, s.image.data(), s.depth);
  const Micro& m = s.micros.front();
  const uint32_t last = m.run(m, f.stack, f.bp, f.top, f.values, 0);
  if (s.end != BlockEnd::JumpIfZero) return false;
  const uint32_t test = s.test_last ? last : test_value(s, f);
  return static_cast<std::uint16_t>(test) == 0;
}

// A rotated loop: the test, then whole rounds from the body to the test
// while the budget holds one, stopping before the body.
BlockRun run_rounds(const Block& b, const BlockFrame& f, std::uint32_t ip, std::uint32_t sp,
                    std::uint32_t budget) {
  const Segment& test = b.segments.front();
  if (run_segment(test, f)) return {test.jump, sp - test.left, test.count};
  std::uint32_t done = test.count;
  const std::uint32_t count = b.count;
  while (budget - done >= count) {
    if (run_segment(b.round, f)) return {b.round.jump, sp - b.round.left, done + count};
    done += count;
  }
  return {ip + test.bytes, sp, done};
}

template <Keep K>
MicroRun operation_of(std::uint8_t opcode, Operand left, Operand right) {
  using namespace rules;
  switch (opcode) {
    case 0x14: return sourced<add, 2, K>(left, right);
    case 0x15: return sourced<add_d, 4, K>(left, right);
    case 0x1C: return sourced<sub, 2, K>(left, right);
    case 0x1D: return sourced<sub_d, 4, K>(left, right);
    case 0x1E: return sourced<mul, 2, K>(left, right);
    case 0x1F: return sourced<mul_d, 4, K>(left, right);
    case 0x20: return sourced<rules::div, 2, K>(left, right);
    case 0x21: return sourced<div_d, 4, K>(left, right);
    case 0x22: return sourced<mod, 2, K>(left, right);
    case 0x23: return sourced<mod_d, 4, K>(left, right);
    case 0x24: return sourced<eq, 2, K>(left, right);
    case 0x25: return sourced<eq, 4, K>(left, right);
    case 0x28: return sourced<lt, 2, K>(left, right);
    case 0x29: return sourced<lt, 4, K>(left, right);
    case 0x2A: return sourced<le, 2, K>(left, right);
    case 0x2B: return sourced<le, 4, K>(left, right);
    case 0x2C: return sourced<gt, 2, K>(left, right);
    case 0x2D: return sourced<gt, 4, K>(left, right);
    case 0x2E: return sourced<ge, 2, K>(left, right);
    case 0x2F: return sourced<ge, 4, K>(left, right);
    case 0x32: return sourced<logical_and, 2, K>(left, right);
    case 0x33: return sourced<logical_and, 4, K>(left, right);
    case 0x34: return sourced<logical_or, 2, K>(left, right);
    case 0x35: return sourced<logical_or, 4, K>(left, right);
    case 0x36: return sourced<ne, 2, K>(left, right);
    case 0x37: return sourced<ne, 4, K>(left, right);
    case 0x39: return sourced<bit_and, 2, K>(left, right);
    case 0x3A: return sourced<bit_or, 2, K>(left, right);
    case 0x3C: return sourced<shl, 2, K>(left, right);
    case 0x3D: return sourced<shr, 2, K>(left, right);
    default: return nullptr;
  }
}

template <Keep K>
MicroRun power_of(std::uint8_t opcode, Operand left, std::int32_t divisor) {
  if (divisor < 2 || !std::has_single_bit(static_cast<uint32_t>(divisor))) return nullptr;
  const auto pick = [left]<bool kRemainder, uint32_t W>() -> MicroRun {
    switch (left) {
      case Operand::Immediate: return &by_power_of_two<kRemainder, W, Operand::Immediate, K>;
      case Operand::Local: return &by_power_of_two<kRemainder, W, Operand::Local, K>;
      case Operand::Value: return &by_power_of_two<kRemainder, W, Operand::Value, K>;
      case Operand::Previous: return &by_power_of_two<kRemainder, W, Operand::Previous, K>;
    }
    return nullptr;
  };
  switch (opcode) {
    case 0x20: return pick.template operator()<false, 2>();
    case 0x21: return pick.template operator()<false, 4>();
    case 0x22: return pick.template operator()<true, 2>();
    case 0x23: return pick.template operator()<true, 4>();
    default: return nullptr;
  }
}

}  // namespace

MicroRun operation_micro(std::uint8_t opcode, Operand left, Operand right) {
  return operation_of<Keep::Any>(opcode, left, right);
}

MicroRun power_of_two_micro(std::uint8_t opcode, Operand left, std::int32_t divisor) {
  return power_of<Keep::Any>(opcode, left, divisor);
}

MicroRun operation_body(const Micro& m) {
  const auto pick = [&m]<Keep K>() {
    return m.by_power ? power_of<K>(m.opcode, m.left, static_cast<int32_t>(m.b))
                      : operation_of<K>(m.opcode, m.left, m.right);
  };
  if (m.slot_bytes != 0) return pick.template operator()<Keep::Any>();
  switch (m.pop) {
    case 0: return pick.template operator()<Keep::None>();
    case 2: return pick.template operator()<Keep::Pop2>();
    case 4: return pick.template operator()<Keep::Pop4>();
    default: return pick.template operator()<Keep::Any>();
  }
}

MicroRun finish_micro() { return &finish; }

MicroRun read_micro(bool wide) { return wide ? &read_local<4> : &read_local<2>; }

MicroRun move_micro(bool wide, Operand from) {
  switch (from) {
    case Operand::Immediate:
      return wide ? &move<4, Operand::Immediate> : &move<2, Operand::Immediate>;
    case Operand::Local: return wide ? &move<4, Operand::Local> : &move<2, Operand::Local>;
    case Operand::Value: return wide ? &move<4, Operand::Value> : &move<2, Operand::Value>;
    case Operand::Previous: return wide ? &move<4, Operand::Previous> : &move<2, Operand::Previous>;
  }
  return nullptr;
}

BlockRun run_block(const Block& b, std::uint8_t* stack, std::uint32_t ip, std::uint32_t sp,
                   std::uint32_t bp, std::uint32_t budget) {
  if (b.count > budget || sp < b.depth || sp > kSize || bp - b.bp_min > b.bp_span ||
      std::int64_t{sp} > std::int64_t{bp} + b.lowest_local) {
    return {ip, sp, 0};
  }
  // The values are written before they are read; clearing them would cost more than a step.
  std::uint32_t values[kBlockLimit];
  const BlockFrame f{stack, bp, stack + sp, values, 0};
  if (b.rotated) return run_rounds(b, f, ip, sp, budget);
  // Read once: the steps store through byte pointers, which the compiler
  // must take to reach the block too.
  const Segment* const first = b.segments.data();
  const Segment* const end = first + b.segments.size();
  const std::uint32_t count = b.count;
  const bool loops = b.loops;
  std::uint32_t done = 0;
  for (;;) {
    for (const Segment* s = first; s != end; ++s) {
      if (run_segment(*s, f)) return {s->jump, sp - s->left, done + s->count};
    }
    done += count;
    if (!loops || budget - done < count) break;
  }
  const Segment& last = b.segments.back();
  return {last.end == BlockEnd::Jump ? last.jump : ip + b.bytes, sp - last.left, done};
}

}  // namespace exec::fast
