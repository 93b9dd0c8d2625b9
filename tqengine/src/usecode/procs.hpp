#pragma once
// Operations on the process table: starting usecode processes and events,
// inserting native and timer processes, finishing and waking, waiting, and
// the clearing done at a map change or when all scripts stop.
//
// Pids run 1, 2, ... 0x7FF0, then 1 again, skipping pids still in the
// table. At 1024 slots nothing more starts: the caller gets pid 0, the
// error count grows, and the refusal is printed when the count reaches a
// power of two.

#include <cstdint>
#include <optional>
#include <span>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/map.hpp"
#include "tqdata/src/usecode.hpp"
#include "tqengine/src/usecode/vm.hpp"

namespace procs {

inline constexpr std::size_t kMaxProcesses = 1024;
inline constexpr std::uint16_t kLastPid = 0x7FF0;
// In queries by type, type 6 matches every type.
inline constexpr std::uint16_t kAnyType = 6;
inline constexpr std::uint16_t kWaitForPid = 1;

// Appends a slot with the body; the pid is allocated when none is given.
// 0 when the table is full (the body is dropped).
std::uint16_t insert(UsecodeVm& m, std::optional<std::uint16_t> pid, ProcessBody body,
                     std::uint16_t item, std::uint16_t type);
// A usecode process of the class entered at ip, with the this-bytes at the
// top of a fresh stack, the arguments below them and a pointer to the
// this-bytes below those. 0 when refused: at the limit, or (counted as an
// error, silently) when the stack cannot hold the start.
std::uint16_t start(UsecodeVm& m, std::uint16_t class_number, std::uint32_t ip, ByteView this_bytes,
                    ByteView args);

// The class whose code an event of the item runs: a family-4 shape runs
// class quality + 1151; an NPC (1 to 255) runs class number | 0x400 when
// that class has the event; every other item its shape's class.
std::uint32_t event_class(const UsecodeFile& file, std::uint16_t item, const StoredItem& record,
                          std::uint64_t type_flags, std::uint32_t event);
// Starts the event on the item; none when the item is unknown, its class
// has no code for the event, or no process can start.
std::optional<std::uint16_t> start_event(UsecodeVm& m, const UsecodeFile& file, UsecodeHost& host,
                                         std::uint16_t item, std::uint32_t event);

// The first slot with the pid ends with the value, and every process that
// waits on the pid wakes with it. A pid that no slot has only wakes.
void finish(UsecodeVm& m, std::uint16_t pid, std::int32_t value);
// Wakes the waiters of the pid: they stop waiting and take the value as
// their result (and into the return register when they asked for a copy).
void wake(UsecodeVm& m, std::uint16_t pid, std::int32_t value);
// Answers with a new heap string of texts[index] (empty past the end);
// returns its id.
std::uint16_t finish_with_string(UsecodeVm& m, std::uint16_t pid, std::span<const Bytes> texts,
                                 std::size_t index);
std::uint16_t finish_with_empty_string(UsecodeVm& m, std::uint16_t pid);

// Makes the waiter wait until the awaited pid is finished. Never waits on
// pid 0 (a refused start) or on a pid that no slot has: those would never
// be finished, so the waiter goes on and the caller gives its default
// answer. An awaited process already finished hands over its result at
// once. True when the waiter now waits.
bool wait_on(UsecodeVm& m, std::uint16_t waiter, std::uint16_t awaited, bool copy_result);

// The result field of the first slot with the pid that has not ended and
// does not wait: the value a woken waiter was woken with (or what its
// script stored since). None for a pid that is finished, waiting or unknown.
std::optional<std::int32_t> result_of(const UsecodeVm& m, std::uint16_t pid);

// Finishes with 0 every live process of the item (any item when 0, never
// item 0 itself) and type (kAnyType for all) except the spared pid, then
// the unfinished path processes (type 516) those were waiting on.
void terminate_matching(UsecodeVm& m, std::uint16_t item, std::uint16_t type, std::uint16_t spare);
// Drops native processes and those of items 2 and up, except the kept pid
// and what it waits on; wakes with 0 what waited on a dropped pid. When no
// usecode process is left, the heap goes too; the loop scripts stay. The
// queued events and requests and the playing sounds are dropped.
void clear_for_map_change(UsecodeVm& m, std::optional<std::uint16_t> keep);
// Drops every process, the heap's objects, the queued events and requests,
// and the playing sounds; the loop scripts stay under their list ids.
void clear_all(UsecodeVm& m);

}  // namespace procs
