#include "tqengine/src/usecode/vm/exec.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "tqengine/src/usecode/vm/exec_arith.hpp"
#include "tqengine/src/usecode/vm/exec_control.hpp"
#include "tqengine/src/usecode/vm/exec_fast.hpp"
#include "tqengine/src/usecode/vm/exec_heap.hpp"
#include "tqengine/src/usecode/vm/exec_loops.hpp"
#include "tqengine/src/usecode/vm/exec_memory.hpp"
#include "tqengine/src/usecode/vm/exec_ops.hpp"
#include "tqengine/src/usecode/vm/exec_values.hpp"
#include "tqengine/src/usecode/vm/predecode.hpp"

namespace exec {

namespace {

// Opcodes with an operand length that this machine does not execute.
Step unhandled(Exec& x) { return x.fail(fmt::format("unhandled opcode {:#04x}", x.ops[-1])); }

using OpTable = std::array<OpFunction, 256>;

// Operand lengths from the archive reader's own table, so the loop need not
// call it for each instruction. Only the text push's length depends on its
// operands.
constexpr std::uint8_t kNoLength = 0xFF;
constexpr std::uint8_t kTextPush = 0x0D;

using LengthTable = std::array<std::uint8_t, 256>;

LengthTable make_lengths() {
  LengthTable lengths{};
  for (std::uint32_t op = 0; op < 256; ++op) {
    const std::uint8_t code[] = {static_cast<std::uint8_t>(op), 0, 0};
    const auto n = usecode::op_size(code, 0);
    lengths[op] = n && op != kTextPush ? static_cast<std::uint8_t>(*n) : kNoLength;
  }
  return lengths;
}

const LengthTable& length_table() {
  static const LengthTable lengths = make_lengths();
  return lengths;
}

std::optional<std::uint32_t> operand_length(const LengthTable& lengths, ByteView code,
                                            std::uint32_t at) {
  const std::uint8_t n = lengths[code[at]];
  if (n != kNoLength) return n;
  return usecode::op_size(code, at);
}

OpTable make_table() {
  OpTable table;
  table.fill(unhandled);
  for (const auto group :
       {value_ops(), arith_ops(), control_ops(), heap_ops(), memory_ops(), loop_ops()}) {
    for (const OpEntry& e : group) table[e.opcode] = e.run;
  }
  return table;
}

const OpTable& op_table() {
  static const OpTable table = make_table();
  return table;
}

void trace(Exec& x, std::uint8_t opcode, std::uint32_t at, std::uint32_t length, std::uint32_t sp) {
  const ByteView operands(x.ops, length);
  vm::print(x.vm, fmt::format("[{}] {:#x}:{:04x} op {:02x} [{:02x}] sp {:04x}", x.pid,
                              x.s.class_number, at, opcode, fmt::join(operands, ", "), sp));
}

ExecOutcome failed(std::string error) { return {ExecOutcome::Kind::Failed, 0, std::move(error)}; }

// The machine keeps the decoded entries of each class it ran, made again
// when the class's bytes are not where they were. Bytes do not change where
// they lie: the archive is read once and then only handed out const, and a
// game builds its machine together with its archive and drops both
// together. Comparing the bytes themselves cost a pass over the class on
// every turn of every process.
const fast::DecodedCode* decoded_for(UsecodeVm& machine, std::uint16_t class_number,
                                     ByteView code) {
  auto& kept = machine.decoded_code[class_number];
  if (!kept || kept->source != code.data() || kept->at.size() != code.size()) {
    kept = std::make_shared<const fast::DecodedCode>(fast::decode(code));
  }
  return kept.get();
}

// The class's code, looked up again only when a call or return changed the
// class, with its decoded entries when the machine fuses runs.
struct CodeCache {
  std::uint32_t class_number = 0x10000;  // no class has this number
  std::optional<ByteView> code;
  // A nested run uses the same archive, so it never makes these again.
  const fast::DecodedCode* decoded = nullptr;

  const std::optional<ByteView>& of(UsecodeVm& machine, const UsecodeFile& archive,
                                    std::uint16_t wanted) {
    if (wanted != class_number) {
      class_number = wanted;
      code = usecode::class_bytes(archive, wanted);
      decoded = nullptr;
      if (code && machine.fuse && !machine.trace) decoded = decoded_for(machine, wanted, *code);
    }
    return code;
  }
};

// What one run may still do: its budget less its instructions and charges,
// and no more than this tick has left. The run's instructions join the
// tick's work when it returns; a nested run keeps its charges apart from
// those of the run it sits in, which get theirs back after it.
class RunMeter {
 public:
  // The heap work pending when a nested run starts or ends belongs to the
  // run it was done in.
  explicit RunMeter(UsecodeVm& m) : m_(m) {
    vm::charge_heap_work(m);
    outer_ = std::exchange(m.run_charged, 0);
  }
  RunMeter(const RunMeter&) = delete;
  RunMeter& operator=(const RunMeter&) = delete;
  ~RunMeter() {
    vm::charge_heap_work(m_);
    m_.tick_work += executed;
    m_.run_charged = outer_;
  }

  std::uint32_t left() const {
    const std::uint64_t run = std::uint64_t{executed} + m_.run_charged;
    const std::uint64_t tick = m_.tick_work + executed;
    const std::uint64_t limit = m_.tick_work_limit;
    if (run >= kBudget || tick >= limit) return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kBudget - run, limit - tick));
  }

  std::uint32_t executed = 0;

 private:
  UsecodeVm& m_;
  std::uint64_t outer_ = 0;
};

}  // namespace

ExecOutcome run(UsecodeVm& machine, std::uint16_t pid, ProcessStack& stack, UsecodeHost& host,
                const UsecodeFile& archive) {
  const OpTable& ops = op_table();
  const LengthTable& lengths = length_table();
  Exec x{machine, host, archive, stack, pid};
  CodeCache cache;
  RunMeter meter(machine);
  while (meter.left() > 0) {
    const auto& code = cache.of(machine, archive, stack.class_number);
    if (!code) return failed(fmt::format("no class {:#x}", stack.class_number));
    // A trace shows every instruction, so it takes the table for all of them.
    if (!machine.trace) {
      const std::uint32_t budget = meter.left();
      meter.executed += cache.decoded != nullptr ? fast::run(stack, *code, *cache.decoded, budget)
                                                 : fast::run(stack, *code, budget);
      if (meter.left() == 0) break;
      if (stack.class_number != cache.class_number) continue;
    }
    const std::uint32_t at = stack.ip;
    if (at >= code->size()) return failed("ip out of range");
    const std::uint8_t opcode = (*code)[at];
    const auto length = operand_length(lengths, *code, at);
    if (!length) return failed(fmt::format("bad opcode {:#04x}", opcode));
    if (std::uint64_t{at} + 1 + *length > code->size()) return failed("truncated instruction");
    x.ops = code->data() + at + 1;
    stack.ip = at + 1 + *length;
    if (machine.trace) trace(x, opcode, at, *length, stack.sp);
    Step step = ops[opcode](x);
    vm::charge_heap_work(machine);
    // An allocation the heap refused fails the process that asked for it.
    if (machine.heap.failure) [[unlikely]] {
      const HeapError refused = *heap::take_failure(machine.heap);
      if (step != Step::Fail) step = x.fail(std::string(heap::message(refused)));
    }
    ++meter.executed;
    switch (step) {
      case Step::Next: break;
      case Step::Yield: return {};
      case Step::End: return {ExecOutcome::Kind::Ended, x.end_value, {}};
      case Step::Fail: return failed(std::move(x.error));
    }
  }
  return {};
}

}  // namespace exec
