/*
 * Gives processes their pids and slots, links waiters to the processes they await, and ends them.
 * A script event goes from start_event through event_class to start, which lays out a stack and
 * appends the slot. Waiting is a mark on the waiter's own slot that names the awaited pid, so
 * finish records a value and wake scans the table for those marks. A finished slot keeps its
 * result for a waiter that comes late. The table, the pid counter, the queues and the heap all
 * belong to the UsecodeVm passed in.
 */
#include "tqengine/src/usecode/procs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <set>

#include "tqengine/src/usecode/host.hpp"

namespace procs {

namespace {

constexpr std::uint16_t kPathType = 516;
constexpr std::uint32_t kFamilyClassBase = 1151;
constexpr std::uint16_t kNpcClassBit = 0x400;

// Counts the refusal; the line is printed only when the count reaches a
// power of two, so a script that starts processes in a loop cannot flood
// the error stream.
bool refuse_at_limit(UsecodeVm& m) {
  if (m.processes.size() < kMaxProcesses) return false;
  ++m.error_count;
  if (std::has_single_bit(m.error_count)) {
    vm::print(m,
              fmt::format("usecode: {} processes running; refusing to start more", kMaxProcesses));
  }
  return true;
}

// Searches upward from next_pid for a pid without a slot and remembers the one after it. With
// next_pid at 0x7FF0 and that pid free, it returns 0x7FF0 and leaves 1 for the next call. The loop
// has no exit for a full range: it ends because callers pass refuse_at_limit first, so fewer than
// 1024 slots stand against 32752 pids.
std::uint16_t allocate_pid(UsecodeVm& m) {
  std::uint16_t b = m.next_pid;
  if (b == 0 || b > kLastPid) b = 1;
  for (;;) {
    const std::uint16_t c = b < kLastPid ? static_cast<std::uint16_t>(b + 1) : 1;
    if (vm::find(m, b) == nullptr) {
      m.next_pid = c;
      return b;
    }
    b = c;
  }
}

void append(UsecodeVm& m, std::uint16_t pid, ProcessBody body, std::uint16_t item,
            std::uint16_t type) {
  Process p;
  p.body = std::move(body);
  p.pid = pid;
  p.item = item;
  p.type = type;
  m.processes.push_back(std::move(p));
}

// The start stack: the this-bytes at the top, the arguments
// below them, the pointer to the this-bytes, then the start frame.
bool build_start_stack(ProcessStack& s, std::uint16_t pid, std::uint16_t class_number,
                       std::uint32_t ip, ByteView this_bytes, ByteView args) {
  if (this_bytes.size() > ProcessStack::kSize) return false;
  // t is the offset of the this-bytes. With K for kSize, two this-bytes and four argument bytes: t
  // is K-2, the arguments start at K-6, the pointer at K-10 and the frame at K-16, where enter
  // leaves both sp and bp. The pointer is then at bp+6 and the arguments at bp+10.
  const auto t = static_cast<std::uint32_t>(ProcessStack::kSize - this_bytes.size());
  std::copy(this_bytes.begin(), this_bytes.end(), s.buffer.begin() + t);
  // Must come before the subtraction, which is unsigned and would wrap when the arguments are
  // larger than the room below the this-bytes.
  if (args.size() > t) return false;
  s.sp = t - static_cast<std::uint32_t>(args.size());
  std::copy(args.begin(), args.end(), s.buffer.begin() + s.sp);
  if (!this_bytes.empty()) {
    if (s.sp <= 3) return false;
    // The pointer carries the pid in its high word and the offset in its low word, so it names the
    // stack as well as the place in it.
    if (!stack::push_dword(s, (std::uint32_t{pid} << 16) | t)) return false;
  }
  return stack::enter(s, class_number, ip).ok();
}

// Events and requests queued for the old state of things never reach the
// player or the game. The playing sounds go with them: every clearing
// empties that list, so no sound outlives the processes that started it.
void drop_queues(UsecodeVm& m) {
  m.events.clear();
  m.requests.clear();
  m.playing_sounds.clear();
}

}  // namespace

std::uint16_t insert(UsecodeVm& m, std::optional<std::uint16_t> pid, ProcessBody body,
                     std::uint16_t item, std::uint16_t type) {
  if (refuse_at_limit(m)) return 0;
  // A given pid is used as it stands and does not move next_pid; allocate_pid steps over it while
  // its slot exists.
  const std::uint16_t p = pid ? *pid : allocate_pid(m);
  append(m, p, std::move(body), item, type);
  return p;
}

std::uint16_t start(UsecodeVm& m, std::uint16_t class_number, std::uint32_t ip, ByteView this_bytes,
                    ByteView args) {
  if (refuse_at_limit(m)) return 0;
  const std::uint16_t pid = allocate_pid(m);
  auto s = std::make_unique<ProcessStack>();
  // The stack is complete before a slot is appended, so a failed start leaves no half-made
  // process. Its pid is passed over, as next_pid has already moved on.
  if (!build_start_stack(*s, pid, class_number, ip, this_bytes, args)) {
    ++m.error_count;
    return 0;
  }
  // The owning item is the first word of the this-bytes; with fewer than two bytes the process
  // belongs to item 0.
  const std::uint16_t item = this_bytes.size() >= 2 ? bytes::load_u16(this_bytes.data()) : 0;
  append(m, pid, std::move(s), item, 0);
  return pid;
}

std::uint32_t event_class(const UsecodeFile& file, std::uint16_t item, const StoredItem& record,
                          std::uint64_t type_flags, std::uint32_t event) {
  if (type_family(type_flags) == kClassFamily)
    return std::uint32_t{record.quality} + kFamilyClassBase;
  // Item 5 gives 5 | 0x400 = 1029. When class 1029 lacks this event, the NPC falls back to the
  // class of its shape, so the choice is made anew for each event.
  const std::uint32_t npc_class = item | kNpcClassBit;
  if (item >= 1 && item <= 255 && usecode::event_offset(file, npc_class, event)) return npc_class;
  return record.shape;
}

std::optional<std::uint16_t> start_event(UsecodeVm& m, const UsecodeFile& file, UsecodeHost& host,
                                         std::uint16_t item, std::uint32_t event) {
  const auto record = host.item_record(item);
  if (!record) return std::nullopt;
  const std::uint32_t klass =
      event_class(file, item, *record, host.type_flags(record->shape), event);
  // Stacks hold 16-bit class numbers; no archive reaches past them.
  if (klass > 0xFFFF) return std::nullopt;
  const auto offset = usecode::event_offset(file, klass, event);
  if (!offset) return std::nullopt;
  // Low byte first, the order in which start reads the item number back.
  const std::uint8_t this_bytes[2] = {static_cast<std::uint8_t>(item),
                                      static_cast<std::uint8_t>(item >> 8)};
  const std::uint16_t pid = start(m, static_cast<std::uint16_t>(klass), *offset, this_bytes, {});
  if (pid == 0) return std::nullopt;
  return pid;
}

void finish(UsecodeVm& m, std::uint16_t pid, std::int32_t value) {
  // The result is stored in the slot as well as handed to the waiters, because wait_on takes it
  // from there when a process asks after the end.
  if (const auto i = m.processes.index_of(pid)) {
    m.processes.mark_finished(*i);
    m.processes[*i].result = value;
  }
  wake(m, pid, value);
}

void wake(UsecodeVm& m, std::uint16_t pid, std::int32_t value) {
  for (Process& p : m.processes) {
    if (p.wait_kind != kWaitForPid || p.awaited_pid != pid) continue;
    p.wait_kind = 0;
    p.result = value;
    // The request for a copy serves one wake only. It is cleared here, and wait_on sets it afresh
    // for the next wait.
    if (p.copy_result) {
      p.return_register = value;
      p.copy_result = false;
    }
  }
}

std::uint16_t finish_with_string(UsecodeVm& m, std::uint16_t pid, std::span<const Bytes> texts,
                                 std::size_t index) {
  Bytes text = index < texts.size() ? texts[index] : Bytes{};
  // The string is made before the finish because its id is the value that the waiters wake with.
  const std::uint16_t id = heap::new_string(m.heap, std::move(text));
  // No script asked for this string: a refusal is only counted.
  if (heap::take_failure(m.heap)) ++m.error_count;
  finish(m, pid, id);
  return id;
}

std::uint16_t finish_with_empty_string(UsecodeVm& m, std::uint16_t pid) {
  return finish_with_string(m, pid, {}, 0);
}

bool wait_on(UsecodeVm& m, std::uint16_t waiter, std::uint16_t awaited, bool copy_result) {
  if (awaited == 0 || awaited == waiter) return false;
  const Process* target = vm::find(m, awaited);
  Process* self = vm::find(m, waiter);
  if (target == nullptr || self == nullptr) return false;
  if (target->finished) {
    self->result = target->result;
    if (copy_result) self->return_register = target->result;
    return false;
  }
  // Reached only with an unfinished target that has a slot, so a later finish of that pid finds
  // this mark and clears it through wake.
  self->wait_kind = kWaitForPid;
  self->awaited_pid = awaited;
  self->copy_result = copy_result;
  return true;
}

std::optional<std::int32_t> result_of(const UsecodeVm& m, std::uint16_t pid) {
  const Process* p = vm::find(m, pid);
  if (p == nullptr || p->finished || p->wait_kind != 0) return std::nullopt;
  return p->result;
}

void terminate_matching(UsecodeVm& m, std::uint16_t item, std::uint16_t type, std::uint16_t spare) {
  // The pids are gathered first and finished later, so the walk over the live processes is over
  // before any slot changes.
  std::vector<std::uint16_t> first;
  m.processes.for_each_live_owned(item, type, [&](std::uint16_t pid) {
    if (pid != spare) first.push_back(pid);
  });
  if (first.empty()) return;
  // The awaited path processes are noted while the wait marks are intact, since each finish below
  // may wake a process and clear its mark. If process 12 matches and waits on path process 13, 12
  // ends first and then 13.
  std::vector<std::uint16_t> paths;
  for (const std::uint16_t pid : first) {
    const Process* p = vm::find(m, pid);
    if (p == nullptr || p->wait_kind != kWaitForPid) continue;
    const Process* awaited = vm::find(m, p->awaited_pid);
    if (awaited != nullptr && awaited->type == kPathType && !awaited->finished) {
      paths.push_back(awaited->pid);
    }
  }
  for (const std::uint16_t pid : first) finish(m, pid, 0);
  for (const std::uint16_t pid : paths) finish(m, pid, 0);
}

void clear_for_map_change(UsecodeVm& m, std::optional<std::uint16_t> keep) {
  std::set<std::uint16_t> kept;
  if (keep) {
    kept.insert(*keep);
    const Process* p = vm::find(m, *keep);
    // Only one link is followed: what the awaited process itself waits on is not kept on that
    // account.
    if (p != nullptr && p->wait_kind == kWaitForPid) kept.insert(p->awaited_pid);
  }
  m.processes.erase_if([&](const Process& p) {
    if (kept.count(p.pid) != 0) return false;
    return std::holds_alternative<NativeBody>(p.body) || p.item >= 2;
  });
  // Survivors whose awaited process was just dropped would otherwise wait for good. If process 7
  // of item 1 waits on process 9 of item 40, 9 goes and 7 wakes with 0. A pid listed twice does no
  // harm, as the second wake finds no waiter.
  std::vector<std::uint16_t> orphaned;
  for (const Process& p : m.processes) {
    if (p.wait_kind == kWaitForPid && vm::find(m, p.awaited_pid) == nullptr) {
      orphaned.push_back(p.awaited_pid);
    }
  }
  for (const std::uint16_t pid : orphaned) wake(m, pid, 0);
  drop_queues(m);
  // Asked after the dropping, so only survivors count. While one of them has a stack, the heap
  // stays, since that stack may hold ids of heap strings.
  const bool any_stack = std::any_of(m.processes.begin(), m.processes.end(),
                                     [](const Process& p) { return p.stack() != nullptr; });
  if (!any_stack) {
    m.avatar_in_stasis = false;
    heap::clear(m.heap);
  }
}

void clear_all(UsecodeVm& m) {
  // Nobody needs waking, as the waiters go too. next_pid is left alone, so numbering goes on from
  // where it was.
  m.processes.clear();
  drop_queues(m);
  heap::clear(m.heap);
  m.avatar_in_stasis = false;
}

}  // namespace procs
