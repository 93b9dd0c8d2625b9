#pragma once
// The script heap: strings and lists that scripts hold by 16-bit ids, in two
// separate id spaces (string 5 and list 5 are unrelated). An object lives
// until an operation frees it or the heap is cleared.
//
// A string list is a plain list whose elements hold string ids in their
// first two bytes; the list does not know it, so the operations take a
// `strings` flag from their caller. A missing string reads as empty and a
// missing list as a list without elements.
//
// The second operand of the combining operations is consumed: scripts pass
// copies. A join makes no string or list longer than kMaxObjectBytes or
// than the longer of the two it joins (a search's list, which holds every
// item found, may start past the cap), and all objects together hold at
// most `budget` bytes, so a script cannot hold gigabytes across its 65,535
// ids; the operation that would pass either fails and changes nothing.
//
// A refused allocation (no free id, or over the budget) answers id 0 and
// leaves its error in `failure`; the machine fails the process whose
// instruction caused it, as a script error.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tqdata/src/bytes.hpp"
#include "tqdata/src/result.hpp"
#include "tqengine/src/usecode/id_map.hpp"

struct HeapList {
  Bytes bytes;                     // the elements one after the other
  std::uint32_t element_size = 0;  // 0 counts as 1 when counting elements

  bool operator==(const HeapList&) const = default;
};

// What a heap operation refused; `heap::message` gives its text. The
// machine's other bounded lists that an intrinsic fills (the queues for the
// player and the game, the playing sounds) refuse through the same slot, so
// that every refusal fails its process alike.
enum class HeapError {
  StringTooLong,
  ListTooLong,
  NoFreeId,
  OverBudget,
  EventTextsOverBudget,
  EventQueueFull,
  RequestListFull,
  TooManySounds,
};

namespace heap {
// What the game events of one tick may carry of texts copied out of the
// heap: far above any real conversation, yet one question over a list of
// 32,768 ids of one 64 KiB string would otherwise copy 2 GiB.
inline constexpr std::uint64_t kEventTextBudget = std::uint64_t{16} << 20;
}  // namespace heap

// Made empty with both next ids at 1 (the heap's `new`).
struct UsecodeHeap {
  IdMap<Bytes> strings;
  IdMap<HeapList> lists;
  std::uint16_t next_string_id = 1;
  std::uint16_t next_list_id = 1;
  // Allocations refused because every id of the kind was live.
  std::uint32_t refused = 0;
  std::uint64_t bytes_held = 0;  // of every live string and list
  std::uint64_t budget = std::uint64_t{64} << 20;
  // Bytes of texts handed to game events since the machine's tick began.
  std::uint64_t event_bytes = 0;
  std::uint64_t event_budget = heap::kEventTextBudget;
  // The last refusal not yet reported to a process.
  std::optional<HeapError> failure;
  // Work done since the machine last charged it to a run: bytes copied or
  // compared, and heap::kElementWork for each element looked up or kept.
  std::uint64_t work = 0;
};

namespace heap {

inline constexpr std::size_t kMaxObjectBytes = 65536;
// The work of one element's bookkeeping (a lookup in a map or set, a
// string freed), counted in bytes copied in the same time.
inline constexpr std::uint64_t kElementWork = 256;

std::string_view message(HeapError error);

std::size_t element_count(const HeapList& list);
// The id an element holds in its first two bytes (those it lacks read 0):
// a string list's string, a loop list's item.
std::uint16_t element_id(ByteView element);

// New ids run 1 to 65535 and wrap, skipping live ones; 0 when every id of
// the kind is live (counted in `refused`) or the budget has no room,
// nothing stored.
std::uint16_t new_string(UsecodeHeap& h, Bytes bytes);
std::uint16_t new_list(UsecodeHeap& h, HeapList list);

std::uint16_t dup_string(UsecodeHeap& h, std::uint16_t id);
std::optional<ByteView> string(const UsecodeHeap& h, std::uint16_t id);
void free_string(UsecodeHeap& h, std::uint16_t id);
// l becomes l's bytes then r's (l made when missing); r is removed. With l
// equal to r the string is doubled.
Result<Unit, HeapError> concat_strings(UsecodeHeap& h, std::uint16_t l, std::uint16_t r);
// Compares by length and bytes (missing = empty), then removes both.
bool strings_equal(UsecodeHeap& h, std::uint16_t a, std::uint16_t b);

std::optional<Bytes> list_element(const UsecodeHeap& h, std::uint16_t id, std::uint64_t index);
// Copies at most the element's size of bytes over it; the rest stays.
void set_list_element(UsecodeHeap& h, std::uint16_t id, std::uint64_t index, ByteView bytes);
// A missing list copies as an empty list of 2-byte elements; with `strings`
// every element's string is duplicated and the copy names the duplicate.
std::uint16_t copy_list(UsecodeHeap& h, std::uint16_t id, bool strings);
void free_list(UsecodeHeap& h, std::uint16_t id, bool strings);
// Appends r to l and consumes r; r goes first, so a list appended to or
// removed from itself is gone. With `strings` only texts not yet in l are
// appended, and the strings of the others are freed.
Result<Unit, HeapError> append_list(UsecodeHeap& h, std::uint16_t l, std::uint16_t r, bool strings);
// Removes from l the elements equal to one of r's (by bytes, or with
// `strings` by text), and consumes r.
void remove_list_elements(UsecodeHeap& h, std::uint16_t l, std::uint16_t r, bool strings);
// Whether the list holds the probe; consumes the list (and with `strings`
// the probe's string).
bool list_contains(UsecodeHeap& h, std::uint16_t id, ByteView probe, bool strings);
std::vector<Bytes> string_list_texts(const UsecodeHeap& h, std::uint16_t id);
// The bytes `string_list_texts` would copy, counting each text's record.
std::uint64_t string_list_bytes(const UsecodeHeap& h, std::uint16_t id);
// Takes `bytes` from this tick's event budget, or refuses (as a failure
// that ends the asking process) and takes nothing.
bool charge_event_texts(UsecodeHeap& h, std::uint64_t bytes);

// Empties both kinds; the next ids keep their values.
void clear(UsecodeHeap& h);
// The pending refusal, cleared.
std::optional<HeapError> take_failure(UsecodeHeap& h);

// Lists for the game, built from heap data.
//
// Copies of elements first to last - 1 of a list's bytes. The range comes
// from scripts: both ends are clamped to the element count.
std::vector<Bytes> list_elements(ByteView bytes, std::uint32_t element_size, std::uint64_t first,
                                 std::uint64_t last);
// A copy of the string under each id, in order; empty for an id not held.
std::vector<Bytes> strings_of_ids(std::span<const std::uint16_t> ids, const IdMap<Bytes>& strings);

}  // namespace heap
