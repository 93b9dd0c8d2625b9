/*
 * Builds the script machine and drives its processes, one tick at a time. A tick advances the
 * fades and timers, gives each runnable process a turn through run_process, and removes finished
 * ones last. run_process lends the process's stack to the interpreter, puts it back, and acts on
 * the outcome; run_at_once takes the same path from inside a running process. The process table
 * may change during a run, so slots are found again by pid afterwards.
 */
#include "tqengine/src/usecode/vm/scheduler.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <memory>

#include "tqengine/src/usecode/fade.hpp"
#include "tqengine/src/usecode/intrinsics/table.hpp"
#include "tqengine/src/usecode/procs.hpp"
#include "tqengine/src/usecode/vm/exec.hpp"

namespace vm {

namespace {

constexpr std::size_t kMinGlobalBytes = 1024;

void step_ramp(UsecodeVm& m) {
  if (!fade::level_ramp(m.level_ramp)) return;
  // The waiter is cleared before it is finished, so a later tick cannot finish it again.
  const auto waiter = std::exchange(m.level_ramp.inverter_pid, std::nullopt);
  if (waiter) procs::finish(m, *waiter, 0);
}

void step_timers(UsecodeVm& m) {
  // Pids are gathered first, so that procs::finish does not run while the table is being walked.
  std::vector<std::uint16_t> done;
  for (Process& p : m.processes) {
    TimerBody* timer = p.timer();
    if (timer == nullptr || p.finished) continue;
    const std::uint32_t before = timer->ticks_left;
    if (before > 0) timer->ticks_left = before - 1;
    // A timer at 2 drops to 1 now and ends on the next tick; one at 1 or already at 0 ends on this
    // one.
    if (before <= 1) done.push_back(p.pid);
  }
  for (const std::uint16_t pid : done) procs::finish(m, pid, 0);
}

}  // namespace

UsecodeVm make(const UsecodeFile& archive, std::optional<ByteView> saved_globals) {
  UsecodeVm m;
  const std::uint64_t bits = usecode::global_bits(archive);
  // Bits round up to whole bytes, so 9001 bits take 1126; smaller archives still get 1024 bytes,
  // all zero.
  m.global_bytes.assign(std::max<std::uint64_t>(kMinGlobalBytes, (bits + 7) / 8), 0);
  if (saved_globals) {
    // A longer save is cut to the size of the globals; after a shorter one the rest stays 0.
    const std::size_t n = std::min(saved_globals->size(), m.global_bytes.size());
    std::copy_n(saved_globals->begin(), n, m.global_bytes.begin());
  }
  // Being set is enough, whatever the value.
  m.trace = std::getenv("UC_TRACE") != nullptr;
  m.trace_calls = std::getenv("UC_CALLS") != nullptr;
  m.run_nested = &run_at_once;
  return m;
}

void tick(UsecodeVm& m, UsecodeHost& host, const UsecodeFile& archive) {
  ++m.tick_counter;
  m.heap.event_bytes = 0;
  m.tick_work = 0;
  m.run_charged = 0;
  fade::step(m.fade);
  step_ramp(m);
  step_timers(m);
  // The size is read anew on each pass, so a process appended during a run can still get its turn
  // in this tick.
  for (std::size_t i = 0; i < m.processes.size(); ++i) {
    if (m.processes[i].runnable()) run_process(m, i, host, archive);
  }
  remove_finished(m);
}

void run_process(UsecodeVm& m, std::size_t slot, UsecodeHost& host, const UsecodeFile& archive) {
  if (slot >= m.processes.size()) return;
  Process& p = m.processes[slot];
  auto* held = std::get_if<std::unique_ptr<ProcessStack>>(&p.body);
  if (held == nullptr || !*held) return;
  // The stack leaves the slot for the run, so it stays put when the table moves its slots.
  // Meanwhile the slot holds a native body, and a nested call for it returns above.
  std::unique_ptr<ProcessStack> stack = std::move(*held);
  p.body = NativeBody{};
  // Copied because `p` may dangle once the run has changed the table.
  const std::uint16_t pid = p.pid;
  m.heap.failure.reset();

  const ExecOutcome outcome = exec::run(m, pid, *stack, host, archive);
  // Read now, because the stack is moved away before the failure message needs them.
  const std::uint16_t class_number = stack->class_number;
  const std::uint32_t ip = stack->ip;
  // Usually still at its index; a nested run may have moved it.
  Process* back =
      slot < m.processes.size() && m.processes[slot].pid == pid ? &m.processes[slot] : find(m, pid);
  // If the process is gone, its stack is freed on return.
  if (back != nullptr) back->body = std::move(stack);

  switch (outcome.kind) {
    case ExecOutcome::Kind::Yielded: break;
    case ExecOutcome::Kind::Ended: procs::finish(m, pid, outcome.value); break;
    case ExecOutcome::Kind::Failed:
      print(m, fmt::format("usecode: pid {} class {:#x} ip {:#x}: {}", pid, class_number, ip,
                           outcome.error));
      ++m.error_count;
      procs::finish(m, pid, 0);
      break;
  }
}

void run_at_once(UsecodeVm& m, std::uint16_t pid, UsecodeHost& host, const UsecodeFile& archive) {
  // At the limit nothing runs here; a runnable child is left for the tick loop.
  if (m.nesting_depth >= kMaxNesting) return;
  const auto slot = m.processes.index_of(pid);
  if (!slot || !m.processes[*slot].runnable()) return;
  // The child's heap refusals are its own; one pending in the parent stays.
  const auto parents = std::exchange(m.heap.failure, std::nullopt);
  ++m.nesting_depth;
  run_process(m, *slot, host, archive);
  --m.nesting_depth;
  m.heap.failure = parents;
}

void remove_finished(UsecodeVm& m) {
  const bool any = std::any_of(m.processes.begin(), m.processes.end(),
                               [](const Process& p) { return p.finished; });
  if (!any) return;
  // One bit for each 16-bit pid, so the test below needs no search.
  std::bitset<0x10000> awaited;
  for (const Process& p : m.processes) {
    if (p.wait_kind != 0) awaited.set(p.awaited_pid);
  }
  // A finished process stays while another still waits on its pid.
  m.processes.erase_if([&](const Process& p) { return p.finished && !awaited.test(p.pid); });
}

}  // namespace vm

namespace procs {

namespace {

constexpr std::uint16_t kDetachedType = 256;

}  // namespace

std::int32_t call_intrinsic_detached(UsecodeVm& m, UsecodeHost& host, const UsecodeFile& archive,
                                     std::uint16_t number, ByteView arguments) {
  // The intrinsic needs a pid to run under, so a process without code stands in for a caller.
  const std::uint16_t pid = insert(m, std::nullopt, NativeBody{}, 0, kDetachedType);
  auto scratch = std::make_unique<ProcessStack>();
  const std::int32_t r = intrinsics::call(m, pid, *scratch, number, arguments, archive, host);
  // A heap failure is only counted; the result is still returned.
  if (heap::take_failure(m.heap)) ++m.error_count;
  finish(m, pid, r);
  return r;
}

}  // namespace procs
