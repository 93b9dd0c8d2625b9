#pragma once
// The process table: the machine's slots in start order, with an index from
// pid to the place of the first slot that has it, so that scripts reading
// other processes' stacks through pointers, waits, finishes and nested runs
// find a process without walking the table.
//
// A slot holds one of three bodies: a stack (a usecode process running
// class code), native (an activity of the engine or the player that
// scripts wait on, finished from outside) or a timer (finishes itself when
// its count runs out). While a usecode process runs, its stack is out of
// the slot, which then looks native to everyone else.
//
// Slots are added, removed and cleared only through the table, which keeps
// the index right; a slot's pid never changes once it is in the table, and
// its item, type and finished flag change only through the table too, which
// keeps its unfinished slots by item and type beside them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tqengine/src/usecode/live_index.hpp"
#include "tqengine/src/usecode/stack.hpp"

struct NativeBody {};
struct TimerBody {
  std::uint32_t ticks_left = 0;
};
using ProcessBody = std::variant<NativeBody, std::unique_ptr<ProcessStack>, TimerBody>;

// One slot of the process table.
struct Process {
  ProcessBody body;
  std::uint16_t wait_kind = 0;  // 0 not waiting; 1 until awaited_pid is finished
  std::uint16_t awaited_pid = 0;
  std::int32_t return_register = 0;
  std::int32_t result = 0;
  std::uint16_t pid = 0;   // 1 to 0x7FF0
  std::uint16_t item = 0;  // the item the process belongs to, 0 for none
  std::uint16_t type = 0;
  bool finished = false;     // set through ProcessTable::mark_finished
  bool copy_result = false;  // the awaited result also goes to the return register, once

  ProcessStack* stack() const;
  TimerBody* timer();
  // Has a stack, is not finished and does not wait.
  bool runnable() const;
};

class ProcessTable {
 public:
  using iterator = std::vector<Process>::iterator;
  using const_iterator = std::vector<Process>::const_iterator;

  iterator begin() { return slots_.begin(); }
  iterator end() { return slots_.end(); }
  const_iterator begin() const { return slots_.begin(); }
  const_iterator end() const { return slots_.end(); }
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  Process& operator[](std::size_t i) { return slots_[i]; }
  const Process& operator[](std::size_t i) const { return slots_[i]; }
  Process& front() { return slots_.front(); }
  const Process& front() const { return slots_.front(); }
  Process& back() { return slots_.back(); }
  const Process& back() const { return slots_.back(); }

  // The place of the first slot with the pid.
  std::optional<std::size_t> index_of(std::uint16_t pid) const;
  Process* find(std::uint16_t pid);
  const Process* find(std::uint16_t pid) const;

  // The slots not finished whose item is the item (any item when 0) and
  // whose type is the type (any type when 6).
  std::size_t count_live(std::uint16_t item, std::uint16_t type) const {
    return live_.count(item, type);
  }
  // Calls f with the pid of each of them that belongs to an item (item not
  // 0), in table order.
  template <class F>
  void for_each_live_owned(std::uint16_t item, std::uint16_t type, F&& f) const {
    live_.for_each_owned(item, type, std::forward<F>(f));
  }

  void push_back(Process p);
  void mark_finished(std::size_t i);
  void retag(std::size_t i, std::uint16_t item, std::uint16_t type);
  // Removes the slots the predicate names, keeping the order of the rest;
  // returns how many went.
  template <class Pred>
  std::size_t erase_if(Pred pred) {
    std::vector<bool> gone(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) gone[i] = pred(std::as_const(slots_[i]));
    return erase(gone);
  }
  void clear();

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  std::size_t erase(const std::vector<bool>& gone);
  void forget_all();
  void reindex();

  std::vector<Process> slots_;
  // Each slot's number in append order, beside it: the live index's key.
  std::vector<std::uint64_t> seqs_;
  std::uint64_t next_seq_ = 0;
  LiveIndex live_;
  // Place of the first slot of each pid, kNone for none; made at the first
  // push, so that a machine that never runs a script does not carry it.
  std::vector<std::uint32_t> place_;
};
